/*
 * Drives the console model through its public calls and reads back cells, rows, cursor and
 * attribute, so it checks what a reader of the screen would see, however the model stores it. The
 * calls take no console object: all tests act on one shared model, and those that neither reset it
 * nor place the cursor first count on finding it in its start state. Rejected arguments are
 * observed as fault numbers, followed in the colour and cursor tests by a look that nothing moved.
 * Model rows and columns count from 1 but string offsets from 0, so substr(77) begins at column
 * 78.
 */
#include "platform/console.h"

#include <functional>
#include <string>

#include "test_support.h"

namespace wendrop::platform {

namespace {

using ConsoleTest = TempDirTest;

// Every cell of `row` from `first` to `last` must hold `character` in `attribute`.
void ExpectCells(int row, int first, int last, unsigned char character, unsigned char attribute) {
  for (int column = first; column <= last; ++column) {
    SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
    EXPECT_EQ(character, CellAt(row, column).character);
    EXPECT_EQ(attribute, CellAt(row, column).attribute);
  }
}

TEST_F(ConsoleTest, StartsBlankLightGreyOnBlackAtHome) {
  // Colour, cell and cursor are all moved off their defaults first, so that the reset has each of
  // them to undo.
  SetColor(14, 1);
  WriteScreen("x");
  ResetConsole();
  EXPECT_EQ(0x07, CurrentAttribute());
  EXPECT_EQ(1, CursorRow());
  EXPECT_EQ(1, CursorColumn());
  for (int row = 1; row <= kScreenRows; ++row) {
    ExpectCells(row, 1, kScreenColumns, ' ', 0x07);
  }
}

TEST_F(ConsoleTest, SetColorBuildsTheAttribute) {
  // Foreground 31 with background 2 gives 0x80 for the blink, 0x20 for the background and 0x0F for
  // 31 - 16, together 0xAF. Background 9 keeps its low three bits, 1, hence 0x1A.
  const struct {
    int foreground;
    int background;  // -1: the foreground only
    unsigned char expected;
  } cases[] = {
      {14, 0, 0x0E},  {11, 4, 0x4B}, {31, 2, 0xAF}, {16, 0, 0x80},
      {10, 9, 0x1A},  {0, 15, 0x70}, {7, 8, 0x07},  {11, -1, 0x3B},  // background 3 stays
      {31, -1, 0xBF},                                                // blinking, on cyan
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << ", " << c.background);
    // Leaves 0x35 before each case: the foreground-only calls must keep its background 3, and the
    // others must replace both parts.
    SetColor(5, 3);
    if (c.background < 0) {
      SetColor(c.foreground);
    } else {
      SetColor(c.foreground, c.background);
    }
    EXPECT_EQ(c.expected, CurrentAttribute());
  }
}

TEST_F(ConsoleTest, SetColorOutOfRangeIsFault5AndKeepsTheAttribute) {
  // The flag picks the overload; where it is true, the background is only printed in the trace.
  const struct {
    bool foregroundOnly;
    int foreground;
    int background;
  } cases[] = {{true, 32, 0},  {true, -1, 0},  {false, 32, 0},
               {false, -1, 0}, {false, 0, 16}, {false, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << ", " << c.background);
    // Set afresh for each case, so a call that changed half the attribute before faulting would
    // show as something other than 0x1E.
    SetColor(14, 1);
    EXPECT_EQ(5, FaultNumberOf([&] {
                if (c.foregroundOnly) {
                  SetColor(c.foreground);
                } else {
                  SetColor(c.foreground, c.background);
                }
              }));
    EXPECT_EQ(0x1E, CurrentAttribute());
  }
}

TEST_F(ConsoleTest, MoveCursorStaysOnTheScreen) {
  MoveCursor(25, 80);
  EXPECT_EQ(25, CursorRow());
  EXPECT_EQ(80, CursorColumn());
  // Each case steps just outside one limit while the other coordinate stays valid, so a single
  // missing check is enough to fail.
  const struct {
    int row;
    int column;
  } rejected[] = {{26, 1}, {1, 81}, {0, 1}, {1, 0}};
  for (const auto& c : rejected) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.column);
    EXPECT_EQ(5, FaultNumberOf([&] { MoveCursor(c.row, c.column); }));
    EXPECT_EQ(25, CursorRow());
    EXPECT_EQ(80, CursorColumn());
  }
}

TEST_F(ConsoleTest, ClearScreenFillsWithTheCurrentAttribute) {
  MoveCursor(7, 9);
  WriteScreen("text");
  // 27 is 16 + 11, blinking light cyan, on background 1: 0x80, 0x10 and 0x0B make 0x9B.
  SetColor(27, 1);
  ClearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    ExpectCells(row, 1, kScreenColumns, ' ', 0x9B);
  }
  EXPECT_EQ(1, CursorRow());
  EXPECT_EQ(1, CursorColumn());
}

TEST_F(ConsoleTest, WriteScreenWrapsPastColumn80) {
  SetColor(14, 0);
  MoveCursor(3, 78);
  WriteScreen("abcde");
  EXPECT_EQ("abc", ScreenRowText(3).substr(77));
  EXPECT_EQ("de", ScreenRowText(4).substr(0, 2));
  ExpectCells(4, 1, 1, 'd', 0x0E);
  ExpectCells(4, 2, 2, 'e', 0x0E);
  EXPECT_EQ(4, CursorRow());
  EXPECT_EQ(3, CursorColumn());
}

TEST_F(ConsoleTest, FullRowEndedByEndScreenLineLeavesNoEmptyRow) {
  MoveCursor(8, 1);
  // The 80th byte leaves the wrap waiting at column 80, so the line end goes to row 9; a wrap made
  // at once would have put it on row 10.
  WriteScreen(std::string(80, '\xCD'));
  EndScreenLine();
  EXPECT_EQ(9, CursorRow());
  EXPECT_EQ(1, CursorColumn());
}

// A number field is formed lazily; what the model shows must be what eager writing would give.
TEST_F(ConsoleTest, NumberFieldsShowAsIfWrittenAtOnce) {
  // The expected text starts two columns before the field at column 48, so every non-empty one
  // opens with two untouched blanks.
  const struct {
    const char* name;
    std::function<void()> writes;
    std::string row5;  // from column 46
    int cursorRow;
    int cursorColumn;
  } cases[] = {
      {"rewritten in one place",
       [] {
         for (int n = 1; n <= 1234; ++n) {
           MoveCursor(5, 48);
           WriteScreenNumberField("####", n);
         }
       },
       "  1234", 5, 52},
      {"a narrower field leaves the wider one's last cells",
       [] {
         MoveCursor(5, 48);
         WriteScreenNumberField("####", 10000);
         MoveCursor(5, 48);
         // "%10000" fills columns 48 to 53 and the new "   7" only 48 to 51, so the wider field
         // cannot simply be dropped: its last "00" must still show, giving "700".
         WriteScreenNumberField("####", 7);
       },
       "     700", 5, 52},
      {"looked at between rewrites",
       [] {
         MoveCursor(5, 48);
         WriteScreenNumberField("####", 10000);
         // Reading in between must show the field without changing how the next rewrite lands; the
         // result has to match the case before.
         EXPECT_EQ("%10000", ScreenRowText(5).substr(47, 6));
         EXPECT_EQ('%', CellAt(5, 48).character);
         MoveCursor(5, 48);
         WriteScreenNumberField("####", 7);
       },
       "     700", 5, 52},
      {"followed by text",
       [] {
         MoveCursor(5, 48);
         WriteScreenNumberField("###", -5);
         WriteScreen("x");
       },
       "   -5x", 5, 52},
      {"written over by text",
       [] {
         MoveCursor(5, 48);
         WriteScreenNumberField("###", 123);
         MoveCursor(5, 49);
         WriteScreen("x");
       },
       "  1x3", 5, 50},
      {"cleared",
       [] {
         MoveCursor(5, 48);
         WriteScreenNumberField("###", 123);
         // A field still unformed must not come back over the cleared cells.
         ClearScreen();
       },
       "", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetConsole();
    c.writes();
    std::string row = ScreenRowText(5).substr(45);
    // On an all-blank row the search gives npos, and npos + 1 is 0, so the whole string is erased,
    // as the cleared case expects.
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(c.row5, row);
    EXPECT_EQ(c.cursorRow, CursorRow());
    EXPECT_EQ(c.cursorColumn, CursorColumn());
  }
}

TEST_F(ConsoleTest, NumberFieldRewrittenInANewColorTakesIt) {
  MoveCursor(5, 48);
  SetColor(14, 1);
  WriteScreenNumberField("####", 1);
  MoveCursor(5, 48);
  // The second field covers the first exactly, so its colour must reach the three padding blanks
  // as well as the digit.
  SetColor(11, 0);
  WriteScreenNumberField("####", 2);
  ExpectCells(5, 51, 51, '2', 0x0B);
  ExpectCells(5, 48, 50, ' ', 0x0B);
}

TEST_F(ConsoleTest, NumberFieldAtTheRowEndWrapsAndScrollsLikeText) {
  // Columns 78 to 80 take "%12"; the next byte scrolls that row up to 24, and "345" goes on in the
  // new bottom row.
  MoveCursor(25, 78);
  WriteScreenNumberField("####", 12345);  // "%12345" passes column 80
  EXPECT_EQ("%12", ScreenRowText(24).substr(77));
  EXPECT_EQ("345", ScreenRowText(25).substr(0, 3));
  MoveCursor(3, 77);
  WriteScreenNumberField("####", 9);  // ends in column 80: the wrap waits for the next byte
  EXPECT_EQ(3, CursorRow());
  EXPECT_EQ(80, CursorColumn());
  EXPECT_EQ("   9", ScreenRowText(3).substr(76));
  EXPECT_EQ(5, FaultNumberOf([] { WriteScreenNumberField("#x#", 1); }));
}

TEST_F(ConsoleTest, WriteScreenScrollsPastTheBottomRow) {
  WriteScreen("first row");
  MoveCursor(2, 1);
  WriteScreen("second row");
  SetColor(14, 1);
  MoveCursor(25, 79);
  // "xy" fills columns 79 and 80, and "z" forces one scroll: "first row" is lost and "second row"
  // moves up to row 1.
  WriteScreen("xyz");
  EXPECT_EQ("second row", ScreenRowText(1).substr(0, 10));
  EXPECT_EQ("xy", ScreenRowText(24).substr(78));
  ExpectCells(25, 1, 1, 'z', 0x1E);
  ExpectCells(25, 2, kScreenColumns, ' ', 0x1E);  // the new row, blank in the current colours
  EXPECT_EQ(25, CursorRow());
  EXPECT_EQ(2, CursorColumn());
}

TEST_F(ConsoleTest, FullBottomRowScrollsOnlyWhenMoreFollows) {
  MoveCursor(25, 1);
  WriteScreen(std::string(80, 'a'));
  EXPECT_EQ(std::string(80, 'a'), ScreenRowText(25));
  EndScreenLine();
  EXPECT_EQ(std::string(80, 'a'), ScreenRowText(24));
  EXPECT_EQ(std::string(80, ' '), ScreenRowText(25));
}

TEST_F(ConsoleTest, EndScreenLineScrollsOnTheLastRow) {
  MoveCursor(5, 30);
  EndScreenLine();
  EXPECT_EQ(6, CursorRow());
  EXPECT_EQ(1, CursorColumn());

  // Lands on row 6, where the line end left the cursor, and the scroll below lifts it to row 5.
  WriteScreen("top");
  MoveCursor(25, 10);
  WriteScreen("bottom");
  SetColor(10, 2);
  EndScreenLine();
  EXPECT_EQ("top", ScreenRowText(5).substr(0, 3));
  EXPECT_EQ("bottom", ScreenRowText(24).substr(9, 6));
  ExpectCells(25, 1, kScreenColumns, ' ', 0x2A);
  EXPECT_EQ(25, CursorRow());
  EXPECT_EQ(1, CursorColumn());
}

TEST_F(ConsoleTest, PlainScreenTextEndsAtTheLastRowWithText) {
  EXPECT_EQ("", PlainScreenText());

  MoveCursor(1, 1);
  WriteScreen("\xC9\xCD\xBB   ");
  MoveCursor(3, 5);
  // The length is given because the text holds zero bytes. The inner one prints as a blank, while
  // the last is trimmed along with the spaces before it; the empty row 2 still gets its line end,
  // as row 3 has text.
  WriteScreen(std::string("a\0b  \0", 6));
  MoveCursor(4, 1);
  WriteScreen(std::string("  \0 ", 4));  // blanks and a byte 0 only: no row of its own
  EXPECT_EQ("╔═╗\n\n    a b\n", PlainScreenText());
}

}  // namespace

}  // namespace wendrop::platform
