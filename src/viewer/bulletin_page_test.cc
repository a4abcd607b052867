#include "viewer/bulletin_page.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/render_test_support.h"

namespace wendrop::viewer {

namespace {

// The screen's rows as the page holds them: what stands between "<pre>" and "</pre>".
std::string Screen(std::string_view bulletin) {
  const std::string page = RenderBulletinPage(bulletin, "b.bbs");
  const std::size_t start = page.find("<pre>\n");
  // The first "</pre>" is the page's own, since one in the bulletin would stand there as
  // "&lt;/pre&gt;".
  const std::size_t end = page.find("</pre>");
  if (start == std::string::npos || end == std::string::npos) {
    // ASSERT macros need a function that returns void, so this records the failure and returns by
    // hand.
    ADD_FAILURE() << page;
    return "";
  }
  // The 6 is the length of "<pre>\n": the line end that the page adds itself is left out of the
  // rows.
  return page.substr(start + 6, end - start - 6);
}

bool Holds(const std::string& page, std::string_view text) {
  return page.find(text) != std::string::npos;
}

TEST(BulletinPage, ACellHasTheColorsOfItsCode) {
  EXPECT_EQ("<span class=\"b1 fE\">hi</span>", Screen("@X1Ehi"));
  // Text before any code has the start colours, 0 and 7. The code's digit may be lower case, but
  // the class is fB.
  EXPECT_EQ("<span class=\"b0 f7\">grey</span><span class=\"b4 fB\">cyan</span>",
            Screen("grey@X4bcyan"));
  // A background of 8 to F is that of its low three bits, as on the terminal.
  EXPECT_EQ("<span class=\"b1 fC\">x</span>", Screen("@X9Cx"));
  const std::string page = RenderBulletinPage("", "b.bbs");
  EXPECT_TRUE(Holds(page, ".b1{background:#0000aa}"));
  EXPECT_TRUE(Holds(page, ".fE{color:#ffff55}"));
}

TEST(BulletinPage, TheSixteenColorsAreThoseOfThePcsTextMode) {
  // Written out again rather than taken from the page's code, so that a changed palette entry
  // fails.
  const char* const expected[16] = {
      "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
      "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  const std::string page = RenderBulletinPage("", "b.bbs");
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int color = 0; color < 16; ++color) {
    SCOPED_TRACE(color);
    EXPECT_EQ(expected[color], PageColor(color));
    EXPECT_TRUE(Holds(page, std::string(".f") + kHex[color] + "{color:" + expected[color] + "}"));
    if (color < 8) {
      EXPECT_TRUE(
          Holds(page, std::string(".b") + kHex[color] + "{background:" + expected[color] + "}"));
    }
  }
}

TEST(BulletinPage, OneRunOfAColorPairIsOneSpanWithinARow) {
  EXPECT_EQ("<span class=\"b0 fF\">ab</span>", Screen("@X0Fa@X0Fb"));
  // The line end closes the span, but the colours last: the next row opens a new span with the
  // same pair.
  EXPECT_EQ("<span class=\"b1 fF\">a</span>\n<span class=\"b1 fF\">b</span>", Screen("@X1Fa\r\nb"));
  EXPECT_EQ("", Screen("@X1F@X2E"));
}

TEST(BulletinPage, BytesAreTheirCodePage437Glyphs) {
  // The length is given because the fifth byte is zero, which would end the string early. Each of
  // the 12 bytes is one cell, though its glyph may take several bytes of UTF-8.
  EXPECT_EQ("<span class=\"b0 f7\">╔═╗☺ ░▓█ÇéΣ\u00A0</span>",
            Screen(std::string("\xC9\xCD\xBB\x01\x00\xB0\xB2\xDB\x80\x82\xE4\xFF", 12)));
  // A lone LF is no line end but a byte with a glyph of its own, so the row goes on.
  EXPECT_EQ("<span class=\"b0 f7\">a◙b</span>", Screen("a\nb"));
}

TEST(BulletinPage, EveryByteThatHtmlWouldReadIsEscaped) {
  // The bulletin's own "&amp;" must come out as "&amp;amp;", or a reader would see a bare "&".
  EXPECT_EQ(
      "<span class=\"b0 f7\">&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; &quot;q&quot; "
      "&#39;a&#39;</span>",
      Screen("<script>alert(1)</script> &amp; \"q\" 'a'"));
  const std::string page = RenderBulletinPage("<script>alert(1)</script>", "<b>&\"'.bbs");
  EXPECT_TRUE(Holds(page, "<title>&lt;b&gt;&amp;&quot;&#39;.bbs</title>"));
  EXPECT_FALSE(Holds(page, "<script"));
  EXPECT_FALSE(Holds(page, "<b>"));
  // A title's control bytes and invalid UTF-8 are shown, not sent.
  EXPECT_TRUE(Holds(RenderBulletinPage("", "a\x1b]0;x\x07<\xFF\xC3\xA9.bbs"),
                    "<title>a\\x1b]0;x\\x07&lt;\\xff\xC3\xA9.bbs</title>"));
}

TEST(BulletinPage, ControlWordsAreHandledAsOnTheTerminal) {
  // The second line comes as two text pieces, "a" and "b", yet makes one span because the colours
  // stay the same. "@CLS @PAUSE" lacks the closing signs and so stays text, while the two lines of
  // "@PAUSE@" leave no row.
  EXPECT_EQ(
      "<span class=\"b0 fF\">top</span>\n"
      "<span class=\"b0 fF\">ab</span>\n"
      "<span class=\"b0 fF\">@CLS @PAUSE</span>\n",
      Screen("@CLS@@MOREON@@X0Ftop\r\na@PAUSE@b\r\n@PAUSE@\r\n@CLS @PAUSE\r\n@PAUSE@\r\n"));
}

TEST(BulletinPage, RowsAre80ColumnsAndALongerLineGoesOnInTheNext) {
  const std::string span = "<span class=\"b0 f7\">";
  const std::string eighty(80, 'x');
  // Cell 81 starts a second row. In the next case the line end comes right after cell 80, and "z"
  // still stands in the second row, not the third.
  EXPECT_EQ(span + eighty + "</span>\n" + span + "y</span>\n", Screen(eighty + "y\r\n"));
  EXPECT_EQ(span + eighty + "</span>\n" + span + "z</span>", Screen(eighty + "\r\nz"));
  EXPECT_EQ(span + eighty + "</span>\n" + span + eighty + "</span>\n" + span + "!</span>",
            Screen(eighty + eighty + "!"));
}

TEST(BulletinPage, AnEmptyFirstLineKeepsItsRow) {
  // The HTML parser drops one line end right after <pre>; the page gives it one of its own.
  EXPECT_EQ("\n<span class=\"b0 f7\">x</span>", Screen("\r\nx"));
  // The first line end is the page's, the second the bulletin's empty row.
  EXPECT_TRUE(Holds(RenderBulletinPage("\r\nx", "b"), "<pre>\n\n<span"));
}

TEST(BulletinPage, ThePageIsSelfContainedAndItsGridFixed) {
  const std::string page = RenderBulletinPage("@X0Fx", "b.bbs");
  EXPECT_EQ(0u, page.find("<!DOCTYPE html>\n"));
  EXPECT_TRUE(Holds(page, "<meta charset=\"utf-8\">"));
  EXPECT_TRUE(Holds(page, "content=\"default-src 'none'; style-src 'unsafe-inline'\""));
  // The bulletin and title hold none of these, so a match could come only from the page's own
  // markup.
  for (const char* outside : {"http:", "https:", "src=", "href=", "<link", "url(", "@import"}) {
    EXPECT_FALSE(Holds(page, outside)) << outside;
  }
  EXPECT_TRUE(Holds(page, "body{margin:0;padding:16px;"));
  // The height is 25 rows of 20px.
  EXPECT_TRUE(Holds(page, "width:80ch;min-height:500px;"));
  EXPECT_TRUE(Holds(page, "font:16px/20px "));
  EXPECT_TRUE(Holds(page, "pre span{display:inline-block;height:20px;vertical-align:top}"));
}

}  // namespace

}  // namespace wendrop::viewer
