/*
 * Checks text drawn on the graphics screen in cells of 8 by 16 pixels, 30 rows of 80 columns
 * counted from 1. Printing draws at the cursor and moves it along, while line_end takes it to
 * column 1 of the next row; both scroll the picture up when they would pass row 30. After column
 * 80 the cursor rests at 81 and the wrap waits for the next character, which several tests depend
 * on. Cells are compared with the font pixel by pixel.
 */
#include <gtest/gtest.h>

#include <string>

#include "vga_fixture.h"

namespace vga_test {
namespace {

using TextTest = AdapterTest;

TEST_F(TextTest, GivenCursorAtRow2Column3WhenAPrintedThenItsGlyphFillsThatCell) {
  // This is pixel (23, 16), the top right corner of the cell at row 2, column 3. Printing must
  // reset it to 0, because a glyph replaces the whole cell instead of being laid over it.
  adapter.plot(2 * 8 + 7, 16 + 0, 4);  // a pixel of the cell the glyph leaves clear
  adapter.locate(2, 3);
  adapter.print("A", 14);

  EXPECT_TRUE(cell_shows(adapter, 2, 3, 'A', 14));
  EXPECT_TRUE(cell_shows(adapter, 2, 2, ' ', 0));
  EXPECT_TRUE(cell_shows(adapter, 2, 4, ' ', 0));
  EXPECT_TRUE(row_blank(adapter, 1));
  EXPECT_TRUE(row_blank(adapter, 3));
  EXPECT_EQ(adapter.cursor_row(), 2);
  EXPECT_EQ(adapter.cursor_column(), 4);
}

TEST_F(TextTest, GivenTextWhenPrintedThenEachCharacterInTurnInTheColourGiven) {
  adapter.print("Hi", 11);
  adapter.print("!\xDB", 3);  // code page 437: the full block

  EXPECT_TRUE(cell_shows(adapter, 1, 1, 'H', 11));
  EXPECT_TRUE(cell_shows(adapter, 1, 2, 'i', 11));
  EXPECT_TRUE(cell_shows(adapter, 1, 3, '!', 3));
  // Where char is signed this value is negative, so cell_shows casts it to uint8_t to reach glyph
  // 219.
  EXPECT_TRUE(cell_shows(adapter, 1, 4, '\xDB', 3));
  EXPECT_EQ(adapter.pixel(3 * 8, 0), 3);  // the full block has every pixel set
}

TEST_F(TextTest, GivenFull80ColumnRowWhenLineEndThenNextTextLandsOnTheVeryNextRow) {
  adapter.print(std::string(80, '-'), 15);
  EXPECT_EQ(adapter.cursor_row(), 1);
  // Column 81 means the row is full but the wrap is still to come. Had the cursor moved down at
  // once, line_end would go on to row 3 and leave row 2 empty.
  EXPECT_EQ(adapter.cursor_column(), 81);

  adapter.line_end();
  EXPECT_EQ(adapter.cursor_row(), 2);
  EXPECT_EQ(adapter.cursor_column(), 1);
  adapter.print("y", 7);

  EXPECT_TRUE(cell_shows(adapter, 1, 80, '-', 15));
  EXPECT_TRUE(cell_shows(adapter, 2, 1, 'y', 7));
  EXPECT_TRUE(row_blank(adapter, 3));
}

TEST_F(TextTest, GivenShortRowWhenLineEndThenColumn1OfTheNextRow) {
  adapter.locate(4, 10);
  adapter.print("ab", 7);
  adapter.line_end();

  EXPECT_EQ(adapter.cursor_row(), 5);
  EXPECT_EQ(adapter.cursor_column(), 1);
}

TEST_F(TextTest, GivenFullRowWhenNextCharacterPrintedThenItGoesToColumn1OfTheNextRow) {
  adapter.print(std::string(80, 'x'), 7);
  // The pending wrap is carried out first, then the character is drawn, which leaves the cursor at
  // column 2.
  adapter.print("z", 15);

  EXPECT_TRUE(cell_shows(adapter, 2, 1, 'z', 15));
  EXPECT_EQ(adapter.cursor_row(), 2);
  EXPECT_EQ(adapter.cursor_column(), 2);
}

TEST_F(TextTest, GivenTextLongerThan80ColumnsThenItWrapsOntoTheNextRow) {
  std::string text(80, 'a');
  text += "BCDEF";
  adapter.print(text, 7);

  // Of the 85 characters, 80 fill row 1 and five go to row 2, so the cursor ends at column 6.
  EXPECT_TRUE(cell_shows(adapter, 1, 80, 'a', 7));
  EXPECT_TRUE(cell_shows(adapter, 2, 1, 'B', 7));
  EXPECT_TRUE(cell_shows(adapter, 2, 5, 'F', 7));
  EXPECT_EQ(adapter.cursor_row(), 2);
  EXPECT_EQ(adapter.cursor_column(), 6);
}

TEST_F(TextTest, GivenCursorOnRow30WhenLineEndThenScreenScrollsUpOneTextRow) {
  adapter.locate(1, 1);
  adapter.print("T", 7);
  adapter.locate(2, 1);
  adapter.print("U", 9);
  adapter.locate(30, 1);
  adapter.print("B", 15);

  adapter.line_end();

  // Row 2 has moved up over row 1, so T is gone, and row 30 has moved to 29. The cursor stays on
  // row 30, now blank.
  EXPECT_TRUE(cell_shows(adapter, 1, 1, 'U', 9));
  EXPECT_TRUE(cell_shows(adapter, 29, 1, 'B', 15));
  EXPECT_TRUE(row_blank(adapter, 30));
  EXPECT_EQ(adapter.cursor_row(), 30);
  EXPECT_EQ(adapter.cursor_column(), 1);
}

TEST_F(TextTest, GivenFullRow30WhenNextCharacterPrintedThenScrollsAndItStartsTheNewBottomRow) {
  adapter.locate(30, 1);
  adapter.print(std::string(80, '='), 8);
  // Filling the last cell must not scroll yet; otherwise the '=' row would already stand here.
  EXPECT_TRUE(row_blank(adapter, 29));

  adapter.print("q", 11);

  EXPECT_TRUE(cell_shows(adapter, 29, 80, '=', 8));
  EXPECT_TRUE(cell_shows(adapter, 30, 1, 'q', 11));
  EXPECT_TRUE(cell_shows(adapter, 30, 2, ' ', 0));
  EXPECT_EQ(adapter.cursor_row(), 30);
  EXPECT_EQ(adapter.cursor_column(), 2);
}

TEST_F(TextTest, GivenPositionOutsideTheGridWhenLocatedThenItIsClamped) {
  struct Case {
    int row, column, to_row, to_column;
  };
  // Row and column are clamped separately: {-5, 100} becomes row 1, column 80.
  const Case cases[] {{0, 0, 1, 1}, {31, 81, 30, 80}, {-5, 100, 1, 80}, {15, 40, 15, 40}};
  for (const auto& c : cases) {
    adapter.locate(c.row, c.column);
    EXPECT_EQ(adapter.cursor_row(), c.to_row) << c.row << "," << c.column;
    EXPECT_EQ(adapter.cursor_column(), c.to_column) << c.row << "," << c.column;
  }
}

TEST_F(TextTest, GivenDrawnScreenWhenClearedThenEveryPixelColour0AndCursorHome) {
  adapter.locate(12, 40);
  adapter.print("text", 15);
  // The bottom right pixel lies far from the text, so the clear has to reach the whole screen.
  adapter.plot(639, 479, 2);

  adapter.clear_screen();

  for (int row = 1; row <= vga::text_rows; ++row) EXPECT_TRUE(row_blank(adapter, row));
  EXPECT_EQ(adapter.cursor_row(), 1);
  EXPECT_EQ(adapter.cursor_column(), 1);
}

TEST(TextBeforeModeSetTest, GivenNoModeSetThenDrawingIsIgnored) {
  support::RecordingDisplay display;
  support::StepClock clock;
  // Built without the fixture, whose SetUp would set a mode.
  vga::Adapter adapter(display, clock.clock());

  adapter.locate(5, 5);
  adapter.print("A", 15);
  adapter.line_end();
  adapter.plot(0, 0, 15);

  EXPECT_EQ(adapter.cursor_row(), 1);
  EXPECT_EQ(adapter.cursor_column(), 1);
  EXPECT_TRUE(row_blank(adapter, 1));
  // Both rows are checked because the text could have landed at the requested row 5 or at the
  // unmoved cursor on row 1.
  EXPECT_TRUE(row_blank(adapter, 5));
  EXPECT_FALSE(adapter.changed());
}

}  // namespace
}  // namespace vga_test
