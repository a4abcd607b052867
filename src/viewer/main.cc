// wendrop-view [--plain] BULLETIN: shows a bulletin on the terminal as a caller would see it.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "viewer/bulletin_view.h"

int main(int argc, char** argv) {
  using wendrop::viewer::ViewForm;
  const bool plain = argc == 3 && std::string_view(argv[1]) == "--plain";
  const char* name = argc == 2 || plain ? argv[argc - 1] : nullptr;
  if (name == nullptr || std::string_view(name).starts_with("--")) {
    std::cerr << "usage: wendrop-view [--plain] BULLETIN\n";
    return 2;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in || std::filesystem::is_directory(name)) {
    std::cerr << "wendrop-view: cannot read " << name << "\n";
    return 1;
  }
  const std::string bulletin{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::cout << wendrop::viewer::RenderBulletin(bulletin,
                                               plain ? ViewForm::Plain : ViewForm::Colour);
  return 0;
}
