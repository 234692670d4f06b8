/*
 * Checks what a ScreenPainter sends to a terminal as a PC text screen changes. The painter
 * remembers what it last sent, so most tests paint once to set that state, then change cells or
 * the cursor and look at the next output. Some compare the exact escape sequences, while the last
 * test feeds the output to a libvterm terminal and compares the resulting cells and cursor with
 * the PC's.
 */
#include "pc/host/screen_painter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <memory>
#include <string>

#include "pc/host/cp437.h"

namespace {

using Cells = std::array<uint8_t, pc::screen_bytes>;

// A cell is two bytes, the character at the even index and its attribute right after it, hence the
// step of 2.
Cells blank_screen(uint8_t attribute = 0x07) {
  Cells cells {};
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = attribute;
  }
  return cells;
}

// Row and column count from 0 and must lie on the screen, since the index isn't checked. With 80
// columns, row 5 column 10 is cell 410, so bytes 820 and 821.
void put(Cells& cells, int row, int column, uint8_t character, uint8_t attribute) {
  cells[(row * pc::screen_columns + column) * 2] = character;
  cells[(row * pc::screen_columns + column) * 2 + 1] = attribute;
}

// The view gets the address of the cells, not a copy, so they must outlive it.
pc::ScreenView view(const Cells& cells, int row = 0, int column = 0, bool visible = true) {
  return pc::ScreenView{cells.data(), row, column, visible};
}

TEST(AttributeSgr, GivenPcAttributesWhenShownThenAnsiColoursInPcOrder) {
  EXPECT_EQ(pc::attribute_sgr(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(pc::attribute_sgr(0x1F), "\x1b[0;97;44m");    // bright white on blue
  // The low four bits are 14, bright (8) plus PC colour 6, which is ANSI 3, so 93. Bits 4 to 6
  // hold PC colour 4, which is ANSI 1, so 41.
  EXPECT_EQ(pc::attribute_sgr(0x4E), "\x1b[0;93;41m");    // yellow on red
  EXPECT_EQ(pc::attribute_sgr(0x06), "\x1b[0;33;40m");    // brown
  EXPECT_EQ(pc::attribute_sgr(0x31), "\x1b[0;34;46m");    // blue on cyan
  // The top bit means blink, not a brighter background: the background here is 2, giving 42, and
  // blink is the 5 at the end.
  EXPECT_EQ(pc::attribute_sgr(0xA5), "\x1b[0;35;42;5m");  // blinking magenta on green
}

TEST(ScreenPainter, GivenPaintedScreenWhenOneCellChangesThenOnlyThatCellIsSent) {
  pc::ScreenPainter painter;
  Cells cells = blank_screen();
  ASSERT_FALSE(painter.paint(view(cells, 3, 4)).empty());
  put(cells, 5, 10, 'X', 0x1E);
  // Escape sequences count rows and columns from 1. The cursor is put back although the view's
  // cursor is the same, because drawing the cell moved it.
  EXPECT_EQ(painter.paint(view(cells, 3, 4)),
            "\x1b[?25l"            // cursor off while drawing
            "\x1b[6;11H"           // row 6, column 11
            "\x1b[0;93;44mX"       // yellow on blue
            "\x1b[4;5H\x1b[?25h"); // the cursor back, shown
}

TEST(ScreenPainter, GivenNothingChangedWhenPaintedAgainThenNothingIsSent) {
  pc::ScreenPainter painter;
  Cells cells = blank_screen();
  painter.paint(view(cells));
  EXPECT_EQ(painter.paint(view(cells)), "");
}

TEST(ScreenPainter, GivenOnlyTheCursorChangesWhenPaintedThenOnlyTheCursorMovesOrHides) {
  pc::ScreenPainter painter;
  Cells cells = blank_screen();
  painter.paint(view(cells, 0, 0));
  EXPECT_EQ(painter.paint(view(cells, 24, 79)), "\x1b[25;80H");
  EXPECT_EQ(painter.paint(view(cells, 24, 79, false)), "\x1b[?25l");
  EXPECT_EQ(painter.paint(view(cells, 24, 79, true)), "\x1b[?25h");
}

TEST(ScreenPainter, GivenNeighbouringChangesWhenPaintedThenOneMoveAndOneColourServeTheRun) {
  pc::ScreenPainter painter;
  Cells cells = blank_screen();
  painter.paint(view(cells, 10, 10));
  // Attribute 0x07 is what the first paint left set, so no colour sequence is expected before
  // these glyphs.
  put(cells, 0, 0, 0xC9, 0x07);
  put(cells, 0, 1, 0xCD, 0x07);
  EXPECT_EQ(painter.paint(view(cells, 10, 10)), "\x1b[?25l\x1b[1;1H╔═\x1b[11;11H\x1b[?25h");
}

TEST(ScreenPainter, GivenForgottenTerminalWhenPaintedThenItIsClearedAndDrawnWhole) {
  pc::ScreenPainter painter;
  Cells cells = blank_screen();
  painter.paint(view(cells));
  painter.forget();
  const std::string out = painter.paint(view(cells));
  // rfind with position 0 can match at the very start alone, so this tests for a prefix.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_GE(out.size(), static_cast<size_t>(pc::screen_rows * pc::screen_columns));
}

// A reference terminal shows what the painter sends: the cells it ends with
// must be the PC's screen, glyph and colours, and the cursor where the BIOS has it.
class ReferenceTerminal {
 public:
  ReferenceTerminal() : vt_(vterm_new(pc::screen_rows, pc::screen_columns), vterm_free) {
    // The painter sends glyphs as UTF-8, so the terminal must decode its input that way.
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c {};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p {};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &p);
    return p;
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  // Belongs to vt_ and goes away with it, so it isn't freed separately.
  VTermScreen* screen_ = nullptr;
};

// Covers code points up to 0xFFFF, in one to three bytes. For example 0x2550 becomes E2 95 90.
std::string utf8_of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

void expect_terminal_shows(const ReferenceTerminal& term, const Cells& cells) {
  // PC colours have blue in bit 0 and red in bit 2, ANSI the reverse, so PC 1 maps to 4 and PC 3
  // to 6.
  constexpr int pc_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int row = 0; row < pc::screen_rows; ++row)
    for (int column = 0; column < pc::screen_columns; ++column) {
      const uint8_t ch = cells[(row * pc::screen_columns + column) * 2];
      const uint8_t attr = cells[(row * pc::screen_columns + column) * 2 + 1];
      const VTermScreenCell c = term.cell(row, column);
      std::string expected(pc::cp437_to_utf8(ch));
      // ASSERT leaves this helper at the first wrong cell, so a shifted screen gives one failure
      // instead of thousands; the calling test still goes on.
      ASSERT_EQ(utf8_of(c.chars[0]), expected) << "row " << row << " column " << column;
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&c.fg));
      ASSERT_EQ(c.fg.indexed.idx, pc_to_ansi[attr & 7] + ((attr & 8) ? 8 : 0)) << row << "," << column;
      ASSERT_EQ(c.bg.indexed.idx, pc_to_ansi[(attr >> 4) & 7]) << row << "," << column;
      ASSERT_EQ(c.attrs.blink, (attr & 0x80) ? 1u : 0u);
    }
}

TEST(ScreenPainter, GivenEveryCodeAndAttributeWhenPaintedAndChangedThenTheTerminalShowsTheScreen) {
  pc::ScreenPainter painter;
  ReferenceTerminal term;
  Cells cells = blank_screen();
  // The attribute steps by 7, which shares no factor with 256, so 256 cells in a row take on all
  // 256 attributes. Code 0 is replaced by 'a'.
  for (int i = 0; i < pc::screen_rows * pc::screen_columns; ++i)
    put(cells, i / pc::screen_columns, i % pc::screen_columns, static_cast<uint8_t>(i % 256 ? i % 256 : 'a'),
        static_cast<uint8_t>((i * 7) % 256));
  term.feed(painter.paint(view(cells, 12, 40)));
  expect_terminal_shows(term, cells);
  EXPECT_EQ(term.cursor().row, 12);
  EXPECT_EQ(term.cursor().col, 40);

  // The row repeats every 25 steps and the column every 80, so a pair comes back only after 400,
  // and these 300 changes hit 300 different cells.
  for (int i = 0; i < 300; ++i)
    put(cells, (i * 13) % pc::screen_rows, (i * 29) % pc::screen_columns, static_cast<uint8_t>(0xB0 + i % 40),
        static_cast<uint8_t>(i));
  put(cells, 24, 79, 0xDB, 0x4F);  // the last cell, where a terminal would wrap
  term.feed(painter.paint(view(cells, 24, 0)));
  // Had the last cell made the terminal scroll, the rows would now sit one line too high and fail
  // here.
  expect_terminal_shows(term, cells);
  EXPECT_EQ(term.cursor().row, 24);
  EXPECT_EQ(term.cursor().col, 0);
}

}  // namespace
