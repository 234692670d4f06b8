// The emulator's window: edges, clamping, the cursor's cell address, and the
// BIOS calls behind clearing, scrolling and the hardware cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/local_terminal.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

using hatchtpl::LocalTerminal;

// Every cell of the screen gets its own character and attribute, so any
// change shows.
void paint_every_cell(support::ScriptedMachine& machine) {
  uint8_t* s = machine.text_screen();
  // Letters repeat after 26 cells and attributes after 251. The two have no common factor, so a
  // pair comes back after 26 * 251 = 6526 cells, far more than the 2000 on the screen.
  for (int i = 0; i < pc::screen_rows * pc::screen_columns; ++i) {
    s[i * 2] = static_cast<uint8_t>('A' + i % 26);
    s[i * 2 + 1] = static_cast<uint8_t>(i % 251);
  }
}

// The characters of one row (1-based) of a copy of the screen.
std::string row_of(const std::vector<uint8_t>& screen, int row) {
  std::string text;
  // Steps over two bytes a cell and takes the even one, the character; attributes are left out.
  for (int c = 0; c < 80; ++c) text += static_cast<char>(screen[static_cast<size_t>((row - 1) * 160 + c * 2)]);
  return text;
}

// A literal's bytes, NULs included.
template <size_t N>
std::string raw(const char (&s)[N]) {
  // N counts the literal's closing NUL, hence N - 1. The length is passed because a string built
  // from the pointer alone would end at the first \x00.
  return std::string(s, N - 1);
}

struct Window : ::testing::Test {
  Window() : machine(dir.path()), terminal(machine) {
    terminal.reset_local_screen();
    // Emptied after the reset, so the tests count the BIOS calls they cause themselves and none
    // from the setup.
    machine.interrupt_log.clear();
  }

  // Picks the calls by the function number in AH: 02h places the cursor, 06h scrolls up, 07h
  // scrolls down. The result is a copy and does not follow later calls.
  std::vector<support::ScriptedMachine::InterruptCall> video_calls(uint8_t function) const {
    std::vector<support::ScriptedMachine::InterruptCall> calls;
    for (const auto& call : machine.interrupt_log)
      if (call.vector == 0x10 && call.in.ah() == function) calls.push_back(call);
    return calls;
  }

  // The cells outside the rectangle (1-based, inclusive) still hold the paint.
  void expect_outside_unchanged(const std::vector<uint8_t>& before, int top, int left, int bottom, int right) {
    const uint8_t* s = machine.text_screen();
    for (int r = 1; r <= pc::screen_rows; ++r)
      for (int c = 1; c <= pc::screen_columns; ++c) {
        if (r >= top && r <= bottom && c >= left && c <= right) continue;
        const int i = ((r - 1) * 80 + (c - 1)) * 2;
        // ASSERT leaves this helper at the first changed cell, which avoids thousands of messages;
        // the calling test carries on.
        ASSERT_EQ(s[i], before[static_cast<size_t>(i)]) << "row " << r << " column " << c;
        ASSERT_EQ(s[i + 1], before[static_cast<size_t>(i + 1)]) << "row " << r << " column " << c;
      }
  }

  // A snapshot is needed because text_screen() points at live memory, which the emulator changes
  // underneath.
  std::vector<uint8_t> screen_copy() {
    const uint8_t* s = machine.text_screen();
    return {s, s + pc::screen_bytes};
  }

  support::ScratchDir dir;
  support::ScriptedMachine machine;
  LocalTerminal terminal;
};

TEST_F(Window, GivenTheDoorsWindowWhenSetThenCursorAndSavedCursorStandAtItsCorner) {
  // Stray values, so a call that set the edges but forgot the cursor or its saved copy would fail.
  terminal.cursor_row = 9;
  terminal.saved_col = 9;
  terminal.set_local_window(1, 1, 80, 23);
  EXPECT_EQ(terminal.window_left, 1);
  EXPECT_EQ(terminal.window_top, 1);
  EXPECT_EQ(terminal.window_right, 80);
  EXPECT_EQ(terminal.window_bottom, 23);
  EXPECT_EQ(terminal.cursor_row, 1);
  EXPECT_EQ(terminal.cursor_col, 1);
  EXPECT_EQ(terminal.saved_row, 1);
  EXPECT_EQ(terminal.saved_col, 1);
  EXPECT_EQ(terminal.cursor_offset, 0);
}

TEST_F(Window, GivenEdgesOutOfOrderOrOffTheScreenWhenSetThenTheWindowIsTheWholeScreen) {
  // The edges are left, top, right, bottom. In turn: bottom past 25, right before left, a left of
  // 0, a top of 0, right past 80, bottom above top. The fallback is all 25 rows, which takes in
  // the two status rows, and not the 23 the terminal starts with.
  const struct {
    int16_t left, top, right, bottom;
  } cases[] = {{1, 1, 80, 26}, {10, 5, 9, 20}, {0, 1, 80, 23}, {1, 0, 80, 23}, {1, 9, 81, 23}, {5, 9, 6, 8}};
  for (const auto& c : cases) {
    terminal.set_local_window(11, 6, 30, 10);  // a valid window first: it is not kept
    terminal.set_local_window(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(terminal.window_left, 1) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(terminal.window_top, 1);
    EXPECT_EQ(terminal.window_right, 80);
    EXPECT_EQ(terminal.window_bottom, 25);
    EXPECT_EQ(terminal.cursor_row, 1);
    EXPECT_EQ(terminal.cursor_col, 1);
  }
}

TEST_F(Window, GivenAnInnerWindowWhenSetThenCursorStandsAtItsCornerWithItsOffset) {
  terminal.set_local_window(11, 6, 30, 10);
  EXPECT_EQ(terminal.cursor_row, 6);
  EXPECT_EQ(terminal.cursor_col, 11);
  EXPECT_EQ(terminal.saved_row, 6);
  EXPECT_EQ(terminal.saved_col, 11);
  EXPECT_EQ(terminal.cursor_offset, 5 * 160 + 10 * 2);
}

TEST_F(Window, GivenPositionsOutsideTheWindowWhenClampedThenTheyMoveToItsEdges) {
  const struct {
    int16_t col, row, want_col, want_row;
  } cases[] = {{0, 99, 1, 23}, {99, 0, 80, 1}, {-5, -5, 1, 1}, {40, 12, 40, 12}, {80, 23, 80, 23}};
  for (const auto& c : cases) {
    // The clamp works through references and rewrites its arguments, so it gets copies. Note that
    // the column comes first here.
    int16_t col = c.col, row = c.row;
    terminal.clamp_local_cursor(col, row);
    EXPECT_EQ(col, c.want_col) << c.col << "," << c.row;
    EXPECT_EQ(row, c.want_row) << c.col << "," << c.row;
  }
}

TEST_F(Window, GivenCursorPositionsWhenOffsetComputedThenItIsTheCellsByteOffset) {
  const struct {
    int16_t row, col, offset;
  } cases[] = {{23, 80, 3678}, {2, 1, 160}, {1, 1, 0}, {1, 2, 2}};
  for (const auto& c : cases) {
    terminal.cursor_row = c.row;
    terminal.cursor_col = c.col;
    // Setting the two fields by hand does not move the offset; this call works it out and stores
    // it. For 23, 80 that is 22 * 160 + 79 * 2 = 3678.
    terminal.cursor_video_offset();
    EXPECT_EQ(terminal.cursor_offset, c.offset) << c.row << "," << c.col;
  }
}

TEST_F(Window, GivenZeroLinesWhenRegionScrolledUpThenTheRectangleIsBlankedAndNothingElse) {
  paint_every_cell(machine);
  const auto before = screen_copy();
  // These are variables because the call writes back to them, as checked below.
  int16_t top = 4, left = 10, bottom = 6, right = 20, lines = 0;
  terminal.scroll_region(0, top, left, bottom, right, lines, 0x1F);
  for (int r = 4; r <= 6; ++r)
    for (int c = 10; c <= 20; ++c) {
      EXPECT_EQ(machine.char_at(r, c), ' ') << r << "," << c;
      EXPECT_EQ(machine.attribute_at(r, c), 0x1F) << r << "," << c;
    }
  expect_outside_unchanged(before, 4, 10, 6, 20);
  // The arguments come back rewritten: the page length for 0 lines, 0-based corners.
  EXPECT_EQ(lines, 23);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(left, 9);
  EXPECT_EQ(bottom, 5);
  EXPECT_EQ(right, 19);
  const auto calls = video_calls(0x06);
  ASSERT_EQ(calls.size(), 1u);
  // AH is function 06h and AL is 17h, the 23 lines put in place of 0. That exceeds the three rows
  // of the rectangle, so all of it is blanked. CX and DX hold the 0-based corners, row in the high
  // byte: 0513h is row 5, column 19.
  EXPECT_EQ(calls[0].in.ax, 0x0617);
  EXPECT_EQ(calls[0].in.bh(), 0x1F);
  EXPECT_EQ(calls[0].in.cx, 0x0309);
  EXPECT_EQ(calls[0].in.dx, 0x0513);
}

TEST_F(Window, GivenDirectionOneWhenRegionScrolledThenRowsMoveDownThroughFunction7) {
  paint_every_cell(machine);
  const auto before = screen_copy();
  int16_t top = 2, left = 1, bottom = 5, right = 80, lines = 1;
  terminal.scroll_region(1, top, left, bottom, right, lines, 0x30);
  // Rows 3 to 5 now hold what stood one row higher. The old row 5 is pushed out and row 2 comes in
  // blank.
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(machine.row_text(r), row_of(before, r - 1)) << r;
  EXPECT_EQ(machine.row_text(2), std::string(80, ' '));
  EXPECT_EQ(machine.attribute_at(2, 1), 0x30);
  expect_outside_unchanged(before, 2, 1, 5, 80);
  const auto calls = video_calls(0x07);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].in.al(), 1);
}

TEST_F(Window, GivenCornersOutOfOrderWhenRegionScrolledThenNoCellChanges) {
  paint_every_cell(machine);
  const auto before = screen_copy();
  const struct {
    int16_t top, left, bottom, right;
  } cases[] = {{9, 1, 3, 80}, {1, 50, 23, 10}, {23, 80, 1, 1}};
  for (const auto& c : cases) {
    int16_t top = c.top, left = c.left, bottom = c.bottom, right = c.right, lines = 0;
    terminal.scroll_region(0, top, left, bottom, right, lines, 0x4E);
  }
  EXPECT_EQ(screen_copy(), before);
  EXPECT_TRUE(video_calls(0x06).empty());
}

TEST_F(Window, GivenBlueAttributeWhenWindowScrolledUpThenBottomRowIsBlankInItAndStatusRowsStay) {
  paint_every_cell(machine);
  const auto before = screen_copy();
  terminal.current_attribute = 0x1F;
  terminal.cursor_row = 12;
  terminal.cursor_col = 7;
  // Row and column were set by hand, so the offset is brought into line before the scroll.
  terminal.cursor_video_offset();
  terminal.scroll_window_up();
  EXPECT_EQ(machine.row_text(23), std::string(80, ' '));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(machine.attribute_at(23, c), 0x1F);
  EXPECT_EQ(machine.char_at(1, 1), static_cast<char>(before[160]));  // row 2 moved up
  expect_outside_unchanged(before, 1, 1, 23, 80);
  EXPECT_EQ(terminal.cursor_row, 12);
  EXPECT_EQ(terminal.cursor_col, 7);
  const auto calls = video_calls(0x06);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].in.ax, 0x0601);
  EXPECT_EQ(calls[0].in.bx, 0x1F00);
  EXPECT_EQ(calls[0].in.cx, 0x0000);
  // 16h and 4Fh are 22 and 79, the 0-based bottom right corner of the window; the status rows lie
  // below it.
  EXPECT_EQ(calls[0].in.dx, 0x164F);
}

TEST_F(Window, GivenSavedCursorWhenWindowClearedThenCursorHomesAndSavedCursorStays) {
  paint_every_cell(machine);
  const auto before = screen_copy();
  terminal.write_local("\x1b[5;6H\x1b[s\x1b[10;10H");
  terminal.current_attribute = 0x2A;
  terminal.clear_local_window();
  EXPECT_EQ(terminal.cursor_row, 1);
  EXPECT_EQ(terminal.cursor_col, 1);
  EXPECT_EQ(terminal.cursor_offset, 0);
  EXPECT_EQ(terminal.saved_row, 5);
  EXPECT_EQ(terminal.saved_col, 6);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(machine.row_text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(machine.attribute_at(23, 80), 0x2A);
  expect_outside_unchanged(before, 1, 1, 23, 80);
  const auto calls = video_calls(0x06);
  ASSERT_EQ(calls.size(), 1u);
  // AL is 0 here, which tells the BIOS to blank the whole rectangle, unlike scroll_region, which
  // puts 23 in place of 0 lines.
  EXPECT_EQ(calls[0].in.ax, 0x0600);
  EXPECT_EQ(calls[0].in.bx, 0x2A00);
  EXPECT_EQ(calls[0].in.dx, 0x164F);
}

TEST_F(Window, GivenSharedRegisterRecordWhenCursorPlacedThenOnlyAxBxDxAreLoaded) {
  pc::Registers shared_in {}, shared_out {};
  // Planted values that should reach the interrupt unchanged, showing that CX and SI are not
  // cleared on the way.
  shared_in.cx = 0x1234;
  shared_in.si = 0x5678;
  terminal.share_register_records(shared_in, shared_out);
  terminal.place_hardware_cursor(22, 79);
  const auto calls = video_calls(0x02);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].in.ax, 0x0200);
  EXPECT_EQ(calls[0].in.bx, 0x0000);
  EXPECT_EQ(calls[0].in.dx, 0x164F);
  EXPECT_EQ(calls[0].in.cx, 0x1234);
  EXPECT_EQ(calls[0].in.si, 0x5678);
  EXPECT_EQ(machine.cursor_row(), 22);
  EXPECT_EQ(machine.cursor_column(), 79);
}

TEST_F(Window, GivenATextWhenWrittenThenTheHardwareCursorIsPlacedOnceAtItsEnd) {
  // "world" ends in column 5, the sequence draws nothing and "and more" adds eight cells, so the
  // cursor stands in column 14, which is 0Dh counted from 0.
  terminal.write_local("hello\r\nworld\x1b[1mand more");
  auto calls = video_calls(0x02);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].in.dx, 0x010D);  // row 2, column 14, 0-based
  // An empty text draws nothing but still places the hardware cursor, at the same spot.
  terminal.write_local("");
  calls = video_calls(0x02);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].in.dx, 0x010D);
  EXPECT_EQ(machine.interrupt_log.size(), 2u);  // plain text reaches the BIOS for nothing else
}

// In a window smaller than the screen the emulator wraps, scrolls, clears and
// fills only inside it, whatever the bytes ask.
TEST_F(Window, GivenAnInnerWindowWhenTextAndCommandsArriveThenNoCellOutsideItChanges) {
  terminal.local_avatar = 1;
  paint_every_cell(machine);
  const auto before = screen_copy();
  terminal.set_local_window(11, 6, 30, 10);
  // The window is 20 by 5 cells, so 150 glyphs fill it and scroll it several times. The q then
  // lands in its last cell after clamping, which scrolls again, and the backspaces press against
  // its first column.
  std::string stream = std::string(150, 'w') + "\r\n\n\n\n\n\n\t\t\t\tz\x1b[99;99Hq\x1b[K\x1b[1;1H\b\b";
  stream += raw("\x16\x0d\x4e#\xff\xff");         // fill area past every edge
  stream += raw("\x16\x0a\x00\x00\x00\xff\xff");  // scroll area from the screen corner
  stream += raw("\x16\x0b\x02\x01\x01\x19\x50");  // scroll down, corners outside
  // The literal is split before "abc" because a is a hex digit and would otherwise be read as part
  // of \x09. The same goes for "end" below.
  stream += raw("\x16\x08\x00\x00\x16\x09" "abc"); // insert at the corner
  stream += raw("\x16\x08\xff\xff\x16\x0e");      // delete at the far corner
  stream += raw("\x19*\xff\x0c" "end");
  terminal.write_local(stream);
  expect_outside_unchanged(before, 6, 11, 10, 30);
  // The form feed homes to the window's corner, row 6, column 11, which is index 10 in the row's
  // text.
  EXPECT_EQ(machine.row_text(6).substr(10, 3), "end");
  EXPECT_EQ(terminal.cursor_row, 6);
  EXPECT_EQ(terminal.cursor_col, 14);
}

}  // namespace
