// The BIOS video services of INT 10h on the text screen in memory.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

// Calls go through INT 10h as a program would make them, and results are read back from the
// machine. Positions passed in registers and the cursor getters count from 0, while row_text(),
// char_at() and attribute_at() count from 1: the cell at corner(1, 10) is read as char_at(2, 11).
class VideoService : public testing::Test {
 protected:
  support::ScratchDir dir;
  support::ScriptedMachine m {dir.path()};

  pc::Registers call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers in, out;
    in.ax = ax;
    in.bx = bx;
    in.cx = cx;
    in.dx = dx;
    m.interrupt(0x10, in, out);
    return out;
  }
  // Every row filled with its own letter, in an attribute of its own.
  void fill_rows() {
    for (int r = 0; r < pc::screen_rows; ++r)
      for (int c = 0; c < pc::screen_columns; ++c) {
        // Both bytes name the row a cell came from, so a test can see where it moved. Row 3
        // counted from 0 holds 'D' in attribute 0x13.
        m.text_screen()[(r * 80 + c) * 2] = static_cast<uint8_t>('A' + r);
        m.text_screen()[(r * 80 + c) * 2 + 1] = static_cast<uint8_t>(0x10 + r);
      }
  }
  // Packs a position as the BIOS takes it in CX or DX, with the row in the high byte and the
  // column in the low byte.
  static uint16_t corner(int row, int column) { return static_cast<uint16_t>((row << 8) | column); }
};

TEST_F(VideoService, SetCursorPositionWritesTheBiosCursorOfPageZero) {
  call(0x0200, 0x0000, 0, corner(22, 79));
  EXPECT_EQ(m.cursor_row(), 22);
  EXPECT_EQ(m.cursor_column(), 79);
  // The BIOS data area keeps the column in the lower byte and the row above it: 22 is 0x16 and 79
  // is 0x4F.
  EXPECT_EQ(m.peek16(0x40, 0x50), 0x164F);
  const pc::Registers out = call(0x0300);
  EXPECT_EQ(out.dx, corner(22, 79));
}

TEST_F(VideoService, SetCursorOfAnotherPageLeavesPageZeroAlone) {
  call(0x0200, 0x0000, 0, corner(3, 4));
  // The page number travels in BH, so BX 0x0100 means page 1.
  call(0x0200, 0x0100, 0, corner(10, 11));
  EXPECT_EQ(m.cursor_row(), 3);
  EXPECT_EQ(call(0x0300, 0x0100).dx, corner(10, 11));
}

TEST_F(VideoService, CursorShapeIsKeptAndReadBack) {
  call(0x0100, 0, 0x2000);
  EXPECT_EQ(call(0x0300).cx, 0x2000);
}

TEST_F(VideoService, ScrollUpMovesRowsAndBlanksBottomRowsInTheAttribute) {
  fill_rows();
  // AL is the line count, BH the attribute for the blanked rows, and CX and DX the top left and
  // bottom right corners, both included. Counted from 0, rows 3 to 5 move to rows 1 to 3, so 'D'
  // lands where 'B' was, and rows 4 and 5 become blank.
  call(0x0602, 0x1F00, corner(1, 10), corner(5, 19));  // rows 2-6, columns 11-20, two lines
  EXPECT_EQ(m.row_text(2).substr(10, 10), std::string(10, 'D'));
  EXPECT_EQ(m.row_text(4).substr(10, 10), std::string(10, 'F'));
  EXPECT_EQ(m.row_text(5).substr(10, 10), std::string(10, ' '));
  EXPECT_EQ(m.row_text(6).substr(10, 10), std::string(10, ' '));
  EXPECT_EQ(m.attribute_at(6, 11), 0x1F);
  EXPECT_EQ(m.attribute_at(2, 11), 0x13);           // moved with its cell
  EXPECT_EQ(m.char_at(2, 10), 'B');                  // left of the rectangle: untouched
  EXPECT_EQ(m.char_at(2, 21), 'B');                  // right of it
  EXPECT_EQ(m.row_text(7), std::string(80, 'G'));    // below it
  EXPECT_EQ(m.row_text(1), std::string(80, 'A'));    // above it
}

TEST_F(VideoService, ScrollDownMovesRowsAndBlanksTopRowsInTheAttribute) {
  fill_rows();
  // The rectangle ends at row 22 counted from 0. Its last row receives 'V' from the row above, its
  // own 'W' is lost, and the 'X' row below stays.
  call(0x0701, 0x4E00, corner(0, 0), corner(22, 79));
  EXPECT_EQ(m.row_text(1), std::string(80, ' '));
  EXPECT_EQ(m.attribute_at(1, 80), 0x4E);
  EXPECT_EQ(m.row_text(2), std::string(80, 'A'));
  EXPECT_EQ(m.row_text(23), std::string(80, 'V'));
  EXPECT_EQ(m.row_text(24), std::string(80, 'X'));  // outside: untouched
}

TEST_F(VideoService, ScrollOfZeroLinesOrMoreThanTheHeightBlanksTheRectangle) {
  // The rectangle is three rows high, so 3 is the smallest count that pushes everything out, 200
  // goes well past it, and 0 is the BIOS's request to clear.
  for (int lines : {0, 3, 200}) {
    fill_rows();
    call(static_cast<uint16_t>(0x0600 | lines), 0x7100, corner(2, 5), corner(4, 7));
    for (int r = 3; r <= 5; ++r) {
      EXPECT_EQ(m.row_text(r).substr(5, 3), "   ") << lines;
      EXPECT_EQ(m.attribute_at(r, 6), 0x71);
      EXPECT_EQ(m.char_at(r, 5), 'A' + r - 1);
      EXPECT_EQ(m.char_at(r, 9), 'A' + r - 1);
    }
    EXPECT_EQ(m.row_text(2), std::string(80, 'B'));
    EXPECT_EQ(m.row_text(6), std::string(80, 'F'));
  }
}

TEST_F(VideoService, ScrollWithCornersOutOfOrderTouchesNothing) {
  fill_rows();
  const std::vector<std::string> before = m.rows();
  call(0x0601, 0x1F00, corner(10, 5), corner(4, 70));  // top below bottom
  call(0x0701, 0x1F00, corner(2, 60), corner(20, 10));  // left right of right
  EXPECT_EQ(m.rows(), before);
  // The comparison of rows() covers text, so the attribute at the first call's top left corner is
  // checked as well: row 10 was filled with 0x1A.
  EXPECT_EQ(m.attribute_at(11, 6), 0x10 + 10);
}

TEST_F(VideoService, ScrollRectangleReachingPastTheScreenIsClippedToIt) {
  fill_rows();
  // Clipping leaves rows 23 and 24 and columns 0 to 79. One line up therefore moves 'Y' over 'X'
  // and blanks the last row.
  call(0x0601, 0x0700, corner(23, 0), corner(30, 100));
  EXPECT_EQ(m.row_text(24), std::string(80, 'Y'));
  EXPECT_EQ(m.row_text(25), std::string(80, ' '));
  EXPECT_EQ(m.row_text(23), std::string(80, 'W'));
}

TEST_F(VideoService, TeletypeWritesAtTheCursorAndWrapsAtTheRowEnd) {
  // Two columns are left in the row: 'a' and 'b' fill columns 78 and 79, and 'c' goes to column 0
  // of row 4, leaving the cursor at column 1.
  call(0x0200, 0, 0, corner(3, 78));
  call(0x0E00 | 'a');
  call(0x0E00 | 'b');
  call(0x0E00 | 'c');
  EXPECT_EQ(m.char_at(4, 79), 'a');
  EXPECT_EQ(m.char_at(4, 80), 'b');
  EXPECT_EQ(m.char_at(5, 1), 'c');
  EXPECT_EQ(m.cursor_row(), 4);
  EXPECT_EQ(m.cursor_column(), 1);
}

TEST_F(VideoService, TeletypeHonoursCarriageReturnLineFeedAndBackspace) {
  call(0x0200, 0, 0, corner(0, 5));
  call(0x0E08);
  EXPECT_EQ(m.cursor_column(), 4);
  call(0x0E0D);
  EXPECT_EQ(m.cursor_column(), 0);
  call(0x0E0A);
  EXPECT_EQ(m.cursor_row(), 1);
  call(0x0E07);  // the bell draws nothing
  EXPECT_EQ(m.row_text(2), std::string(80, ' '));
}

TEST_F(VideoService, TeletypePastTheLastRowScrollsTheScreenUp) {
  fill_rows();
  call(0x0200, 0, 0, corner(24, 79));
  // The character is drawn in the last cell before the wrap scrolls the screen, so 'z' moves up
  // with the row of 'Y' and ends in row 24 counted from 1.
  call(0x0E00 | 'z');
  EXPECT_EQ(m.row_text(24).substr(79), "z");
  EXPECT_EQ(m.row_text(24).substr(0, 79), std::string(79, 'Y'));
  EXPECT_EQ(m.row_text(25), std::string(80, ' '));
  EXPECT_EQ(m.row_text(1), std::string(80, 'B'));
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_column(), 0);
}

TEST_F(VideoService, DisplayCombinationAndEgaInformationAnswerAsAVgaColourMachine) {
  // AL returning 0x1A tells the caller that the function exists, and BL 0x08 stands for a VGA with
  // a colour display.
  pc::Registers out = call(0x1A00);
  EXPECT_EQ(out.al(), 0x1A);
  EXPECT_EQ(out.bl(), 0x08);
  // Programs detect an EGA or better by whether BL comes back changed from 0x10; BH 0 means
  // colour.
  out = call(0x1200, 0x0010);
  EXPECT_NE(out.bl(), 0x10);
  EXPECT_EQ(out.bh(), 0);
}

// A card that takes one graphics mode and answers two ports, recording what it is sent.
struct FakeCard : pc::VideoCard {
  bool can_show = true;
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  bool owns_port(uint16_t port) const override { return port == 0x3C8 || port == 0x3DA; }
  uint8_t in(uint16_t port) override { return port == 0x3DA ? 0x08 : 0x42; }
  void out(uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }
  bool set_mode(uint8_t mode) override { return can_show && mode == 0x12; }
};

TEST_F(VideoService, ModeSetGoesToTheFittedCardAndTheModeInForceReadsBack) {
  EXPECT_EQ(call(0x0F00).al(), 3);
  EXPECT_EQ(call(0x0F00).ah(), 80);
  call(0x0012);  // no card: the mode stays
  EXPECT_EQ(call(0x0F00).al(), 3);
  FakeCard card;
  m.fit_card(&card);
  call(0x0012);
  EXPECT_EQ(call(0x0F00).al(), 0x12);
  EXPECT_EQ(m.peek8(0x40, 0x49), 0x12);
  // The fake card refuses mode 3, yet the machine must return to it, so the text mode can't depend
  // on the card's consent.
  call(0x0003);  // back to the text mode
  EXPECT_EQ(call(0x0F00).al(), 3);
  // From here the card refuses every mode, and a refused request must leave the mode in force as
  // it was.
  card.can_show = false;
  call(0x0092);  // bit 7 (keep the screen) is not part of the mode
  EXPECT_EQ(call(0x0F00).al(), 3);
}

TEST_F(VideoService, PortsTheCardOwnsGoToItAndOthersStayTheMachines) {
  FakeCard card;
  m.fit_card(&card);
  m.out(0x3C8, 7);
  m.out(0x3C9, 9);  // not the card's
  EXPECT_EQ(card.writes, (std::vector<std::pair<uint16_t, uint8_t>> {{0x3C8, 7}}));
  EXPECT_EQ(m.in(0x3DA), 0x08);
  const uint8_t hercules_status = m.in(0x3BA);
  EXPECT_EQ(hercules_status & 0x80, 0);  // still the machine's own status port
}

TEST(MonochromeMachine, GivenMonochromeFlagThenScreenAtB000hAndControllerAt3B4h) {
  support::ScratchDir dir;
  support::ScriptedMachine m(dir.path(), true);
  // The word at 40:63 holds the base port of the display controller, which programs read to find
  // the right registers.
  EXPECT_EQ(m.peek16(0x40, 0x63), 0x3B4);
  EXPECT_EQ(m.text_segment(), 0xB000);
  m.console_write("Hi");
  EXPECT_EQ(m.peek8(0xB000, 0), 'H');
  EXPECT_EQ(m.row_text(1).substr(0, 2), "Hi");
}

}  // namespace
