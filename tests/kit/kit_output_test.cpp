// The caller's output in its three forms: what goes down the line, what the
// local screen shows, and the colour the emulator is left holding.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/program_end.h"

namespace {

using kit_test::crlf;
using kit_test::esc;
using kit_test::KitRig;

// The kit takes its emulation as text, so these numbers pass through graphics_text before a start.
constexpr int16_t ascii = 0;
constexpr int16_t ansi = 1;
constexpr int16_t avatar = 2;

// A started kit on the scripted machine, one per test.
class KitOutput : public kit_test::KitFixture {};

std::string graphics_text(int16_t emulation) { return std::to_string(emulation); }

std::unique_ptr<KitRig> started(int16_t emulation) {
  auto rig = std::make_unique<KitRig>();
  rig->start("1", graphics_text(emulation));
  return rig;
}

// Appends code by code, so a 0 or a code above 0x7F can stand anywhere; a literal turned into a
// std::string would end at its first zero byte.
std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

std::string times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ------------------------------------------------------------ sending

TEST_F(KitOutput, GivenAnAnsiCallWhenWritingTextThenTheCallerAndTheLocalScreenGetIt) {
  start("1", "1");
  kit.write_text("Hello");
  kit.write_line(" there");
  // write_line puts the line end in the same send as its text, so the record holds two entries and
  // not three.
  EXPECT_EQ(line.sends, (std::vector<std::string> {"Hello", " there" + crlf}));
  EXPECT_EQ(machine.row_text(1).substr(0, 12), "Hello there ");
  EXPECT_EQ(local().cursor_row, 2);
  EXPECT_EQ(local().cursor_col, 1);
}

TEST_F(KitOutput, GivenNoTimeLeftWhenWritingEvenAnEmptyTextThenTheStatusCheckEndsTheCall) {
  start("1", "1");
  // With no time allowed, the next status check ends the call by throwing ProgramEnd. Other tests
  // here use the same setting to find out whether a routine runs the check at all.
  state().seconds_allowed = 0;
  EXPECT_THROW(kit.write_text(""), pc::ProgramEnd);
  EXPECT_NE(line.sent.find("Time Limit Exceeded"), std::string::npos);
}

TEST_F(KitOutput, GivenNoTimeLeftWhenSendingAndShowingThenNoStatusCheckRuns) {
  start("1", "1");
  state().seconds_allowed = 0;
  // send_and_show skips the check that write_text runs, so text can still reach both sides after
  // the time is gone.
  EXPECT_NO_THROW(kit.send_and_show("quiet"));
  EXPECT_EQ(line.sent, "quiet");
  EXPECT_EQ(machine.row_text(1).substr(0, 5), "quiet");
}

TEST_F(KitOutput, GivenAStartedKitWhenSendingToTheCallerOnlyThenTheLocalScreenStaysAsItWas) {
  start("1", "1");
  const std::string before = machine.row_text(1);
  kit.send_to_caller("secret");
  EXPECT_EQ(line.sent, "secret");
  EXPECT_EQ(machine.row_text(1), before);
  EXPECT_EQ(local().cursor_col, 1);
}

TEST_F(KitOutput, GivenTheAttentionFlagWhenRingingThenTheBellGoesOnlyWhileTheFlagIsSet) {
  start("1", "1");
  kit.send_attention();
  EXPECT_EQ(line.sent, "\a");
  kit.set_attention_text(0);
  kit.send_attention();
  EXPECT_EQ(line.sent, "\a");
  // A negative value counts as set, so the flag is tested against 0 and not compared with 1.
  kit.set_attention_text(-4);
  kit.send_attention();
  EXPECT_EQ(line.sent, "\a\a");
  EXPECT_EQ(machine.row_text(1), std::string(80, ' '));
}

TEST_F(KitOutput, GivenCountsOfZeroOrLessWhenRepeatingThenNothingGoesOutAndNoStatusCheckRuns) {
  start("1", "1");
  // A status check would now throw, so the calls below prove that a count of zero or less returns
  // before the check, not merely that it sends nothing.
  state().seconds_allowed = 0;
  EXPECT_NO_THROW(kit.send_new_lines(0));
  EXPECT_NO_THROW(kit.send_backspaces(-1));
  EXPECT_TRUE(line.sends.empty());
}

// ------------------------------------------------------------ forms by emulation

struct FormCase {
  const char* what;
  std::function<void(hatchtpl::Kit&)> act;
  std::string ascii_bytes, ansi_bytes, avatar_bytes;
};

// The ASCII move from row 1, column 1 to row 7, column 12 takes 6 line ends and 12 blanks, one
// more than the distance of 11, so the cursor ends in column 13. Colour 14 on 1 is bright plus 6:
// ANSI sends bright, 33 and 44, while Avatar packs it into one byte, 1 * 16 + 14 = 0x1E. Left and
// right moves use the ANSI form in all three emulations.
TEST(KitOutputForms, GivenEachEmulationWhenAnOutputRoutineRunsThenItSendsThatEmulationsBytes) {
  const std::vector<FormCase> cases = {
      {"clear_display", [](hatchtpl::Kit& k) { k.clear_display(); }, "\f", esc + "[0m" + esc + "[2J", "\f"},
      {"reset_colour", [](hatchtpl::Kit& k) { k.reset_colour(); }, "", esc + "[0m", esc + "[0m"},
      {"move_cursor", [](hatchtpl::Kit& k) { k.move_cursor(7, 12); }, times(6, crlf) + std::string(12, ' '),
       esc + "[7;12H", bytes({22, 8, 7, 12})},
      {"cursor_left", [](hatchtpl::Kit& k) { k.cursor_left(0); }, esc + "[0D", esc + "[0D", esc + "[0D"},
      {"cursor_right", [](hatchtpl::Kit& k) { k.cursor_right(12); }, esc + "[12C", esc + "[12C", esc + "[12C"},
      {"send_backspaces", [](hatchtpl::Kit& k) { k.send_backspaces(2); }, "\b \b\b \b", "\b \b\b \b",
       "\b \b\b \b"},
      {"send_new_lines", [](hatchtpl::Kit& k) { k.send_new_lines(3); }, times(3, crlf), times(3, crlf),
       times(3, crlf)},
      {"write_line", [](hatchtpl::Kit& k) { k.write_line("\x1b[1mx"); }, "\x1b[1mx" + crlf, "\x1b[1mx" + crlf,
       "\x1b[1mx" + crlf},
      {"set_text_colour", [](hatchtpl::Kit& k) { k.set_text_colour(14, 1); }, "",
       esc + "[1m" + esc + "[33m" + esc + "[44m", bytes({22, 1, 0x1E})},
  };
  for (const auto& c : cases) {
    for (int16_t emulation : {ascii, ansi, avatar}) {
      SCOPED_TRACE(std::string(c.what) + " in emulation " + graphics_text(emulation));
      auto rig = started(emulation);
      // A start that clears with a form feed leaves colour 3, and set_text_colour sends only
      // differences in ANSI, so the colour has to be the same known value for each emulation.
      rig->local().current_attribute = 7;
      c.act(rig->kit);
      const std::string& expected =
          emulation == ascii ? c.ascii_bytes : emulation == ansi ? c.ansi_bytes : c.avatar_bytes;
      EXPECT_EQ(rig->line.sent, expected);
    }
  }
}

TEST(KitOutputForms, GivenEmulationValuesBeyondTheThreeWhenSendingThenBelowOneIsAsciiAndAboveOneAvatar) {
  const struct {
    const char* graphics;
    // An empty expectation marks the ASCII form, 2 line ends and 4 blanks for row 3, column 4. The
    // empty graphics text counts as 0, while "&H100" is read as hexadecimal, 256, and so lies
    // above 1.
    std::string expected;
  } cases[] = {{"-1", ""}, {"", ""}, {"7", bytes({22, 8, 3, 4})}, {"&H100", bytes({22, 8, 3, 4})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graphics);
    KitRig rig;
    rig.start("1", c.graphics);
    rig.kit.move_cursor(3, 4);
    if (c.expected.empty())
      EXPECT_EQ(rig.line.sent, times(2, crlf) + std::string(4, ' '));
    else
      EXPECT_EQ(rig.line.sent, c.expected);
  }
}

TEST_F(KitOutput, GivenAnAsciiCallWhenTheEmulationIsSetToAnsiThenLaterOutputTakesTheAnsiForms) {
  start("1", "0");
  EXPECT_EQ(kit.current_emulation(), 0);
  // The emulation is looked up when output is sent and not fixed at the start, so the very next
  // clear takes the new form.
  kit.set_emulation(1);
  EXPECT_EQ(kit.current_emulation(), 1);
  kit.clear_display();
  EXPECT_EQ(line.sent, esc + "[0m" + esc + "[2J");
}

// ------------------------------------------------------------ clearing

TEST(KitOutputClear, GivenAClearedDisplayWhenAskingForGreyOnBlackThenOnlyAvatarNeedsToSendIt) {
  // An ANSI clear resets the colour first, so the emulator holds 7 and a request for 7 on 0 has
  // nothing to send. The form feed leaves it holding 3, so Avatar must send attribute 7, while an
  // ASCII call sends no colour.
  const struct {
    int16_t emulation;
    int16_t attribute;
    std::string colour_bytes;
  } cases[] = {{ansi, 7, ""}, {avatar, 3, bytes({22, 1, 7})}, {ascii, 3, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emulation);
    auto rig = started(c.emulation);
    rig->kit.write_text("old text");
    rig->kit.clear_display();
    EXPECT_EQ(rig->local().current_attribute, c.attribute);
    EXPECT_EQ(rig->machine.row_text(1), std::string(80, ' '));
    rig->forget_output();
    rig->kit.set_text_colour(7, 0);
    EXPECT_EQ(rig->line.sent, c.colour_bytes);
  }
}

TEST_F(KitOutput, GivenAClearedDisplayThenTheStatusAreaIsDrawnAgain) {
  start("1", "1");
  for (int col = 1; col <= 80; ++col) {
    // Row 24 starts at 23 * 160 = 3680 and a cell takes two bytes, character then attribute, so
    // column 80 lies at 3838. Only the characters are overwritten.
    const auto offset = static_cast<uint16_t>(23 * 160 + (col - 1) * 2);
    machine.memory()[pc::linear(pc::colour_text_segment, offset)] = 'x';
  }
  // Makes sure the marks really lie on the status row; otherwise the check after the clear could
  // pass on the banner drawn at the start.
  ASSERT_EQ(machine.row_text(24), std::string(80, 'x'));
  kit.clear_display();
  EXPECT_EQ(machine.row_text(24).substr(0, 16), " Hatchwerk v2.50");
}

// ------------------------------------------------------------ colour

TEST(KitOutputColour, GivenTheCurrentColourWhenSettingANewOneThenOnlyWhatChangesIsSent) {
  // Going from bright to normal needs a full reset, which also loses the background: from 15 on 4
  // to 2 on 4 the kit sends the reset, 32 and then 41 again. From 15 to 7 on 0 the 37 still
  // follows the reset, but black needs no code. Between two bright colours, as from 14 to 9, only
  // 34 goes out. Avatar sends the whole attribute, 1 * 16 + 11 = 27, or nothing if it is already
  // held.
  const struct {
    int16_t emulation;
    int16_t current;
    int16_t fg, bg;
    std::string expected;
    int16_t after;
  } cases[] = {
      {ansi, 15, 7, 0, esc + "[0m" + esc + "[37m", 7},
      {ansi, 1 * 16 + 7, 14, 1, esc + "[1m" + esc + "[33m", 1 * 16 + 14},
      {ansi, 3, 3, 4, esc + "[41m", 4 * 16 + 3},
      {ansi, 7, 7, 0, "", 7},
      {ansi, 14, 9, 0, esc + "[34m", 9},
      {ansi, 4 * 16 + 15, 2, 4, esc + "[0m" + esc + "[32m" + esc + "[41m", 4 * 16 + 2},
      {ansi, 7, 6, 5, esc + "[33m" + esc + "[45m", 5 * 16 + 6},
      {avatar, 27, 11, 1, "", 27},
      {avatar, 7, 11, 1, bytes({22, 1, 27}), 27},
      {avatar, 7, 15, 15, bytes({22, 1, 0xFF}), 0xFF},
      {ascii, 7, 14, 1, "", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "emulation " << c.emulation << " current " << c.current << " to " << c.fg
                                    << " on " << c.bg);
    auto rig = started(c.emulation);
    rig->local().current_attribute = c.current;
    rig->kit.set_text_colour(c.fg, c.bg);
    EXPECT_EQ(rig->line.sent, c.expected);
    EXPECT_EQ(rig->local().current_attribute, c.after);
  }
}

TEST_F(KitOutput, GivenColourSentToTheCallerOnlyWhenSettingItAgainThenTheEmulatorsColourCounts) {
  start("1", "1");
  // These bytes bypass the local emulator, so it still holds colour 7. The kit compares with that
  // and not with what the caller has seen, so red goes out a second time.
  kit.send_to_caller(esc + "[31m");
  kit.set_text_colour(4, 0);
  EXPECT_EQ(line.sent, esc + "[31m" + esc + "[31m");
}

// ------------------------------------------------------------ the cursor

TEST_F(KitOutput, GivenAnAsciiCallAtTheTopLeftWhenMovingDownThenLineEndsAndOneBlankGoOutOnce) {
  start("1", "0");
  // Ten line ends lead from row 1 to row 11. The number of blanks is target column minus current
  // column plus one, here 1 - 1 + 1 = 1, so the cursor stops at column 2. That is past the target,
  // which is why the same move sends nothing the second time.
  kit.move_cursor(11, 1);
  EXPECT_EQ(line.sent, times(10, crlf) + " ");
  EXPECT_EQ(local().cursor_row, 11);
  EXPECT_EQ(local().cursor_col, 2);
  forget_output();
  kit.move_cursor(11, 1);
  EXPECT_EQ(line.sent, "");
}

TEST_F(KitOutput, GivenAnAsciiCursorBelowTheTargetRowWhenMovingThenOnlyBlanksToTheRightGoOut) {
  start("1", "0");
  kit.write_text(times(4, crlf) + "x");
  ASSERT_EQ(local().cursor_row, 5);
  ASSERT_EQ(local().cursor_col, 2);
  forget_output();
  // The ASCII form does not move up, so the row stays 5. From column 2 to column 5 the count is 5
  // - 2 + 1 = 4 blanks, and the cursor ends at column 6.
  kit.move_cursor(3, 5);
  EXPECT_EQ(line.sent, "    ");
  EXPECT_EQ(local().cursor_col, 6);
}

TEST_F(KitOutput, GivenAnAsciiCursorWhereItShouldGoWhenMovingThenOneBlankIsSent) {
  start("1", "0");
  kit.write_text("abc");
  forget_output();
  kit.move_cursor(1, 4);
  EXPECT_EQ(line.sent, " ");
}

TEST_F(KitOutput, GivenAnAnsiCallWhenMovingTheCursorThenTheLocalCursorFollows) {
  start("1", "1");
  kit.move_cursor(9, 33);
  kit.write_text("*");
  EXPECT_EQ(machine.char_at(9, 33), '*');
}

// ------------------------------------------------------------ centring

TEST(KitOutputCentre, GivenTextsOfManyLengthsWhenCentringThenEachEmulationGetsASafePrefix) {
  // The expected values follow c = (80 - length) / 2, rounded down. For length 25, c is 27: ASCII
  // returns the carriage and sends 27 blanks, ANSI moves right by 26, and Avatar goes to column
  // 27. From length 79 on, c falls below 1, so ASCII keeps only the carriage return, ANSI adds
  // nothing and Avatar stays at column 1.
  const struct {
    int length;
    std::string ascii_prefix, ansi_prefix;
    int avatar_column;
  } cases[] = {
      {0, "\r" + std::string(40, ' '), esc + "[39C", 40},
      {25, "\r" + std::string(27, ' '), esc + "[26C", 27},
      {76, "\r" + std::string(2, ' '), esc + "[1C", 2},
      {77, "\r" + std::string(1, ' '), esc + "[0C", 1},  // c = 1: a count of 0 still goes out
      {78, "\r" + std::string(1, ' '), esc + "[0C", 1},
      {79, "\r", "", 1},
      {81, "\r", "", 1},
      {82, "\r", "", 1},
      {200, "\r", "", 1},
  };
  for (const auto& c : cases) {
    const std::string text(static_cast<size_t>(c.length), 'm');
    for (int16_t emulation : {ascii, ansi, avatar}) {
      SCOPED_TRACE(testing::Message() << "length " << c.length << " emulation " << emulation);
      auto rig = started(emulation);
      // Moves the cursor to row 2, which is where the row byte in the Avatar prefix comes from.
      rig->kit.write_line("first");
      const std::string got = rig->kit.centred_text(text);
      EXPECT_EQ(rig->line.sent, "first" + crlf);  // centring itself sends nothing
      const std::string prefix = emulation == ascii  ? c.ascii_prefix
                                 : emulation == ansi ? c.ansi_prefix
                                                     : bytes({22, 8, 2, c.avatar_column});
      EXPECT_EQ(got, prefix + text);
    }
  }
}

TEST(KitOutputCentre, GivenACentredTitleAfterMovingToColumnOneThenItStandsInTheMiddleOfTheRow) {
  const std::string title = "Ostrevane's First Official Door Release";  // 39 characters: c = 20
  const struct {
    int16_t emulation;
    int column;
  } cases[] = {{ascii, 21}, {ansi, 20}, {avatar, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emulation);
    auto rig = started(c.emulation);
    // The ANSI prefix only moves right, so it needs the cursor in column 1 first. An ASCII move
    // leaves it in column 2, but that prefix begins with a carriage return; its 20 blanks then put
    // the title at column 21, one further than the others.
    rig->kit.move_cursor(11, 1);
    rig->kit.write_text(rig->kit.centred_text(title));
    EXPECT_EQ(rig->machine.row_text(11).substr(static_cast<size_t>(c.column - 1), title.size()), title);
  }
}

// ------------------------------------------------------------ boxes

const char h_single = static_cast<char>(0xC4);

TEST_F(KitOutput, GivenAnAnsiCallWhenDrawingASingleBoxAtTheCornerThenNoCursorForwardIsSent) {
  start("1", "1");
  // The arguments are left, top, right, bottom, style and shadow. Columns 1 to 10 leave eight
  // horizontal characters between the corners, and rows 1 to 5 leave three inner rows.
  kit.draw_box(1, 1, 10, 5, 0, 0);
  // The line end after each row brings the cursor back to column 1, so a box whose left edge is
  // there needs no move before an inner row. The bottom line gets an absolute move of its own.
  const std::string inner = "\xB3" + std::string(8, ' ') + "\xB3" + crlf;
  EXPECT_EQ(line.sent, esc + "[1;1H" + "\xDA" + std::string(8, h_single) + "\xBF" + crlf + times(3, inner) +
                           esc + "[5;1H" + "\xC0" + std::string(8, h_single) + "\xD9" + crlf);
  EXPECT_EQ(machine.row_text(1).substr(0, 11), "\xDA" + std::string(8, h_single) + "\xBF ");
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(machine.row_text(r).substr(0, 11), "\xB3" + std::string(8, ' ') + "\xB3 ");
  EXPECT_EQ(machine.row_text(5).substr(0, 11), "\xC0" + std::string(8, h_single) + "\xD9 ");
}

TEST_F(KitOutput, GivenABoxAwayFromColumnOneWhenDrawingThenInnerRowsMoveRightFirst) {
  start("1", "1");
  // With the left edge at 5, the inner row moves right by 5 - 1 = 4 from the column 1 the line end
  // left.
  kit.draw_box(5, 3, 12, 5, 4, 0);
  EXPECT_EQ(line.sent, esc + "[3;5H" + "\xC9" + std::string(6, '\xCD') + "\xBB" + crlf + esc + "[4C" + "\xBA" +
                           std::string(6, ' ') + "\xBA" + crlf + esc + "[5;5H" + "\xC8" + std::string(6, '\xCD') +
                           "\xBC" + crlf);
  EXPECT_EQ(machine.row_text(4).substr(3, 10), " \xBA      \xBA ");
}

TEST_F(KitOutput, GivenABoxOfTwoRowsWhenDrawingThenTheBottomLineFollowsTheTopLine) {
  start("1", "1");
  kit.draw_box(1, 6, 4, 7, 3, 0);
  EXPECT_EQ(line.sent, esc + "[6;1H" + "\xD6\xC4\xC4\xB7" + crlf + esc + "[7;1H" + "\xD3\xC4\xC4\xBD" + crlf);
}

TEST(KitOutputBox, GivenEachStyleWhenDrawingThenItsSixCharactersFrameTheBox) {
  const struct {
    int16_t style;
    const char* six;  // top-left, horizontal, top-right, bottom-right, bottom-left, vertical
  } cases[] = {{2, "\xD5\xCD\xB8\xBE\xD4\xB3"}, {3, "\xD6\xC4\xB7\xBD\xD3\xBA"}, {4, "\xC9\xCD\xBB\xBC\xC8\xBA"},
               {0, "\xDA\xC4\xBF\xD9\xC0\xB3"}, {1, "\xDA\xC4\xBF\xD9\xC0\xB3"}, {-9, "\xDA\xC4\xBF\xD9\xC0\xB3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    auto rig = started(ansi);
    // A box of three by three shows each of the six characters at least once. Styles 0, 1 and -9
    // fall back to the single frame.
    rig->kit.draw_box(2, 2, 4, 4, c.style, 0);
    const std::string s = c.six;
    EXPECT_EQ(rig->machine.row_text(2).substr(1, 3), (std::string {s[0], s[1], s[2]}));
    EXPECT_EQ(rig->machine.row_text(3).substr(1, 3), (std::string {s[5], ' ', s[5]}));
    EXPECT_EQ(rig->machine.row_text(4).substr(1, 3), (std::string {s[4], s[1], s[3]}));
  }
}

TEST_F(KitOutput, GivenAShadowWhenDrawingInAnsiThenDarkGreyBlocksLieRightAndBelowAndTheColourReturns) {
  start("1", "1");
  // The shadow takes columns 5 and 6 from the second row to the bottom, then a row below that
  // starts two columns in, at 3, and is as wide as the box. Dark grey is attribute 8, so it goes
  // out as bright and then black. The closing reset already leaves 7, the colour from before, so
  // nothing more is sent.
  kit.draw_box(1, 1, 4, 3, 2, 1);
  const std::string frame = esc + "[1;1H" + "\xD5\xCD\xCD\xB8" + crlf + "\xB3  \xB3" + crlf + esc + "[3;1H" +
                            "\xD4\xCD\xCD\xBE" + crlf;
  const std::string shadow = esc + "[1m" + esc + "[30m" + esc + "[2;5H" + "\xDB\xDB" + esc + "[3;5H" + "\xDB\xDB" +
                             esc + "[4;3H" + "\xDB\xDB\xDB\xDB" + crlf + esc + "[0m";
  EXPECT_EQ(line.sent, frame + shadow);
  for (int col : {5, 6}) {
    EXPECT_EQ(static_cast<uint8_t>(machine.char_at(2, col)), 0xDB);
    EXPECT_EQ(machine.attribute_at(3, col), 8);
  }
  for (int col = 3; col <= 6; ++col) EXPECT_EQ(machine.attribute_at(4, col), 8);
  EXPECT_EQ(machine.char_at(4, 2), ' ');
  EXPECT_EQ(local().current_attribute, 7);
}

TEST_F(KitOutput, GivenAnAvatarCallWhenDrawingWithAShadowThenAvatarMovesAndTheFormFeedColourReturn) {
  start("1", "2");
  // The form feed of the start left colour 3. The reset after the shadow leaves 7 instead, so the
  // old colour has to be sent again as the last bytes.
  ASSERT_EQ(local().current_attribute, 3);
  kit.draw_box(3, 1, 6, 3, 0, 1);
  // Inner rows use the ANSI move to the right even here; the absolute moves and the shadow's
  // colour take the Avatar forms.
  const std::string frame = bytes({22, 8, 1, 3}) + "\xDA\xC4\xC4\xBF" + crlf + esc + "[2C" + "\xB3  \xB3" + crlf +
                            bytes({22, 8, 3, 3}) + "\xC0\xC4\xC4\xD9" + crlf;
  const std::string shadow = bytes({22, 1, 8}) + bytes({22, 8, 2, 7}) + "\xDB\xDB" + bytes({22, 8, 3, 7}) +
                             "\xDB\xDB" + bytes({22, 8, 4, 5}) + "\xDB\xDB\xDB\xDB" + crlf + esc + "[0m";
  EXPECT_EQ(line.sent, frame + shadow + bytes({22, 1, 3}));
  EXPECT_EQ(machine.attribute_at(4, 5), 8);
  EXPECT_EQ(local().current_attribute, 3);
}

TEST_F(KitOutput, GivenAnAsciiCallWhenDrawingABoxThenNothingHappens) {
  start("1", "0");
  // The box is dropped as a whole, local screen included, and not drawn in a plainer form.
  kit.draw_box(1, 1, 10, 5, 4, 1);
  EXPECT_TRUE(line.sends.empty());
  EXPECT_EQ(machine.row_text(1), std::string(80, ' '));
}

}  // namespace
