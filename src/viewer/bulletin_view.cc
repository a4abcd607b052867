#include "viewer/bulletin_view.h"

#include "platform/code_page.h"
#include "platform/terminal_colors.h"
#include "viewer/bulletin_reader.h"

namespace wendrop::viewer {

namespace {

std::string ColorSequence(TextColors colors) {
  return "\x1b[" + std::to_string(platform::TerminalForeground(colors.foreground)) + ";" +
         std::to_string(platform::TerminalBackground(colors.background)) + "m";
}

class TerminalView : public BulletinReader {
 public:
  TerminalView(ViewForm form, std::string& out) : form_(form), out_(out) {}

  void Colors(TextColors colors) override {
    if (form_ == ViewForm::Color) {
      out_ += ColorSequence(colors);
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
  std::string out = form == ViewForm::Color ? ColorSequence(kStartColors) : "";
  TerminalView view(form, out);
  ReadBulletin(bulletin, view);
  if (form == ViewForm::Color) {
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace wendrop::viewer
