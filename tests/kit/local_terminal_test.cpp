// The local terminal emulator, as bytes in and screen out: one table of cases
// per topic, then a few longer streams checked against whole-screen pictures.
#include "kit/local_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

using hatchtpl::LocalTerminal;

// Takes ints so that control codes, zero and values above 127 can be written as plain numbers
// without casts. A zero stays in the string as a real byte, because the string is built by
// appending and not from a C string. Values must fit a byte: 256 would come out as 0.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
std::string esc(const std::string& rest) { return "\x1b" + rest; }
// Builds the CSI position sequence with row and column counted from 1, so at(5, 10) is ESC [5;10H.
// It passes through the parser under test, so a case that sets its scene with it also depends on
// that sequence working.
std::string at(int row, int col) { return esc("[" + std::to_string(row) + ";" + std::to_string(col) + "H"); }

// The status rows below the window carry a mark that nothing may touch.
constexpr const char* status_mark = "STATUS ROW - NOT THE EMULATOR'S";
// Differs from the attributes the cases here draw with, so a status cell that was repainted shows
// up even when its letter survived.
constexpr uint8_t status_attribute = 0x70;

// One emulator on one scripted machine, with a window of rows 1 to 23 above two marked rows. Tests
// feed bytes to `terminal` and read the result back from `machine`, so what they judge is the text
// memory itself, along with the emulator's public fields.
class Screen {
 public:
  // The marks are written before the reset, so the later check also covers what the reset does to
  // rows 24 and 25. The last setting is 1 or 0 and decides whether bytes 22 and 25 lead AVATAR
  // commands or vanish.
  explicit Screen(bool avatar, bool monochrome = false)
      : machine(dir.path(), monochrome),
        terminal(machine, {machine.text_segment(), 23, static_cast<int16_t>(avatar ? 1 : 0)}) {
    for (int row = 24; row <= 25; ++row) put(row, 1, status_mark, status_attribute);
    terminal.reset_local_screen();
  }

  // Writes to text memory behind the emulator's back, so neither its cursor nor its attribute
  // moves. A cell is two bytes, character then attribute, and a row is 160 bytes: row 24, column 1
  // starts at 23 * 160 = 3680. Nothing clips the text, so one that is too long runs on into the
  // next row.
  void put(int row, int col, const std::string& text, uint8_t attribute) {
    uint8_t* s = machine.text_screen() + (row - 1) * 160 + (col - 1) * 2;
    for (char ch : text) {
      *s++ = static_cast<uint8_t>(ch);
      *s++ = attribute;
    }
  }

  // Text of a row from a column on, as long as `expected`.
  std::string text_at(int row, int col, size_t length) const {
    // The column counts from 1 and the string from 0. A length past the right edge gives a shorter
    // string, so a comparison with text that does not fit the row fails instead of reading on into
    // the next one.
    return machine.row_text(row).substr(static_cast<size_t>(col - 1), length);
  }

  // The number 31 is the length of `status_mark` and has to change with it. Attributes are
  // compared as well as letters, so a change of colour alone is caught too.
  void expect_status_rows_untouched() const {
    for (int row = 24; row <= 25; ++row) {
      EXPECT_EQ(text_at(row, 1, 31), status_mark) << "row " << row;
      for (int col = 1; col <= 31; ++col)
        EXPECT_EQ(machine.attribute_at(row, col), status_attribute) << row << "," << col;
    }
  }

  // The emulator keeps the cursor twice, as row and column and as a byte offset into text memory,
  // and the two must agree. Row 5, column 10 must give 4 * 160 + 9 * 2 = 658. The window limits
  // are read from the terminal, so this also holds after a test has set a smaller window.
  void expect_cursor_consistent() const {
    EXPECT_GE(terminal.cursor_row, terminal.window_top);
    EXPECT_LE(terminal.cursor_row, terminal.window_bottom);
    EXPECT_GE(terminal.cursor_col, terminal.window_left);
    EXPECT_LE(terminal.cursor_col, terminal.window_right);
    EXPECT_EQ(terminal.cursor_offset, (terminal.cursor_row - 1) * 160 + (terminal.cursor_col - 1) * 2);
  }

  // Counts video BIOS calls (interrupt 10h) with AH 06h, scroll up, or 07h, scroll down. The log
  // runs from the building of the machine, so any such call made by the constructor's reset is
  // included. The count means nothing once a test has switched `log_interrupts` off.
  int scroll_calls() const {
    int n = 0;
    for (const auto& call : machine.interrupt_log)
      if (call.vector == 0x10 && (call.in.ah() == 0x06 || call.in.ah() == 0x07)) ++n;
    return n;
  }

  // The order of these three members matters: the machine is built on the directory's path and the
  // terminal on the machine, and they are torn down in reverse.
  support::ScratchDir dir;
  support::ScriptedMachine machine;
  LocalTerminal terminal;
};

// ---------------------------------------------------------------- the table

struct CellsExpected {
  // A run of cells within one row, counted from 1. Many cases end the text with a space to prove
  // that nothing was drawn beyond the expected glyphs. A single attribute applies to the whole
  // run, so a row in two colours needs two entries.
  int row, col;
  std::string text;
  int attribute = -1;  // -1: not checked
};

// An empty `cells` list checks the cursor alone, which suits pure movement. Row and column have no
// default that means unchecked, so a case must state where the cursor ends even when it is about
// colour.
struct Case {
  const char* name;
  bool avatar;
  std::string given;  // sent first, to set the scene
  std::string when;
  std::vector<CellsExpected> cells;
  int row, col;        // the cursor afterwards
  int attribute = -1;  // `current_attribute` afterwards, -1: not checked
};

// Without this gtest would print a failing case as a dump of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class EmulatorCase : public ::testing::TestWithParam<Case> {};

// Scene and tested bytes go in as two separate writes to the same terminal, so attribute, cursor,
// saved position and insert mode must carry over from one call to the next. Besides the case's own
// expectations, each run checks the cursor offset and the status rows, so a case need not ask for
// that.
TEST_P(EmulatorCase, BytesInGiveTheScreenAndCursorExpected) {
  const Case& c = GetParam();
  Screen screen(c.avatar);
  screen.terminal.write_local(c.given);
  screen.terminal.write_local(c.when);
  for (const auto& cells : c.cells) {
    EXPECT_EQ(screen.text_at(cells.row, cells.col, cells.text.size()), cells.text)
        << "row " << cells.row << " from column " << cells.col;
    if (cells.attribute < 0) continue;
    // Checks the attribute under blanks as well, which is how the cases tell a cell erased in the
    // current colour from one that was never touched.
    for (size_t i = 0; i < cells.text.size(); ++i) {
      EXPECT_EQ(screen.machine.attribute_at(cells.row, cells.col + static_cast<int>(i)), cells.attribute)
          << "row " << cells.row << " column " << cells.col + static_cast<int>(i);
    }
  }
  EXPECT_EQ(screen.terminal.cursor_row, c.row);
  EXPECT_EQ(screen.terminal.cursor_col, c.col);
  if (c.attribute >= 0) {
    EXPECT_EQ(screen.terminal.current_attribute, c.attribute);
  }
  screen.expect_cursor_consistent();
  screen.expect_status_rows_untouched();
}

// gtest takes this as part of the test's name, so names must be unique within a suite and hold no
// spaces or punctuation.
std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

const std::string blank80(80, ' ');
const std::string stars80(80, '*');

// Tab goes to the next column that is a multiple of eight: 1 to 8, 8 to 16, 75 to 80, and it stays
// at 80. Blue background over the default 0x07 gives 0x17, and ESC [2J and backspace blank in that
// current attribute. Form feed differs: it sets 0x03 itself, whatever colour was current. With
// AVATAR off, bytes 22 and 25 vanish but the bytes after them are ordinary glyphs, so six bytes
// leave four cells and the cursor in column 5.
INSTANTIATE_TEST_SUITE_P(PlainBytes, EmulatorCase, ::testing::Values(
    Case{"ClearSequenceThenLettersStandAtTopLeft", false, "junk\r\nmore" + esc("[44m"), esc("[2J") + "ABC",
         {{1, 1, "ABC" + std::string(77, ' '), 0x17}, {2, 1, blank80, 0x17}, {23, 1, blank80, 0x17}}, 1, 4, 0x17},
    Case{"BackspaceInColumnOneChangesNothing", false, "X\r", "\b", {{1, 1, "X "}}, 1, 1},
    Case{"BackspaceBlanksTheCellLeftOfTheCursor", false, "ABCDEFG" + esc("[44m") + at(1, 5), "\b",
         {{1, 1, "ABC EFG"}, {1, 4, " ", 0x17}}, 1, 4},
    Case{"TabFromColumnOneGoesToEight", false, "", "\t", {}, 1, 8},
    Case{"TabFromEightGoesToSixteen", false, at(1, 8), "\t", {}, 1, 16},
    Case{"TabFromSeventyFiveStopsAtEighty", false, at(1, 75), "\t", {}, 1, 80},
    Case{"TabAtEightyStays", false, at(1, 80), "\t", {}, 1, 80},
    Case{"BellShowsAsGlyph", false, "", "\x07", {{1, 1, "\x07"}}, 1, 2},
    Case{"ControlBytesShowAsGlyphs", false, "", bytes({0, 1, 0x1F, 0x7F, 0xDB}),
         {{1, 1, bytes({0, 1, 0x1F, 0x7F, 0xDB})}}, 1, 6},
    Case{"CarriageReturnAndLineFeedKeepTheirColumns", false, "", "AB\nC\rD", {{1, 1, "AB  "}, {2, 1, "D C"}}, 2, 2},
    Case{"FormFeedBlanksWindowInCyanAndHomes", false, esc("[44m") + "text" + at(9, 9) + "more", "\f",
         {{1, 1, blank80, 0x03}, {9, 1, blank80, 0x03}, {23, 1, blank80, 0x03}}, 1, 1, 0x03},
    Case{"WithoutAvatarBytes22And25Vanish", false, "", bytes({22, 1, 0x1F, 25, '*', 3}),
         {{1, 1, bytes({1, 0x1F, '*', 3, ' '}), 0x07}}, 1, 5, 0x07}),
    case_name);

// The wrap happens with the eightieth glyph, not with the one after it. So 80 glyphs followed by
// CR LF leave an empty row: the wrap moves to row 2, the line feed to row 3. On row 23 the same
// rule scrolls at the eightieth glyph. A line feed keeps its column even when it scrolls.
INSTANTIATE_TEST_SUITE_P(WrapAndScroll, EmulatorCase, ::testing::Values(
    Case{"EightyGlyphsOnRow23ScrollOnceAtTheEightieth", false, "top\r\nsecond" + at(23, 1), std::string(80, 'x'),
         {{1, 1, "second"}, {22, 1, std::string(80, 'x')}, {23, 1, blank80}}, 23, 1},
    Case{"EightyGlyphsThenLineEndLeaveAnEmptyRow", false, "", std::string(80, 'a') + "\r\nb",
         {{1, 1, std::string(80, 'a')}, {2, 1, blank80}, {3, 1, "b "}}, 3, 2},
    Case{"LineFeedOnBottomRowScrollsAndKeepsColumn", false, at(23, 1) + "last" + at(23, 5), "\n",
         {{22, 1, "last"}, {23, 1, blank80}}, 23, 5},
    Case{"ScrollBlanksBottomRowInCurrentAttribute", false, at(23, 1) + esc("[44m"), "\n",
         {{23, 1, blank80, 0x17}}, 23, 1},
    Case{"GlyphInLastCellScrollsTheWindow", false, "first" + at(23, 80), "Z",
         {{1, 1, "     "}, {22, 80, "Z"}, {23, 1, blank80}}, 23, 1}),
    case_name);

// A digit joins a value while that value is at most 198: 198 takes a 9 and becomes 1989, but at
// 199 the next digit ends the sequence and is drawn. Ten parameters are stored; beyond them
// separators no longer split, so 11;12 becomes 1112 and is ignored. In that case 1 gives 0x0F, 5
// gives 0x8F and 7 swaps the colours to 0xF8. An empty parameter takes no slot, so ESC [;5H sets
// the row, not the column.
INSTANTIATE_TEST_SUITE_P(CsiParametersAndFinals, EmulatorCase, ::testing::Values(
    Case{"DigitAfterValue199EndsSequenceAndIsDrawn", false, "", esc("[1995"), {{1, 1, "5 "}}, 1, 2},
    Case{"ValueOf1989IsOneParameterThatChangesNothing", false, esc("[44m"), esc("[1989m") + "x",
         {{1, 1, "x", 0x17}}, 1, 2, 0x17},
    Case{"FirstEscapeOfTwoShowsNothing", false, "junk", esc("\x1b[2J"), {{1, 1, blank80}}, 1, 1},
    Case{"OnlyTenParametersAreStored", false, "", esc("[1;1;1;1;1;1;1;1;1;1;0m") + "x", {{1, 1, "x", 0x0F}}, 1, 2,
         0x0F},
    Case{"DigitsAfterTheTenthRunTogetherIntoOneValue", false, "", esc("[1;2;3;4;5;6;7;8;9;10;11;12m"),
         {{1, 1, blank80}}, 1, 1, 0xF8},
    Case{"DigitsAfterTheTenthEndTheSequencePast198", false, "", esc("[1;1;1;1;1;1;1;1;1;1;2000"), {{1, 1, "0 "}},
         1, 2},
    Case{"RowOnlyGoesToColumnOne", false, at(9, 9), esc("[5H"), {}, 5, 1},
    Case{"NoParametersGoHome", false, at(9, 9), esc("[H"), {}, 1, 1},
    Case{"LargePositionsStopAtTheWindowEdge", false, "", esc("[99;99H"), {}, 23, 80},
    Case{"ParameterWithoutDigitsTakesNoSlot", false, "", esc("[;5H"), {}, 5, 1},
    Case{"LowerFPositionsToo", false, "", esc("[5;10f"), {}, 5, 10},
    Case{"ZeroCountsAsOne", false, at(10, 10), esc("[0B"), {}, 11, 10},
    Case{"UpByThree", false, at(10, 10), esc("[3A"), {}, 7, 10},
    Case{"UpWithoutParameterByOne", false, at(10, 10), esc("[A"), {}, 9, 10},
    Case{"UpStopsAtTop", false, at(10, 10), esc("[99A"), {}, 1, 10},
    Case{"DownStopsAtBottom", false, at(10, 10), esc("[99B"), {}, 23, 10},
    Case{"RightByFive", false, at(10, 10), esc("[5C"), {}, 10, 15},
    Case{"RightStopsAtRightEdge", false, at(10, 10), esc("[99C"), {}, 10, 80},
    Case{"LeftStopsAtLeftEdge", false, at(10, 10), esc("[99D"), {}, 10, 1},
    Case{"SaveAndRestoreCursor", false, at(5, 6) + esc("[s") + at(10, 10), esc("[u"), {}, 5, 6},
    Case{"EraseToEndOfRowInCurrentAttribute", false, "ABCDEFG" + at(1, 3) + esc("[44m"), esc("[K"),
         {{1, 1, "AB", 0x07}, {1, 3, std::string(78, ' '), 0x17}}, 1, 3},
    Case{"EraseDisplayWhateverItsParameter", false, "junk" + at(20, 4) + "x", esc("[1J"),
         {{1, 1, blank80}, {20, 1, blank80}}, 1, 1},
    Case{"StatusReportDoesNothing", false, at(3, 3), esc("[6n"), {{3, 1, blank80}}, 3, 3},
    Case{"UnknownFinalIsDrawnWithWhatFollows", false, "", esc("[?7h"), {{1, 1, "?7h "}}, 1, 4},
    Case{"CarriageReturnEndsTheSequenceAndReturns", false, "ABC", esc("[\r"), {{1, 1, "ABC "}}, 1, 1},
    Case{"EscapeInsideSequenceStartsANewOne", false, "", esc("[12\x1b[3;4H"), {{1, 1, blank80}}, 3, 4}),
    case_name);

// ANSI and the display number colours differently: ANSI red 1 is attribute 4, so 41 over 0x07
// gives 0x47, and bright blue is 1 + 8 = 0x09. Reverse swaps the three-bit colours and leaves the
// bright and blink bits in place: 0x1E, foreground 6 on background 1, becomes foreground 1 on 6
// with bright kept, 0x69.
INSTANTIATE_TEST_SUITE_P(Sgr, EmulatorCase, ::testing::Values(
    Case{"NoParameterResets", false, esc("[1;5;44m"), esc("[m"), {}, 1, 1, 0x07},
    Case{"BrightBlue", false, "", esc("[1;34m"), {}, 1, 1, 0x09},
    Case{"BlinkBlackOnWhite", false, "", esc("[5;30;47m"), {}, 1, 1, 0xF0},
    Case{"ReverseSwapsColoursKeepingBrightAndBlink", false, esc("[0;1;33;44m"), esc("[7m"), {}, 1, 1, 0x69},
    Case{"RedBackgroundThroughColourMap", false, "", esc("[41m"), {}, 1, 1, 0x47},
    Case{"UnknownParametersChangeNothing", false, esc("[36m"), esc("[2;38;99;48m"), {}, 1, 1, 0x03},
    Case{"GlyphTakesTheCurrentAttribute", false, "", esc("[1;31m") + "A", {{1, 1, "A", 0x0C}}, 1, 2, 0x0C}),
    case_name);

// ESC [M turns into music only if F follows; any other byte is drawn, as X is here. Music swallows
// everything up to byte 14, including what would otherwise be AVATAR commands, so the attribute
// stays 0x07. ESC is the other way out, and it starts a new sequence at once.
INSTANTIATE_TEST_SUITE_P(Music, EmulatorCase, ::testing::Values(
    Case{"MusicStringShowsNothing", false, "", esc("[MFT120 O3 L4 CDE") + "\x0eZ", {{1, 1, "Z "}}, 1, 2},
    Case{"MusicWithParametersShowsNothing", false, "", esc("[2MFabc") + "\x0eZ", {{1, 1, "Z "}}, 1, 2},
    Case{"MWithoutFShowsTheNextByte", false, "", esc("[MX"), {{1, 1, "X "}}, 1, 2},
    Case{"EscapeClosesMusicAndStartsASequence", false, "", esc("[MFab\x1b[5HZ"), {{1, 1, blank80}, {5, 1, "Z "}},
         5, 2},
    Case{"AvatarBytesInsideMusicAreDropped", true, "", esc("[MF") + bytes({22, 1, 0x1F, 25, 'q', 9, 14}) + "Z",
         {{1, 1, "Z ", 0x07}}, 1, 2, 0x07}),
    case_name);

// Area sizes count the cells beyond the cursor's own: 1, 4 from row 5, column 10 covers rows 5 to
// 6 and columns 10 to 14, and 0, 0 still covers one cell. Clear and fill paint in their operand's
// attribute and leave the current one alone. Scroll takes lines, top, left, bottom, right, where
// zero lines blank the area. Byte 27 is plain data as an operand, giving 0x1B, but as the command
// byte it begins an escape sequence.
INSTANTIATE_TEST_SUITE_P(AvatarCommands, EmulatorCase, ::testing::Values(
    Case{"SetAttribute", true, "", bytes({22, 1, 0x1F}) + "x", {{1, 1, "x", 0x1F}}, 1, 2, 0x1F},
    Case{"OperandsTakeAnyByte", true, "", bytes({22, 1, 27}) + "[5H", {{1, 1, "[5H", 0x1B}}, 1, 4, 0x1B},
    Case{"Blink", true, "", bytes({22, 2}), {}, 1, 1, 0x87},
    Case{"UpStopsAtTop", true, "", bytes({22, 3}), {}, 1, 1},
    Case{"LeftStopsAtLeftEdge", true, "", bytes({22, 5}), {}, 1, 1},
    Case{"DownDoesNotScroll", true, "top" + at(23, 80), bytes({22, 4}), {{1, 1, "top"}}, 23, 80},
    Case{"RightDoesNotWrap", true, at(23, 80), bytes({22, 6}), {}, 23, 80},
    Case{"UpDownLeftRightMoveByOne", true, at(10, 10), bytes({22, 3, 22, 3, 22, 5, 22, 4, 22, 6, 22, 6}), {}, 9,
         11},
    Case{"EraseToEndOfRow", true, "ABCDEF" + at(1, 4) + esc("[44m"), bytes({22, 7}),
         {{1, 1, "ABC", 0x07}, {1, 4, std::string(77, ' '), 0x17}}, 1, 4},
    Case{"PositionIsScreenRowAndColumn", true, "", bytes({22, 8, 5, 10}), {}, 5, 10},
    Case{"PositionZeroIsClampedToTopLeft", true, at(9, 9), bytes({22, 8, 0, 0}), {}, 1, 1},
    Case{"PositionBeyondWindowIsClamped", true, "", bytes({22, 8, 30, 90}), {}, 23, 80},
    Case{"UnknownCommandShowsItsByte", true, "", bytes({22, 'c'}), {{1, 1, "c "}}, 1, 2},
    Case{"CommandByteEscapeStartsASequence", true, "", bytes({22, 27}) + "[5H", {{1, 1, blank80}}, 5, 1},
    Case{"ClearAreaFromCursorInItsAttribute", true,
         at(5, 1) + std::string(20, 'x') + at(6, 1) + std::string(20, 'y') + at(7, 1) + "zzzz" + at(5, 10),
         bytes({22, 12, 0x1F, 1, 4}),
         {{5, 1, "xxxxxxxxx", 0x07}, {5, 10, "     ", 0x1F}, {5, 15, "xxxxxx", 0x07},
          {6, 1, "yyyyyyyyy"}, {6, 10, "     ", 0x1F}, {6, 15, "yyyyyy"}, {7, 1, "zzzz"}},
         5, 10, 0x07},
    Case{"ClearAreaOfZeroBlanksTheCursorCellAlone", true, "abc" + at(1, 2), bytes({22, 12, 0x4E, 0, 0}),
         {{1, 1, "a", 0x07}, {1, 2, " ", 0x4E}, {1, 3, "c", 0x07}}, 1, 2, 0x07},
    Case{"FillAreaFromTopLeft", true, "", bytes({22, 13, 0x4E, '#', 0, 9}),
         {{1, 1, "##########", 0x4E}, {1, 11, " ", 0x07}, {2, 1, " "}}, 1, 1, 0x07},
    Case{"FillAreaIsClampedToTheWindow", true, at(20, 7), bytes({22, 13, 0x4E, '#', 50, 0}),
         {{19, 7, " "}, {20, 6, " # ", -1}, {21, 6, " # "}, {22, 6, " # "}, {23, 6, " # "}, {23, 7, "#", 0x4E}},
         20, 7, 0x07},
    Case{"ScrollAreaUpWithZeroLinesBlanksTheWindow", true, esc("[44m") + "top" + at(23, 1) + "bottom",
         bytes({22, 10, 0, 1, 1, 23, 80}), {{1, 1, blank80, 0x17}, {23, 1, blank80, 0x17}}, 23, 7},
    Case{"ScrollAreaUpByOne", true, at(2, 1) + "two\r\nthree\r\nfour\r\nfive\r\nsix",
         bytes({22, 10, 1, 2, 1, 5, 80}),
         {{2, 1, "three"}, {3, 1, "four "}, {4, 1, "five "}, {5, 1, blank80}, {6, 1, "six"}}, 6, 4},
    Case{"ScrollAreaDownByOne", true, at(2, 1) + "two\r\nthree\r\nfour\r\nfive\r\nsix",
         bytes({22, 11, 1, 2, 1, 5, 80}),
         {{2, 1, blank80}, {3, 1, "two  "}, {4, 1, "three"}, {5, 1, "four "}, {6, 1, "six"}}, 6, 4},
    Case{"ScrollAreaCornersAreClampedIntoTheWindow", true, at(19, 1) + "keep" + at(20, 1) + "gone",
         bytes({22, 10, 0, 20, 0, 60, 200}), {{19, 1, "keep"}, {20, 1, "    "}, {23, 1, blank80}}, 20, 5},
    Case{"ScrollAreaWithCornersOutOfOrderChangesNothing", true, at(3, 1) + "three" + at(9, 1) + "nine",
         bytes({22, 10, 1, 9, 1, 3, 80}), {{3, 1, "three"}, {9, 1, "nine"}}, 9, 5}),
    case_name);

// A repeated character is stored as a glyph, while pattern bytes run through the parser and may be
// commands. A command cut off by a copy's end is dropped: in 25, 'q', 2, 22 the last byte must not
// pair with the 25 that opens the next copy. An unfinished escape sequence does survive, so the 5H
// sent after the pattern completes it. Length zero still consumes a count byte, or the '5' would
// be drawn.
INSTANTIATE_TEST_SUITE_P(Repeats, EmulatorCase, ::testing::Values(
    Case{"RepeatCharacterFiveTimes", true, "", bytes({25, '*', 5}), {{1, 1, "***** "}}, 1, 6},
    Case{"RepeatCharacterWrapsAndScrolls", true, at(21, 1) + "gone" + at(23, 1), bytes({25, '*', 200}),
         {{21, 1, stars80}, {22, 1, stars80}, {23, 1, std::string(40, '*') + std::string(40, ' ')}}, 23, 41},
    Case{"RepeatCharacterStoresControlCodesAsGlyphs", true, "", bytes({25, 13, 3, 25, 27, 1}),
         {{1, 1, bytes({13, 13, 13, 27, ' '})}}, 1, 5},
    Case{"RepeatCharacterZeroTimesDrawsNothing", true, "", bytes({25, 'x', 0}) + "y", {{1, 1, "y "}}, 1, 2},
    Case{"RepeatPattern", true, "", bytes({22, 25, 3, 'a', 'b', 'c', 2}), {{1, 1, "abcabc "}}, 1, 7},
    Case{"NestedRepeatPattern", true, "", bytes({22, 25, 6, 'x', 22, 25, 1, 'y', 3, 2}), {{1, 1, "xyyyxyyy "}}, 1,
         9},
    Case{"PatternCountZeroDrawsNothing", true, "", bytes({22, 25, 1, 'a', 0}) + "b", {{1, 1, "b "}}, 1, 2},
    Case{"PatternOfLengthZeroTakesItsCountAndDrawsNothing", true, "", bytes({22, 25, 0, '5'}) + "Z",
         {{1, 1, "Z "}}, 1, 2},
    Case{"PatternBytesMayBeAvatarCommands", true, "", bytes({22, 25, 4, 22, 1, 0x1E, 'x', 2}),
         {{1, 1, "xx", 0x1E}}, 1, 3, 0x1E},
    Case{"RepeatCharacterInsideAPattern", true, "", bytes({22, 25, 3, 25, '-', 4, 2}), {{1, 1, "-------- "}}, 1, 9},
    Case{"PatternEndingInsideASequenceLeavesTheEmulatorThere", true, "", bytes({22, 25, 2, 27, '[', 1}) + "5H",
         {{1, 1, blank80}}, 5, 1},
    Case{"TrailingLeadByteOfAPatternIsDropped", true, "", bytes({22, 25, 2, 'a', 22, 3}) + "b", {{1, 1, "aaab "}},
         1, 5},
    Case{"CopiesDoNotJoinIntoANewCommand", true, "", bytes({22, 25, 4, 25, 'q', 2, 22, 3}) + "!",
         {{1, 1, "qqqqqq! "}}, 1, 8},
    Case{"NestedPatternRunningPastTheEndIsDropped", true, "", bytes({22, 25, 5, 'a', 22, 25, 9, 'b', 2}) + "c",
         {{1, 1, "aac "}}, 1, 4}),
    case_name);

// Cells pushed past column 80 are lost, and a delete fills column 80 in the current attribute
// while the moved cells keep theirs. AVATAR cursor moves and delete end insert mode; CSI sequences
// and form feed do not. In the last case x makes the row AxBCDE with the cursor on B, the delete
// leaves AxCDE, and y overwrites C, giving AxyDE.
INSTANTIATE_TEST_SUITE_P(InsertAndDelete, EmulatorCase, ::testing::Values(
    Case{"InsertModeShiftsTheRowRight", true, at(2, 1) + "12345678" + at(2, 5), bytes({22, 9, 'A', 'B'}),
         {{2, 1, "1234AB5678 "}}, 2, 7},
    Case{"CursorUpEndsInsertMode", true, at(2, 1) + "12345678" + at(2, 5), bytes({22, 9, 'A', 'B', 22, 3, 'C'}),
         {{1, 7, "C"}, {2, 1, "1234AB5678 "}}, 1, 8},
    Case{"InsertLosesTheCellAtTheRightEdge", true, std::string(79, '.') + "!" + at(1, 1), bytes({22, 9, 'X'}),
         {{1, 1, "X" + std::string(79, '.')}}, 1, 2},
    Case{"InsertInLastColumnWraps", true, at(1, 80), bytes({22, 9, 'X'}), {{1, 80, "X"}}, 2, 1},
    Case{"RepeatCharacterDoesNotShiftInInsertMode", true, "12345" + at(1, 2), bytes({22, 9, 25, 'z', 2}),
         {{1, 1, "1zz45 "}}, 1, 4},
    Case{"SequencesAndFormFeedsKeepInsertMode", true, "", bytes({22, 9}) + esc("[1;3H") + "\f" + "ab" + at(1, 1) +
         "X", {{1, 1, "Xab "}}, 1, 2},
    Case{"DeleteCharacterPullsTheRowLeft", true, "ABCDE" + esc("[44m") + at(1, 3), bytes({22, 14}),
         {{1, 1, "ABDE ", 0x07}, {1, 80, " ", 0x17}}, 1, 3},
    Case{"DeleteCharacterInLastColumnBlanksIt", true, at(1, 79) + "YZ" + at(1, 80), bytes({22, 14}),
         {{1, 79, "Y "}}, 1, 80},
    // x is inserted before B, C is deleted, and y then overwrites D.
    Case{"DeleteCharacterEndsInsertMode", true, "ABCDE" + at(1, 2), bytes({22, 9, 'x', 22, 14, 'y'}),
         {{1, 1, "AxyDE "}}, 1, 4}),
    case_name);

// ---------------------------------------------------------------- state details

TEST(LocalTerminal, GivenInsertModeWhenAttributeCommandArrivesThenInsertModeEnds) {
  Screen screen(true);
  screen.terminal.write_local(bytes({22, 9}));
  EXPECT_EQ(screen.terminal.insert_mode, 1);
  screen.terminal.write_local(bytes({22, 1}));  // only the command byte: insert ends at once
  EXPECT_EQ(screen.terminal.insert_mode, 0);
  EXPECT_EQ(screen.terminal.avatar_wanted, 1);
  screen.terminal.write_local(bytes({0x1F}));
  // Insert mode is switched on again first. The unknown command draws its q and the repeat draws
  // one x, and neither counts as a command that ends the mode.
  screen.terminal.write_local(bytes({22, 9, 22, 'q', 25, 'x', 1}));  // no such command, repeat: insert stays
  EXPECT_EQ(screen.terminal.insert_mode, 1);
}

// Sends one pattern command in pieces to pin how it is parsed across writes: lead and command,
// length, pattern bytes, count. `avatar_wanted` holds how many bytes the current step still needs,
// and `avatar_command` moves on to the next step when that number is used up.
TEST(LocalTerminal, GivenARepeatPatternWhenItsStepsArriveThenTheFieldsFollowThem) {
  Screen screen(true);
  LocalTerminal& t = screen.terminal;
  t.write_local(bytes({22, 25}));
  EXPECT_EQ(t.avatar_command, 25);
  EXPECT_EQ(t.avatar_wanted, 1);
  t.write_local(bytes({3}));
  EXPECT_EQ(t.avatar_command, LocalTerminal::step_pattern_bytes);
  EXPECT_EQ(t.avatar_wanted, 3);
  t.write_local("ab" + bytes({27}));
  EXPECT_EQ(t.avatar_command, LocalTerminal::step_pattern_count);
  EXPECT_EQ(t.repeat_pattern, "ab\x1b");
  // State 2 shows the ESC was collected as pattern data. Had it been acted on while being stored,
  // the state would be 1, as it is once the pattern is played.
  EXPECT_EQ(t.escape_state, 2);
  t.write_local(bytes({1}));
  EXPECT_EQ(t.repeat_pattern, "");
  EXPECT_EQ(t.avatar_wanted, 0);
  EXPECT_EQ(t.escape_state, 1);  // the pattern's own ESC is left waiting
  EXPECT_EQ(screen.text_at(1, 1, 3), "ab ");
}

TEST(LocalTerminal, GivenResetWhenParserIsMidSequenceThenOnlyTheListedFieldsReturnToStart) {
  Screen screen(true);
  LocalTerminal& t = screen.terminal;
  // Leaves the parser inside ESC [12;3 with one parameter stored and 3 still being gathered, after
  // insert mode, colour and saved position have all been moved off their starting values.
  t.write_local(bytes({22, 9}) + esc("[1;44m") + at(5, 5) + esc("[s") + esc("[12;3"));
  t.reset_local_screen();
  EXPECT_EQ(t.current_attribute, 7);
  EXPECT_EQ(t.escape_state, 0);
  // Insert mode and the half-read parameters outlive the reset. Code that needs insert mode off
  // cannot rely on the reset for it.
  EXPECT_EQ(t.insert_mode, 1);
  EXPECT_EQ(t.csi_count, 1);
  EXPECT_EQ(t.csi_value, 3);
  EXPECT_EQ(t.saved_row, 1);
  EXPECT_EQ(t.saved_col, 1);
  EXPECT_EQ(t.cursor_row, 1);
  // Indexed by ANSI colour, giving the display's colour: red 1 and blue 4 change places, as do
  // yellow 3 and cyan 6, while the other four map to themselves.
  const std::array<int16_t, 8> map {0, 4, 2, 6, 1, 5, 3, 7};
  EXPECT_EQ(t.colour_map, map);
}

TEST(LocalTerminal, GivenMonochromeDisplayWhenColourSequenceArrivesThenAttributeChangesAsOnColour) {
  Screen screen(false, true);
  // Cells go to the monochrome segment, yet the attribute is worked out by the same colour map:
  // red gives 0x04 and is not turned into a monochrome attribute.
  EXPECT_EQ(screen.terminal.screen_segment, pc::mono_text_segment);
  screen.terminal.write_local(esc("[31m") + "R");
  EXPECT_EQ(screen.terminal.current_attribute, 0x04);
  EXPECT_EQ(screen.machine.peek8(pc::mono_text_segment, 0), 'R');
  EXPECT_EQ(screen.machine.peek8(pc::mono_text_segment, 1), 0x04);
}

// ---------------------------------------------------------------- bounds on hostile input

// Four levels of 255 copies ask for billions of cells.
std::string pattern_bomb() {
  // Each level wraps the last in lead, command, length and count, four more bytes, so the sizes
  // run 1, 5, 9, 13, 17. Seventeen bytes thus ask for 255 to the fourth power, about 4.2 billion,
  // cells. The length always fits its single byte.
  std::string inner = "x";
  for (int level = 0; level < 4; ++level)
    inner = bytes({22, 25, static_cast<int>(inner.size())}) + inner + bytes({255});
  return inner;
}

TEST(LocalTerminal, GivenNestedPatternsAskingForBillionsOfCellsWhenDrawnThenWorkStaysWithinTheBudget) {
  Screen screen(true);
  const std::string bomb = pattern_bomb();
  // One more level of 255 goes around the bomb. The form feed and Z after it must be handled as
  // normal input, which shows that giving up on the pattern drops the rest of its copies and not
  // the bytes that follow the command.
  screen.terminal.write_local(bytes({22, 25, static_cast<int>(bomb.size())}) + bomb + bytes({255}) + "\fZ");
  // Each scroll of the window costs its cells, so the budget allows only a few.
  EXPECT_LE(screen.scroll_calls(), LocalTerminal::repeat_work_limit / (80 * 23) + 2);
  EXPECT_EQ(screen.text_at(1, 1, 2), "Z ");  // the stream goes on as usual after the command
  EXPECT_EQ(screen.terminal.escape_state, 0);
  screen.expect_cursor_consistent();
  screen.expect_status_rows_untouched();
}

TEST(LocalTerminal, GivenPatternOfRepeatedCharactersWhenDrawnThenCellsDrawnStayWithinTheBudget) {
  Screen screen(true);
  std::string pattern;
  // 85 commands of three bytes make 255, the longest pattern a length byte can state. A copy feeds
  // just 255 bytes but draws 85 * 255 = 21,675 cells, so a limit that counted bytes fed and not
  // cells drawn would let far too much work through.
  for (int i = 0; i < 85; ++i) pattern += bytes({25, 'r', 255});  // 85 x 255 cells a copy
  // Draw within a window of one row so that no cell is drawn more than it must.
  screen.terminal.set_local_window(1, 1, 80, 1);
  screen.terminal.write_local(bytes({22, 25, 255}) + pattern + bytes({255}));
  EXPECT_EQ(screen.terminal.escape_state, 0);
  // The stored pattern must be emptied when the budget cuts the command short, just as after a
  // complete one.
  EXPECT_EQ(screen.terminal.repeat_pattern, "");
  // Every 80 cells scroll the one-row window: 80 drawn and 80 blanked.
  EXPECT_GE(screen.scroll_calls(), 1);
  // A scroll of the one-row window stands for 160 cells of work, against 1,840 blanked or moved in
  // the full window, so the same budget allows many more scrolls here.
  EXPECT_LE(screen.scroll_calls(), LocalTerminal::repeat_work_limit / 160 + 2);
  // Row 2 lies just below the shrunken window, so it shows whether wrapping or scrolling leaked
  // past the new bottom edge.
  EXPECT_EQ(screen.text_at(2, 1, 80), blank80);
  screen.expect_cursor_consistent();
  screen.expect_status_rows_untouched();
}

TEST(LocalTerminal, GivenNestedPatternsThatFeedEachOtherWhenExpandedThenExpansionEnds) {
  Screen screen(true);
  // A pattern made only of nested leads: every expansion yields more leads.
  std::string pattern;
  while (pattern.size() + 2 <= 255) pattern += bytes({22, 25});
  // Nothing below reads the interrupt log, so it is switched off before the scrolling starts.
  screen.machine.log_interrupts = false;
  // The pattern is 254 bytes, as a further pair would pass 255. Read as commands, its third byte,
  // 22, becomes a nested length, so the nested pattern begins with 25, 22, 25: glyph 22 drawn 25
  // times. Bytes change roles at each depth, and the test's main claim is that this call returns.
  screen.terminal.write_local(bytes({22, 25, static_cast<int>(pattern.size())}) + pattern + bytes({255}) + "ok");
  // Accepts any of the states 0 to 2, because the expansion may stop inside a command, which would
  // then take the "ok" as operands. The test leaves the exact end state open.
  EXPECT_LE(screen.terminal.escape_state, 2);
  screen.expect_cursor_consistent();
  screen.expect_status_rows_untouched();
}

// ---------------------------------------------------------------- whole screens

// The picture of the window: 23 rows of text, and the same rows with one
// letter per cell for its attribute through a legend.
void expect_picture(const Screen& screen, const std::vector<std::string>& text,
                    const std::vector<std::string>& colours, const std::map<char, int>& legend) {
  for (size_t r = 0; r < text.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    std::string want = text[r];
    // Pads short rows with blanks so a picture lists just its visible part. Rows beyond the end of
    // `text` are not compared, so a picture needs 23 entries to cover the window.
    want.resize(80, ' ');
    EXPECT_EQ(screen.machine.row_text(row), want) << "row " << row;
    std::string got_colours;
    for (int col = 1; col <= 80; ++col) {
      // An attribute missing from the legend stays '?', which matches no expected letter and marks
      // the place in the failure text. Two legend letters with the same attribute would not work:
      // the later key would win.
      char letter = '?';
      for (const auto& [key, attribute] : legend)
        if (attribute == screen.machine.attribute_at(row, col)) letter = key;
      got_colours += letter;
    }
    std::string want_colours = r < colours.size() ? colours[r] : "";
    // A short colour row is stretched with its own last letter, so "BBrrgg===B" means B from
    // column 10 to column 80. An empty or absent row is taken as '.' throughout.
    want_colours.resize(80, want_colours.empty() ? '.' : want_colours.back());
    EXPECT_EQ(got_colours, want_colours) << "colours of row " << row;
  }
}

TEST(LocalTerminal, GivenAnsiArtWhenShownThenTheScreenMatchesThePicture) {
  Screen screen(false);
  std::string art = esc("[0;1;44m") + esc("[2J");
  art += "\xC9" + std::string(10, '\xCD') + "\xBB\r\n";
  art += "\xBA" + esc("[33m") + " Welcome! " + esc("[37m") + "\xBA\r\n";
  art += "\xC8" + std::string(10, '\xCD') + "\xBC\r\n";
  // Reversing green on black, 0x02, gives black on green, 0x20, the '=' of the legend.
  art += esc("[0m") + esc("[5;3H") + esc("[31m") + "\xDB\xDB" + esc("[32m") + "\xB1\xB1" + esc("[7m") + "rev" +
         esc("[0m");
  // The position saved is row 5, column 10, just after "rev". Restoring it and going down two puts
  // the '!' in row 7, column 10, which also proves that drawing "edge" did not disturb the saved
  // cursor.
  art += esc("[s") + esc("[10;70H") + "edge" + esc("[u") + esc("[2B") + "!";
  // 78 dashes, '|' and '+' fill row 20 exactly. The wrap then sets "wrapped" at the start of row
  // 21 with no line end sent, leaving the cursor in column 8.
  art += esc("[20;1H") + std::string(78, '-') + "|" + "+" + "wrapped";
  screen.terminal.write_local(art);
  std::vector<std::string> text(23, "");
  text[0] = "\xC9" + std::string(10, '\xCD') + "\xBB";
  text[1] = "\xBA Welcome! \xBA";
  text[2] = "\xC8" + std::string(10, '\xCD') + "\xBC";
  text[4] = "  \xDB\xDB\xB1\xB1rev";
  text[6] = std::string(9, ' ') + "!";
  text[9] = std::string(69, ' ') + "edge";
  text[19] = std::string(78, '-') + "|+";
  text[20] = "wrapped";
  std::vector<std::string> colours(23, "B");  // the clear painted the window bright white on blue
  colours[1] = "BYYYYYYYYYYB";
  for (size_t r = 3; r < 23; ++r) colours[r] = "B";
  colours[4] = "BBrrgg===B";
  colours[6] = "BBBBBBBBB.B";
  colours[9] = std::string(69, 'B') + "....B";
  colours[19] = std::string(80, '.');
  colours[20] = ".......B";
  expect_picture(screen, text, colours,
                 {{'B', 0x1F}, {'Y', 0x1E}, {'.', 0x07}, {'r', 0x04}, {'g', 0x02}, {'=', 0x20}});
  EXPECT_EQ(screen.terminal.cursor_row, 21);
  EXPECT_EQ(screen.terminal.cursor_col, 8);
  screen.expect_status_rows_untouched();
}

TEST(LocalTerminal, GivenAvatarDrawingWhenShownThenTheScreenMatchesThePicture) {
  Screen screen(true);
  std::string drawing = "\f";                                        // cyan on black
  // The operands 2 and 19 are extents beyond the cursor's cell, hence 3 rows by 20 columns.
  drawing += bytes({22, 1, 0x1F, 22, 13, 0x1F, ' ', 2, 19});          // a blue panel of 3 x 20 at the top
  drawing += bytes({22, 8, 2, 3}) + "AVATAR";                        // a title inside it
  drawing += bytes({22, 1, 0x4E, 22, 8, 5, 1, 25, '\xDC', 30});      // a yellow-on-red bar
  drawing += bytes({22, 8, 6, 1}) + bytes({22, 25, 2, '<', '>', 5}); // a pattern under it
  // Position 2, 5 is the second A of the title. The dashes go in before it in the current 0x4E,
  // not in the panel's colour, and push the rest of the row two columns right.
  drawing += bytes({22, 8, 2, 5, 22, 9}) + "--";                     // insert into the title
  // These commands end insert mode before "end" is drawn, which the last check of the test
  // confirms.
  drawing += bytes({22, 8, 7, 1, 22, 1, 0x07}) + "end";
  screen.terminal.write_local(drawing);
  std::vector<std::string> text(23, "");
  text[1] = "  AV--ATAR";
  text[4] = std::string(30, '\xDC');
  text[5] = "<><><><><>";
  text[6] = "end";
  std::vector<std::string> colours(23, "c");
  colours[0] = std::string(20, 'b') + "c";
  colours[1] = "bbbbRR" + std::string(16, 'b') + "c";  // the insert pushed the panel's cells right
  colours[2] = std::string(20, 'b') + "c";
  colours[4] = std::string(30, 'R') + "c";
  colours[5] = std::string(10, 'R') + "c";
  colours[6] = "...c";
  expect_picture(screen, text, colours, {{'b', 0x1F}, {'c', 0x03}, {'R', 0x4E}, {'.', 0x07}});
  EXPECT_EQ(screen.terminal.cursor_row, 7);
  EXPECT_EQ(screen.terminal.cursor_col, 4);
  EXPECT_EQ(screen.terminal.insert_mode, 0);
}

}  // namespace
