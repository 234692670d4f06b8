// The mask test and the masked entry: literals shown and passed, digits and
// typed characters at their positions, the cursor keys of both keyboards,
// Backspace over literals and Enter only once every position is filled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/bios_keys.h"

namespace {

using kit_test::esc;
using kit_test::KitRig;
using support::extended_key;

// Fourteen characters, with digits at positions 2 to 4, 7 to 9 and 11 to 14, counting from 1. The
// cursor distances expected below follow from these.
const std::string telephone = "(999) 999-9999";
// What the entry shows first: a blank at every digit, then the cursor back.
const std::string telephone_shown = "(   )    -    " + esc + "[14D";

// A distance of 0 still gives a full sequence, which the empty mask below relies on.
std::string left(int n) { return esc + "[" + std::to_string(n) + "D"; }
std::string right(int n) { return esc + "[" + std::to_string(n) + "C"; }
// Steps back, blanks the character and steps back again, leaving the cursor on the cleared
// position.
const std::string erase = "\b \b";

// ------------------------------------------------------------ the mask test

TEST(IsMaskPosition, GivenMasksWhenAskingAboutPositionsThenDigitsTypedCharactersAndThePastEndAreInput) {
  // Positions past the end count as input, even for an empty mask, while 0 and negative ones do
  // not. Lower-case x marks a typed character, but capital X is a literal.
  const struct {
    std::string mask;
    int16_t pos;
    int16_t expected;
  } cases[] = {
      {"99-", 1, 1}, {"99-", 2, 1}, {"99-", 3, 0}, {"99-", 4, 1}, {"99-", 40, 1},
      {"9x", 2, 1},  {"9X", 2, 0},  {"(99)", 1, 0}, {"", 1, 1},    {"99", 0, 0},
      {"99", -3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask + " at " + std::to_string(c.pos));
    EXPECT_EQ(hatchtpl::is_mask_position(c.mask, c.pos), c.expected);
  }
}

// ------------------------------------------------------------ the telephone mask

// An ANSI call with the caller's cursor on row 5, column 10.
void start_at_row_5_column_10(KitRig& rig) {
  rig.start("1", "1");
  rig.kit.move_cursor(5, 10);
  // Drops the bytes sent by the start and the cursor move, so that line.sent begins with the entry
  // itself.
  rig.forget_output();
}

TEST(MaskedInput, GivenTheTelephoneMaskWhenTheCallerTypesKeysThenTheEntryAndItsBytesFollowTheRules) {
  // Literals are sent again when the entry passes them going forward, while going back sends only
  // cursor steps. In the Home case, 14 steps back reach position 1, the "(" is passed, and End
  // moves 12 from position 2 to 14. In the case with Left over literals, the cursor stands at 8
  // after "5551"; the first Left goes to 7 and the second takes three steps to 4, where 0 replaces
  // the 5.
  const struct {
    const char* what;
    std::string typed;  // from the caller's line
    std::string result;
    std::string after_shown;  // what goes out after the entry is shown
  } cases[] = {
      {"ten digits pass the literals as they come", "5551234567\r", "(555) 123-4567", "(555) 123-4567"},
      {"a letter and an early Enter do nothing", "555a12345\r67\r", "(555) 123-4567", "(555) 123-4567"},
      {"Backspace after the hyphen steps over it and clears the digit before", "555123\b94567\r",
       "(555) 129-4567", "(555) 123-" + left(1) + erase + "9-4567"},
      {"Home passes the leading literal, End goes to the last position",
       "5551234567" + esc + "[H" + esc + "[K0\r", "(555) 123-4560",
       "(555) 123-4567" + left(14) + "(" + right(12) + "0"},
      {"Right stops at the last position, Left steps back one input position",
       "55512345" + esc + "[C" + esc + "[C7" + esc + "[D" + esc + "[D6\r", "(555) 123-4567",
       "(555) 123-45" + right(1) + "7" + left(1) + left(1) + "6"},
      {"Left passes literals to the input position before them", "5551" + esc + "[D" + esc + "[D0123" + "4567\r",
       "(550) 123-4567", "(555) 1" + left(1) + left(1) + left(1) + left(1) + "0) 123-4567"},
      {"past the end digits do nothing and Backspace clears the last position", "55512345678\b\r9\r",
       "(555) 123-4569", "(555) 123-4567" + erase + "9"},
      {"Up, Down and an unknown sequence do nothing", "555" + esc + "[A" + esc + "[B" + esc + "[Z1234567\r",
       "(555) 123-4567", "(555) 123-4567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    start_at_row_5_column_10(rig);
    rig.line.queue_input(c.typed);
    // Old contents, which the entry must replace rather than extend.
    std::string result = "left over";
    rig.kit.masked_input(telephone, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(rig.line.sent, telephone_shown + c.after_shown);
    EXPECT_EQ(rig.machine.row_text(5).substr(9, 14), c.result);
    // Keys that do nothing must still be taken from the line, or they would reach whatever reads
    // it next.
    EXPECT_EQ(rig.line.waiting(), "");
  }
}

TEST(MaskedInput, GivenTheFilledEntryWhenAcceptedThenTheCursorStaysJustPastItAndNoLineEndFollows) {
  KitRig rig;
  start_at_row_5_column_10(rig);
  rig.kit.set_text_colour(14, 1);
  rig.forget_output();
  rig.line.queue_input("5551234567\r");
  std::string result;
  rig.kit.masked_input(telephone, result);
  EXPECT_EQ(rig.local().cursor_row, 5);
  // Column 10 plus the 14 characters of the mask.
  EXPECT_EQ(rig.local().cursor_col, 24);
  EXPECT_EQ(rig.line.sent.find('\n'), std::string::npos);
  // Drawn in the colour in force, and no colour sent.
  EXPECT_EQ(rig.line.sent.find(esc + "[1m"), std::string::npos);
  // Colour 14 on background 1 is 0x1E, with the background in the high four bits.
  for (int col = 10; col <= 23; ++col) EXPECT_EQ(rig.machine.attribute_at(5, col), 0x1E) << col;
}

TEST(MaskedInput, GivenLocalCursorKeysWhenEditingTheEntryThenTheyActAsTheCallersDo) {
  KitRig rig;
  start_at_row_5_column_10(rig);
  rig.machine.type("5551234567");
  rig.machine.press(extended_key(pc::scan::home));
  rig.machine.press(extended_key(pc::scan::right));
  rig.machine.press(extended_key(pc::scan::del));
  rig.machine.press(extended_key(pc::scan::up));
  rig.machine.press(extended_key(pc::scan::f1));
  rig.machine.type("8");
  rig.machine.press(extended_key(pc::scan::end));
  rig.machine.press(extended_key(pc::scan::left));
  rig.machine.type("0\r");
  std::string result;
  rig.kit.masked_input(telephone, result);
  EXPECT_EQ(result, "(585) 123-4507");
  // Home stops at position 2 after the literal, and Right moves to 3. Del, Up and F1 send nothing
  // and change nothing, so 8 replaces the middle digit of "555" and leaves the cursor at 4. End
  // moves 10 to position 14, Left goes back to 13, and 0 replaces the 6.
  EXPECT_EQ(rig.line.sent, telephone_shown + "(555) 123-4567" + left(14) + "(" + right(1) + "8" + right(10) +
                               left(1) + "0");
  EXPECT_EQ(rig.machine.row_text(5).substr(9, 14), result);
}

// ------------------------------------------------------------ other masks

TEST(MaskedInput, GivenATypedCharacterPositionThenPrintableCharactersFillItAndControlsDoNot) {
  const struct {
    const char* what;
    std::string typed;
    bool fills;
  } cases[] = {
      {"a letter", "q", true},
      {"a capital", "Q", true},
      {"a digit", "7", true},
      {"punctuation", "!", true},
      {"a tilde", "~", true},
      {"a high character", "\xE9", true},
      {"a box character", "\xC4", true},
      {"character 255", "\xFF", true},
      {"a control character", "\x01", false},
      {"byte 0", std::string(1, '\0'), false},
      {"character 127", "\x7F", false},
      {"a tab", "\t", false},
      {"a lone Esc", esc, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    start_at_row_5_column_10(rig);
    // "k" then fills the "x" position when the key was refused and is itself
    // refused by the "9" position when it was not.
    rig.line.queue_input(c.typed);
    rig.line.queue_input("k5\r", 50);
    std::string result;
    rig.kit.masked_input("<x9>", result);
    // A refused key leaves no trace, so the same expected text serves for the result and for the
    // bytes sent.
    const std::string entered = c.fills ? c.typed : "k";
    EXPECT_EQ(result, "<" + entered + "5>");
    EXPECT_EQ(rig.line.sent, "<  >" + left(4) + "<" + entered + "5>");
  }
}

// A blank is what an unfilled position holds, so the first Enter is refused although something was
// typed there. The two Backspaces then clear the 5 and the blank, and "k5" fills both positions.
TEST(MaskedInput, GivenABlankTypedAtATypedCharacterPositionThenItIsShownButCountsAsUnfilled) {
  KitRig rig;
  start_at_row_5_column_10(rig);
  rig.line.queue_input(" 5\r\b\bk5\r");
  std::string result;
  rig.kit.masked_input("x9", result);
  EXPECT_EQ(result, "k5");
  EXPECT_EQ(rig.line.sent, "  " + left(2) + " 5" + erase + erase + "k5");
}

TEST(MaskedInput, GivenMasksWithoutInputPositionsThenTheFirstEnterAcceptsThem) {
  const struct {
    std::string mask;
    std::string sent;
  } cases[] = {{"", left(0)}, {"N/A", "N/A" + left(3) + "N/A"}};
  // The typed 7 finds no position to fill and is dropped. For "N/A" the text is sent twice: once
  // when the entry is shown and once as its literals are passed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    KitRig rig;
    start_at_row_5_column_10(rig);
    rig.line.queue_input("7\r");
    std::string result = "left over";
    rig.kit.masked_input(c.mask, result);
    EXPECT_EQ(result, c.mask);
    EXPECT_EQ(rig.line.sent, c.sent);
  }
}

TEST(MaskedInput, GivenAnyEmulationWhenTheEntryIsShownThenTheCursorSequencesGoOutAndNoColourOrPosition) {
  for (const std::string graphics : {"0", "1", "2"}) {
    SCOPED_TRACE("graphics " + graphics);
    KitRig rig;
    rig.start("1", graphics);
    rig.line.queue_input("12" + esc + "[H" + esc + "[K3\r");
    std::string result;
    rig.kit.masked_input("9-99", result);
    EXPECT_EQ(result, "1-23");
    // The bytes are the same for each graphics setting. Position 1 takes a digit, so Home passes
    // no literal, and End moves the full three columns to position 4.
    EXPECT_EQ(rig.line.sent, " -  " + left(4) + "1-2" + left(3) + right(3) + "3");
  }
}

TEST(MaskedInput, GivenTheSameTextAsMaskAndResultThenTheMaskIsReadBeforeTheResultIsBuilt) {
  KitRig rig;
  start_at_row_5_column_10(rig);
  rig.line.queue_input("42\r");
  std::string date = "99/";
  // Both parameters refer to the same string. If the result were cleared before the mask was read,
  // the mask would be empty and the first Enter would accept an empty text instead of "42/".
  rig.kit.masked_input(date, date);
  EXPECT_EQ(date, "42/");
}

}  // namespace
