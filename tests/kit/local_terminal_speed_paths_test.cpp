// The local terminal emulator where it takes many bytes at once: repeat
// patterns that scroll the window drawn whole within their bound, and several
// scrolls in one text, each leaving the rows as one scroll at a time would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/local_terminal.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

using hatchtpl::LocalTerminal;

// The AVATAR repeat-pattern command: 22, 25, length, the pattern, count.
std::string repeat_pattern(const std::string& pattern, int count) {
  return std::string {22, 25, static_cast<char>(pattern.size())} + pattern + static_cast<char>(count);
}

const std::string to_bottom_row = "\x1b[23;1H";

std::string digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

const std::string blank80(80, ' ');

// The status rows below the window carry a mark that nothing may touch.
constexpr const char* status_mark = "STATUS ROW";

struct LocalScreen : ::testing::Test {
  LocalScreen() : machine(dir.path()), terminal(machine, {pc::colour_text_segment, 23, 1}) {
    machine.log_interrupts = false;
    terminal.reset_local_screen();
    for (int row = 24; row <= 25; ++row) {
      uint8_t* cells = machine.text_screen() + (row - 1) * 160;
      for (int i = 0; status_mark[i] != 0; ++i) cells[i * 2] = static_cast<uint8_t>(status_mark[i]);
    }
  }

  void expect_status_rows_untouched() const {
    for (int row = 24; row <= 25; ++row) EXPECT_EQ(machine.row_text(row).substr(0, 10), status_mark) << row;
  }

  support::ScratchDir dir;
  support::ScriptedMachine machine;
  LocalTerminal terminal;
};

// ---------------------------------------------------------------- repeat patterns that scroll

struct PatternCase {
  const char* name;
  std::string given;                // sent first, to set the scene
  std::string command;              // the repeat-pattern command, then "Z"
  int first_row;                    // the rows expected from here on down
  std::vector<std::string> rows;
  int row, col;                     // the cursor after the "Z"
};

std::ostream& operator<<(std::ostream& os, const PatternCase& c) { return os << c.name; }

class RepeatPatternThatScrolls : public LocalScreen, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(RepeatPatternThatScrolls, GivenPatternWithinTheBoundWhenItScrollsTheWindowThenEveryCopyIsDrawn) {
  const PatternCase& c = GetParam();
  terminal.write_local(c.given);
  terminal.write_local(c.command + "Z");
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const int row = c.first_row + static_cast<int>(i);
    EXPECT_EQ(machine.row_text(row), c.rows[i]) << "row " << row;
  }
  EXPECT_EQ(terminal.cursor_row, c.row);
  EXPECT_EQ(terminal.cursor_col, c.col);
  EXPECT_EQ(terminal.escape_state, 0);
  expect_status_rows_untouched();
}

std::vector<std::string> rows_of(const std::string& row, int n, const std::string& last) {
  std::vector<std::string> rows(static_cast<size_t>(n), row);
  rows.push_back(last);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    LocalTerminal, RepeatPatternThatScrolls,
    ::testing::Values(
        // Each copy fills the bottom row and wraps: ten scrolls.
        PatternCase {"FullRowsFromTheBottomRow", to_bottom_row, repeat_pattern(digits(80), 10), 13,
                     rows_of(digits(80), 10, "Z" + std::string(79, ' ')), 23, 2},
        // Each copy ends its line at the bottom row: ten scrolls.
        PatternCase {"LinesFromTheBottomRow", to_bottom_row, repeat_pattern("line\r\n", 10), 13,
                     rows_of("line" + std::string(76, ' '), 10, "Z" + std::string(79, ' ')), 23, 2},
        // A nested pattern gives five lines a copy, two copies.
        PatternCase {"NestedLinesFromTheBottomRow", to_bottom_row,
                     repeat_pattern(repeat_pattern("x\r\n", 5), 2), 13,
                     rows_of("x" + std::string(79, ' '), 10, "Z" + std::string(79, ' ')), 23, 2},
        // 2,550 glyphs from the top: 31 rows and 70 more, nine scrolls.
        PatternCase {"LongPatternFromTheTop", "", repeat_pattern(digits(10), 255), 22,
                     {digits(80), digits(70) + "Z" + std::string(9, ' ')}, 23, 72}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LocalScreen, GivenNestedPatternsFarBeyondTheBoundWhenDrawnThenTheCommandStopsAtTheBoundAndTheStreamGoesOn) {
  // 255 copies of 2,550 bytes: only the first repeat_work_limit bytes are fed.
  const std::string command = repeat_pattern(repeat_pattern(digits(10), 255), 255);
  terminal.write_local(command + "Z");
  ASSERT_EQ(LocalTerminal::repeat_work_limit % 80, 0);  // so the last row drawn is full
  EXPECT_EQ(machine.row_text(22), digits(80));
  EXPECT_EQ(machine.row_text(23), "Z" + std::string(79, ' '));
  EXPECT_EQ(terminal.cursor_row, 23);
  EXPECT_EQ(terminal.cursor_col, 2);
  EXPECT_EQ(terminal.repeat_pattern, "");
  expect_status_rows_untouched();
}

// ---------------------------------------------------------------- several scrolls in one text

struct ScrollCase {
  const char* name;
  std::string text;  // sent from row 1, column 1 as one text
  int first_row;     // the rows expected from here on down
  std::vector<std::string> rows;
  std::vector<int> attributes;  // of column 80 of those rows, -1: not checked
  int row, col;
};

std::ostream& operator<<(std::ostream& os, const ScrollCase& c) { return os << c.name; }

class ScrollsInOneText : public LocalScreen, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollsInOneText, GivenSeveralScrollsInOneTextThenTheRowsAreAsScrolledOneAtATime) {
  const ScrollCase& c = GetParam();
  terminal.write_local(c.text);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const int row = c.first_row + static_cast<int>(i);
    EXPECT_EQ(machine.row_text(row), c.rows[i]) << "row " << row;
    if (c.attributes[i] < 0) continue;
    EXPECT_EQ(machine.attribute_at(row, 80), c.attributes[i]) << "row " << row;
  }
  EXPECT_EQ(terminal.cursor_row, c.row);
  EXPECT_EQ(terminal.cursor_col, c.col);
  EXPECT_EQ(terminal.cursor_offset, (c.row - 1) * 160 + (c.col - 1) * 2);
  expect_status_rows_untouched();
}

std::string pad(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// Rows of 80 glyphs, each of one letter: A for the first, then B and on.
std::string rows_of_letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(80, static_cast<char>('A' + i));
  return s;
}
std::vector<std::string> rows_of_letters_from(int first, int n, const std::string& last) {
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) rows.push_back(std::string(80, static_cast<char>('A' + first + i)));
  rows.push_back(last);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    LocalTerminal, ScrollsInOneText,
    ::testing::Values(
        // Each row scrolled in is blank in the attribute of its own scroll.
        ScrollCase {"EachRowBlankInItsScrollsAttribute",
                    to_bottom_row + "a" + "\x1b[44m" + "\r\nb" + "\x1b[41m" + "\r\nc" + "\x1b[42m" + "\r\n", 20,
                    {pad("a"), pad("b"), pad("c"), blank80}, {0x07, 0x17, 0x47, 0x27}, 23, 1},
        // Moving up after the scrolls finds the rows where they went.
        ScrollCase {"CursorUpAfterScrollsLandsOnTheScrolledRows",
                    to_bottom_row + "one\r\ntwo\r\nthree" + "\x1b[2A" + "*" + "\x1b[B" + "+", 21,
                    {pad("one  *"), pad("two   +"), pad("three")}, {-1, -1, -1}, 22, 8},
        // Wrapping rows at the bottom go on into the rows scrolled in, and
        // more than a window of them leaves the last window's worth.
        ScrollCase {"MoreRowsThanTheWindowHolds", to_bottom_row + rows_of_letters(30) + "\x1b[C" + "end\rE", 1,
                    rows_of_letters_from(8, 22, pad("Eend")), std::vector<int>(23, 7), 23, 2},
        // Erasing to the end of the row after the scrolls erases the
        // cursor's row on the screen.
        ScrollCase {"EraseAfterScrollsErasesTheCursorsRow",
                    to_bottom_row + "keep\r\ngone\r" + "\x1b[K" + "new", 21,
                    {blank80, pad("keep"), pad("new")}, {-1, -1, -1}, 23, 4}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
