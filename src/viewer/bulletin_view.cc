#include "viewer/bulletin_view.h"

#include "platform/code_page.h"
#include "platform/terminal_colors.h"
#include "viewer/bulletin_reader.h"

namespace wendrop::viewer {

namespace {

std::string ColourSequence(TextColours colours) {
  return "\x1b[" + std::to_string(platform::TerminalForeground(colours.foreground)) + ";" +
         std::to_string(platform::TerminalBackground(colours.background)) + "m";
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
