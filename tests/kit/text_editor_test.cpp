// The line editor: word wrap at the last blank, a hard break where there is
// none, the last line ending the editing when full, Enter, Backspace, Esc and
// the keys it ignores.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/bios_keys.h"

namespace {

using kit_test::esc;
using kit_test::KitRig;
using support::extended_key;

// The ANSI cursor-position sequence, rows and columns counted from 1: at(4, 5) is Esc followed by
// "[4;5H".
std::string at(int row, int col) { return esc + "[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }
// What a wrap sends to take n characters off the old row. Each round steps back, overwrites with a
// blank and steps back again, so the cursor ends on the first erased character.
std::string erases(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\b \b";
  return s;
}

// An ANSI call with the caller's cursor on row 3; the lines start at column 5.
void start_on_row_3(KitRig& rig) {
  rig.start("1", "1");
  rig.kit.move_cursor(3, 1);
  // Drops what start and move_cursor sent, so that `sent` begins with the editor's own move to
  // column 5.
  rig.forget_output();
}

struct EditCase {
  const char* what;
  std::string typed;  // from the caller's line
  int16_t max_lines;
  int16_t width;
  // 0 lets Esc end the editing; 1 drops the Esc and reads on, so only running out of lines can end
  // it.
  int16_t esc_ignored;
  std::vector<std::string> lines;  // all three entries afterwards
  std::string sent;                // after the first move to column 5
  // Input the editor must leave unread once it has ended, such as the "z" typed after the last
  // line is full.
  std::string left_waiting = "";
};

TEST(EditText, GivenTypedLinesWhenEditingThenLinesWrapEndAndEchoAsTheRulesSay) {
  // The wrap comes with the character that no longer fits. In "abcd efghijk" at width 10, "abcd
  // efghi" fills the row; the "j" then makes the editor keep "abcd ", erase the five characters of
  // "efghi" and send "efghij" on row 4. With max_lines 2 and width 5, "abc defghz" wraps to "de"
  // on the last line, which ends the editing at "defgh" and leaves "z". Enter on the last line
  // still moves the cursor one row down, hence at(6, 5) after three lines.
  const std::vector<EditCase> cases = {
      {"a wrap at the blank moves the unfinished word to the next row", "abcd efghijk\r\x1b", 3, 10, 0,
       {"abcd ", "efghijk", ""}, "abcd efghi" + erases(5) + at(4, 5) + "efghij" + "k" + at(5, 5)},
      {"no blank: the first ten stay and the eleventh begins the next line", "abcdefghijk\x1b", 3, 10, 0,
       {"abcdefghij", "k", ""}, "abcdefghij" + at(4, 5) + "k"},
      {"a blank as the tenth character: the line keeps it and breaks after it", "abcdefghi jk\x1b", 3, 10, 0,
       {"abcdefghi ", "jk", ""}, "abcdefghi " + at(4, 5) + "jk"},
      {"a blank as the eleventh character begins the next line", "abcdefghij k\x1b", 3, 10, 0,
       {"abcdefghij", " k", ""}, "abcdefghij" + at(4, 5) + " k"},
      {"a blank as the ninth character: one backspace", "abcdefgh ij\x1b", 3, 10, 0, {"abcdefgh ", "ij", ""},
       "abcdefgh i" + erases(1) + at(4, 5) + "ij"},
      {"the last blank of several is the break", "a b cdefghij\x1b", 3, 10, 0, {"a b ", "cdefghij", ""},
       "a b cdefgh" + erases(6) + at(4, 5) + "cdefghi" + "j"},
      {"the last line ends the editing at its tenth character", "\r\rabcdefghijz", 3, 10, 0,
       {"", "", "abcdefghij"}, at(4, 5) + at(5, 5) + "abcdefghij", "z"},
      {"a wrap into the last line, which then fills", "abc defghz", 2, 5, 0, {"abc ", "defgh", ""},
       "abc d" + erases(1) + at(4, 5) + "de" + "f" + "g" + "h", "z"},
      {"Enter on an empty line stores it; Backspace on an empty line does nothing", "\b\rab\bc\x1b", 3, 10, 0,
       {"", "ac", ""}, at(4, 5) + "ab\bc"},
      {"Backspace never returns to an earlier line", "ab\r\b\bx\x1b", 3, 10, 0, {"ab", "x", ""},
       "ab" + at(4, 5) + "x"},
      {"Esc after three characters on the second line", "x\rabc\x1bz", 3, 10, 0, {"x", "abc", ""},
       "x" + at(4, 5) + "abc", "z"},
      {"Esc ignored and not stored", "x\rabc\x1b" "d\r\r", 3, 10, 1, {"x", "abcd", ""},
       "x" + at(4, 5) + "abcd" + at(5, 5) + at(6, 5)},
      {"max_lines lines ended by Enter", "a\rb\rc\rz", 3, 10, 0, {"a", "b", "c"},
       "a" + at(4, 5) + "b" + at(5, 5) + "c" + at(6, 5), "z"},
      {"control characters and a received byte 0 are typed", std::string("a\x01\0\x7F\x1b", 5), 3, 10, 0,
       {std::string("a\x01\0\x7F", 4), "", ""}, std::string("a\x01\0\x7F", 4)},
      {"the caller's cursor sequence begins with an Esc", "ab" + esc + "[A", 3, 10, 0, {"ab", "", ""}, "ab", "[A"},
      {"width 1 on a single line", "xy", 1, 1, 0, {"x", "", ""}, "x", "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, since some cases leave input waiting that the next would otherwise
    // read.
    KitRig rig;
    start_on_row_3(rig);
    rig.line.queue_input(c.typed);
    // Old text in all three entries shows that those the typing never reaches are emptied too.
    std::array<std::string, 3> lines {"old 1", "old 2", "old 3"};
    rig.kit.edit_text(lines, c.max_lines, 5, c.width, c.esc_ignored);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines);
    EXPECT_EQ(rig.line.sent, at(3, 5) + c.sent);
    EXPECT_EQ(rig.line.waiting(), c.left_waiting);
  }
}

TEST(EditText, GivenAWrapAtTheBlankThenTheLocalScreenShowsTheWordMovedToTheNextRow) {
  KitRig rig;
  start_on_row_3(rig);
  rig.line.queue_input("abcd efghijkl\x1b");
  std::array<std::string, 3> lines;
  rig.kit.edit_text(lines, 3, 5, 10, 0);
  EXPECT_EQ(lines[0], "abcd ");
  EXPECT_EQ(lines[1], "efghijkl");
  // The "efghi" echoed in columns 10 to 14 before the wrap must be blank again.
  EXPECT_EQ(rig.machine.row_text(3).substr(0, 16), "    abcd        ");
  EXPECT_EQ(rig.machine.row_text(4).substr(0, 16), "    efghijkl    ");
  EXPECT_EQ(rig.local().cursor_row, 4);
  // Eight characters from column 5 fill columns 5 to 12, so the cursor waits in 13.
  EXPECT_EQ(rig.local().cursor_col, 13);
}

TEST(EditText, GivenABackspaceThenAPlainBackspaceGoesOutAndTheScreenStepsBack) {
  KitRig rig;
  start_on_row_3(rig);
  rig.line.queue_input("abc\b\b\x1b");
  std::array<std::string, 1> lines;
  rig.kit.edit_text(lines, 1, 5, 10, 0);
  EXPECT_EQ(lines[0], "a");
  // Unlike the erasing in a wrap, a typed Backspace is sent as one "\b" without the blank. Three
  // characters take the cursor from column 5 to 8 and two Backspaces bring it to 6.
  EXPECT_EQ(rig.line.sent, at(3, 5) + "abc\b\b");
  EXPECT_EQ(rig.local().cursor_col, 6);
}

TEST(EditText, GivenLocalKeysWithoutACharacterThenTheyAreIgnored) {
  KitRig rig;
  start_on_row_3(rig);
  rig.machine.type("a");
  rig.machine.press(extended_key(pc::scan::left));
  rig.machine.press(extended_key(pc::scan::f1));
  rig.machine.type("b\x1b");
  std::array<std::string, 2> lines;
  rig.kit.edit_text(lines, 2, 5, 10, 0);
  EXPECT_EQ(lines[0], "ab");
  EXPECT_EQ(rig.line.sent, at(3, 5) + "ab");
  // Ignored keys are still taken from the keyboard, not left for the next reader.
  EXPECT_EQ(rig.machine.keys_waiting(), 0u);
}

TEST(EditText, GivenALongerArrayThenEveryEntryIsEmptiedAndTheArrayKeepsItsSize) {
  KitRig rig;
  start_on_row_3(rig);
  rig.line.queue_input("hi\r");
  std::vector<std::string> lines {"a", "b", "c", "d", "e"};
  // max_lines limits how many entries are edited, not how many are cleared: with a limit of 1, the
  // other four lose their text as well.
  rig.kit.edit_text(lines, 1, 5, 10, 0);
  EXPECT_EQ(lines, (std::vector<std::string> {"hi", "", "", "", ""}));
}

TEST(EditText, GivenMoreLinesAskedThanTheArrayHoldsThenNoMoreAreTakenThanItHolds) {
  KitRig rig;
  start_on_row_3(rig);
  rig.line.queue_input("one\rtwo is long\r");
  std::vector<std::string> lines(2);
  rig.kit.edit_text(lines, 5, 5, 10, 0);
  // The second entry is the last line there is room for: it does not wrap.
  EXPECT_EQ(lines, (std::vector<std::string> {"one", "two is lon"}));
  // "two is lon" is ten characters, the full width, so the "g" and the Enter are never read.
  EXPECT_EQ(rig.line.waiting(), "g\r");
}

// With max_lines 0 the entries are still cleared and the cursor still goes to column 5, but the
// waiting "x" is not touched.
TEST(EditText, GivenNoLinesAskedThenNothingIsReadAndOnlyTheCursorMoves) {
  KitRig rig;
  start_on_row_3(rig);
  rig.line.queue_input("x");
  std::array<std::string, 2> lines {"a", "b"};
  rig.kit.edit_text(lines, 0, 5, 10, 0);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(rig.line.sent, at(3, 5));
  EXPECT_EQ(rig.line.waiting(), "x");
}

}  // namespace
