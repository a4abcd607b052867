// Placeholder until the viewer lands; replaced by its real main.
int main() { return 2; }
