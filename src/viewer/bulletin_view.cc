#include "viewer/bulletin_view.h"

#include "platform/code_page.h"
#include "viewer/bulletin_reader.h"

namespace wendrop::viewer {

namespace {

// A PC colour has blue in bit 0 and red in bit 2; a terminal colour has them the other way round.
int AnsiColorOffset(int pcColor) {
  constexpr int kOffsets[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOffsets[pcColor & 7];
}

std::string ColourSequence(TextColours colours) {
  const int ansiForeground =
      (colours.foreground >= 8 ? 90 : 30) + AnsiColorOffset(colours.foreground);
  return "\x1b[" + std::to_string(ansiForeground) + ";" +
         std::to_string(40 + AnsiColorOffset(colours.background)) + "m";
}

class TerminalView : public BulletinReader {
 public:
  TerminalView(ViewForm form, std::string& out) : form_(form), out_(out) {}

  void Colours(TextColours colours) override {
    if (form_ == ViewForm::Colour) {
      out_ += ColourSequence(colours);
    }
  }
  void Text(std::string_view bytes) override {
    for (const char byte : bytes) {
      out_ += platform::Cp437Glyph(static_cast<unsigned char>(byte));
    }
  }
  void LineEnd() override { out_ += '\n'; }

 private:
  ViewForm form_;
  std::string& out_;
};

}  // namespace

std::string RenderBulletin(std::string_view bulletin, ViewForm form) {
  std::string out = form == ViewForm::Colour ? ColourSequence(kStartColours) : "";
  TerminalView view(form, out);
  ReadBulletin(bulletin, view);
  if (form == ViewForm::Colour) {
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace wendrop::viewer
