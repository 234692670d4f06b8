// Keys from the local keyboard and the caller's line, merged with the local
// keyboard first; the input field; the purges; the timed waits and the
// RIPscrip test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/bios_keys.h"
#include "pc/program_end.h"

namespace {

using kit_test::crlf;
using kit_test::esc;
using kit_test::KitRig;
using support::alt_key;
using support::extended_key;
using support::typed_key;

// A started ANSI call on port 1 (the UART, no FOSSIL driver answers).
class KeyInput : public kit_test::KitFixture {
 protected:
  // Runs before each test; the start also empties the line's record and the interrupt log, so
  // exact comparisons see only what the test itself caused.
  void SetUp() override { start("1", "1"); }
  // Unsigned subtraction, so the distance stays right even if the tick counter wraps between the
  // two readings.
  uint32_t elapsed_since(uint32_t start_tick) const { return machine.now() - start_tick; }
};

// The form in which a key without a character comes back: byte 0, then the scan code. The brace
// list keeps the zero, where a C string would end at it.
std::string key2(uint8_t scan) { return std::string {'\0', static_cast<char>(scan)}; }

// ------------------------------------------------------------ waiting and reading

TEST_F(KeyInput, GivenInputFromEitherSourceWhenAskingWhetherAnyWaitsThenItIsSeenButNotRead) {
  EXPECT_EQ(kit.input_waiting(), 0);
  line.queue_input("x");
  EXPECT_EQ(kit.input_waiting(), 1);
  EXPECT_EQ(line.waiting(), "x");
  // Takes the line's byte away so that the next answer of 1 can come only from the local keyboard.
  line.serial_discard_input();
  machine.type("k");
  EXPECT_EQ(kit.input_waiting(), 1);
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

TEST_F(KeyInput, GivenALocalKeyAndALineByteWhenReadingNowThenTheLocalKeyComesFirst) {
  // Queued first and still read last: both local keys are drained before the line gets its turn.
  line.queue_input("b");
  machine.type("a");
  machine.press(extended_key(pc::scan::f1));
  EXPECT_EQ(kit.read_key_now(), "a");
  EXPECT_EQ(kit.read_key_now(), key2(pc::scan::f1));
  EXPECT_EQ(kit.read_key_now(), "b");
  // The empty string means that no key waits.
  EXPECT_EQ(kit.read_key_now(), "");
}

TEST_F(KeyInput, GivenAnyByteFromTheLineWhenReadingThenItComesBackAsOneCharacter) {
  // The length is given because the literal starts with a zero byte. A received 0 comes back as
  // one character, which keeps it apart from both "no key" (empty) and a local extended key (two
  // characters).
  line.queue_input(std::string("\0\xFF", 2));
  EXPECT_EQ(kit.read_key_now(), std::string(1, '\0'));
  EXPECT_EQ(kit.wait_key(), "\xFF");
}

TEST_F(KeyInput, GivenNoTimeLeftWhenReadingAKeyNowThenTheStatusCheckEndsTheCall) {
  // The call was started with 60 minutes; taking them away makes a plain read end the program, so
  // code that reads keys must expect ProgramEnd from it.
  state().seconds_allowed = 0;
  EXPECT_THROW(kit.read_key_now(), pc::ProgramEnd);
}

TEST_F(KeyInput, GivenAKeyThatComesLaterWhenWaitingThenItIsReturnedOnceItArrives) {
  const uint32_t t0 = machine.now();
  // The key is set to arrive 40 ticks from now, so the wait has to let the clock run and keep
  // looking.
  machine.press(typed_key('x'), t0 + 40);
  EXPECT_EQ(kit.wait_key(), "x");
  EXPECT_GE(elapsed_since(t0), 40u);
}

TEST_F(KeyInput, GivenKeysTypedWithAltWhenWaitingForKeysThenTheyNeverComeBack) {
  machine.press(alt_key('q'));
  machine.type("z");
  machine.press(alt_key('w'));
  machine.press(alt_key('k'));
  machine.type("y");
  // The Alt keys before each letter are consumed on the way: q is skipped before z, then w and k
  // before y, and the queue ends empty.
  EXPECT_EQ(kit.wait_key(), "z");
  EXPECT_EQ(kit.wait_key(), "y");
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

TEST_F(KeyInput, GivenNoKeyEverWhenWaitingThenTheInactivityLimitEndsTheCall) {
  EXPECT_THROW(kit.wait_key(), pc::ProgramEnd);
  // The words after "timeout" matter: the earlier warning also says "User inactivity timeout" but
  // goes on with "in 30 seconds", so only the final message matches.
  EXPECT_NE(line.sent.find("User inactivity timeout, Hanging Up"), std::string::npos);
}

// ------------------------------------------------------------ translated keys

struct TranslatedCase {
  const char* what;
  // Called on a rig that has already started, so that keys can be timed from its current tick.
  std::function<void(KitRig&)> give;
  std::string expected;
  // What must still wait on the line afterwards; empty for sequences that are consumed whole.
  std::string left_on_line = "";
};

// A sequence may be put together from both sources, and its third part may come late: the rows
// with a delay of 20 ticks need the reader to wait after Esc [. A local letter H completes Home,
// but a local cursor key is two characters long, matches no entry and yields nothing.
TEST(ReadKeyTranslated, GivenKeysAndCallerSequencesWhenReadingTranslatedThenKnownKeysComeBackNamed) {
  // The bytes are captured by value because the stored function runs long after this helper has
  // returned.
  auto line_bytes = [](std::string b) { return [b](KitRig& r) { r.line.queue_input(b); }; };
  auto local_key = [](pc::BiosKey k) { return [k](KitRig& r) { r.machine.press(k); }; };
  const std::vector<TranslatedCase> cases = {
      {"caller Up", line_bytes(esc + "[A"), key2(pc::scan::up)},
      {"caller Down", line_bytes(esc + "[B"), key2(pc::scan::down)},
      {"caller Right", line_bytes(esc + "[C"), key2(pc::scan::right)},
      {"caller Left", line_bytes(esc + "[D"), key2(pc::scan::left)},
      {"caller Home", line_bytes(esc + "[H"), key2(pc::scan::home)},
      {"caller End", line_bytes(esc + "[K"), key2(pc::scan::end)},
      {"local Left", local_key(extended_key(pc::scan::left)), key2(pc::scan::left)},
      {"local Delete", local_key(extended_key(pc::scan::del)), key2(pc::scan::del)},
      {"local End", local_key(extended_key(pc::scan::end)), key2(pc::scan::end)},
      {"local F1", local_key(extended_key(pc::scan::f1)), ""},
      {"local Insert", local_key(extended_key(pc::scan::insert)), ""},
      {"local Page Up", local_key(extended_key(pc::scan::page_up)), ""},
      {"a letter", line_bytes("q"), "q"},
      {"a control character", line_bytes("\x01"), "\x01"},
      {"nothing", [](KitRig&) {}, ""},
      {"a lone Esc from the caller", line_bytes(esc), esc},
      {"a lone local Esc", local_key(typed_key('\x1b')), esc},
      {"Esc and a character other than [", line_bytes(esc + "OA"), "", "A"},
      {"Esc [ and a letter outside the table", line_bytes(esc + "[Z"), ""},
      {"a local Esc finished by the caller", [](KitRig& r) {
         r.machine.type("\x1b");
         r.line.queue_input("[D");
       },
       key2(pc::scan::left)},
      {"caller Esc [ finished by a local cursor key", [](KitRig& r) {
         r.line.queue_input(esc + "[");
         r.machine.press(extended_key(pc::scan::up), r.machine.now() + 20);
       },
       ""},
      {"caller Esc [ finished by a local letter", [](KitRig& r) {
         r.line.queue_input(esc + "[");
         r.machine.press(typed_key('H'), r.machine.now() + 20);
       },
       key2(pc::scan::home)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each row, so bytes left by one case, such as the "A" after Esc O, cannot reach
    // the next.
    KitRig rig;
    rig.start("1", "1");
    c.give(rig);
    EXPECT_EQ(rig.kit.read_key_translated(), c.expected);
    EXPECT_EQ(rig.line.waiting(), c.left_on_line);  // what was read of a sequence is used up
    EXPECT_EQ(rig.machine.keys_waiting(), 0u);
  }
}

// The unknown sequence costs exactly its three bytes; the x behind it must survive for the next
// read.
TEST_F(KeyInput, GivenAnUnknownSequenceFollowedByALetterWhenReadingTranslatedTwiceThenOnlyTheLetterComes) {
  line.queue_input(esc + "[Zx");
  EXPECT_EQ(kit.read_key_translated(), "");
  EXPECT_EQ(kit.read_key_translated(), "x");
}

// ------------------------------------------------------------ the input field

// The painted empty field: its blanks, then the cursor back to its start.
std::string field(int16_t width) {
  // A width of 3 gives three blanks and Esc [3D; a width of 0 gives no blanks but still Esc [0D.
  return std::string(static_cast<size_t>(width), ' ') + esc + "[" + std::to_string(width) + "D";
}

TEST_F(KeyInput, GivenAFieldWhenTypingAndPressingEnterThenEchoColoursAndLineEndAreExact) {
  // Old content that must not show up in the result: the field starts empty instead of offering it
  // for editing.
  std::string name = "left over";
  int16_t width = 3;
  line.queue_input("ab\r");
  kit.read_field("Name: ", name, 15, 1, width);
  EXPECT_EQ(name, "ab");
  EXPECT_EQ(width, 3);
  // In order: the prompt in the old colour, bright white on blue, the painted field, the echo,
  // then a reset with the earlier white and the line end. Enter itself is not echoed as a typed
  // character.
  EXPECT_EQ(line.sent, "Name: " + esc + "[1m" + esc + "[37m" + esc + "[44m" + field(3) + "ab" + esc + "[0m" + esc +
                           "[37m" + crlf);
  EXPECT_EQ(machine.row_text(1).substr(0, 10), "Name: ab  ");
  // The prompt fills columns 1 to 6 and "ab" columns 7 and 8, so column 9 is the third, unused
  // cell. Its attribute is 1 * 16 + 15 = 0x1F.
  EXPECT_EQ(machine.attribute_at(1, 9), 0x1F);  // the field's unused cell keeps its colour
  EXPECT_EQ(local().current_attribute, 7);
}

TEST_F(KeyInput, GivenAPromptThatChangesTheColourWhenTheFieldEndsThenTheColourBeforeThePromptReturns) {
  // Sets the colour that must come back. The prompt then switches to bright yellow by its own
  // escape sequence, so a field that saved the colour after printing the prompt would restore the
  // wrong one.
  kit.set_text_colour(2, 0);
  forget_output();
  std::string answer;
  int16_t width = 2;
  line.queue_input("\r");
  kit.read_field(esc + "[1;33mAnswer? ", answer, 7, 0, width);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(local().current_attribute, 2);
  EXPECT_EQ(line.sent, esc + "[1;33mAnswer? " + esc + "[0m" + esc + "[37m" + field(2) + esc + "[32m" + crlf);
}

TEST(ReadField, GivenTypedKeysWhenTheFieldRunsThenItKeepsWhatTheRulesAllow) {
  const struct {
    const char* what;
    // The sign carries the mode: a negative width asks for upper case, and its size is the number
    // of cells.
    int16_t width;
    std::string typed;  // from the line
    std::string result;
    // The width is passed by reference and comes back positive, so -3 turns into 3; a caller who
    // wants upper case again must set the sign again.
    int16_t width_after;
    // A dropped character sends nothing, and each erased one sends backspace, blank, backspace.
    // For "abcd" in three cells the d is silent and Backspace then removes the c, which gives
    // "abc" and one such triple.
    std::string echo;  // what goes out between the painted field and the colour at the end
  } cases[] = {
      {"upper-case mode", -3, "abc\r", "ABC", 3, "ABC"},
      {"upper-case mode leaves digits and high characters", -3, "1\xE9z\r", "1\xE9Z", 3, "1\xE9Z"},
      {"width 0 takes nothing", 0, "xy\r", "", 0, ""},
      {"a fourth character is dropped, Backspace removes the third", 3, "abcd\b\r", "ab", 3, "abc\b \b"},
      {"Esc after five", 10, "abcde\x1b" "f\r", "f", 10, "abcde" + std::string("\b \b\b \b\b \b\b \b\b \b") + "f"},
      {"Backspace in an empty field", 4, "\b\b\r", "", 4, ""},
      {"a received byte 0", 4, std::string("a\0b\r", 4), "ab", 4, "ab"},
      {"other control characters and 127 are kept", 4, "\x01\x7F\r", "\x01\x7F", 4, "\x01\x7F"},
      {"small letters stay without upper-case mode", 4, "aB\r", "aB", 4, "aB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    rig.start("1", "0");  // ASCII: the colours send nothing, so only the field's own bytes go out
    std::string result;
    int16_t width = c.width;
    rig.line.queue_input(c.typed);
    rig.kit.read_field("> ", result, 14, 1, width);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(width, c.width_after);
    // Painted with the positive width, so upper-case mode shows three blanks for -3.
    EXPECT_EQ(rig.line.sent, "> " + field(c.width_after) + c.echo + crlf);
  }
}

TEST_F(KeyInput, GivenALocalCursorKeyInAFieldThenNothingHappens) {
  std::string result;
  int16_t width = 5;
  // A cursor key is two characters long and must be neither stored nor echoed; the k after it
  // becomes the first character of the field.
  machine.press(extended_key(pc::scan::left));
  machine.type("k\r");
  kit.read_field("", result, 7, 0, width);
  EXPECT_EQ(result, "k");
  EXPECT_EQ(line.sent, field(5) + "k" + crlf);
}

TEST_F(KeyInput, GivenATerminalSendingCrLfWhenTwoFieldsFollowThenTheLineFeedStartsTheSecond) {
  std::string first, second;
  int16_t width = 5;
  line.queue_input("ab\r\nc\r");
  kit.read_field("", first, 7, 0, width);
  EXPECT_EQ(first, "ab");
  // Only the carriage return ends a field, so the line feed stays on the line and the next field
  // takes it as its first character.
  EXPECT_EQ(line.waiting(), "\nc\r");
  forget_output();
  kit.read_field("", second, 7, 0, width);
  EXPECT_EQ(second, "\nc");
  EXPECT_EQ(line.sent, field(5) + "\nc" + crlf);
}

TEST_F(KeyInput, GivenAnAltKeyInAFieldThenItIsServedAsAHotKeyAndNeverTyped) {
  std::string result;
  int16_t width = 5;
  machine.press(alt_key('q'));
  machine.type("ok\r");
  kit.read_field("", result, 7, 0, width);
  // Had the Alt key reached the field, a q would stand before "ok".
  EXPECT_EQ(result, "ok");
}

// ------------------------------------------------------------ purges

TEST(Purges, GivenEachLineMethodWhenPurgingThenOnlyThatMethodsPurgeIsUsed) {
  const struct {
    const char* what;
    const char* port;
    bool fossil;
    hatchtpl::CommMethod method;
  } cases[] = {{"FOSSIL", "2", true, hatchtpl::comm_fossil},
               {"UART", "2", false, hatchtpl::comm_uart},
               {"local", "0", false, hatchtpl::comm_local}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KitRig rig;
    // Must be set before the start, which picks the line method; the assertion below confirms the
    // choice.
    rig.machine.probes.fossil = c.fossil;
    rig.start(c.port, "1");
    ASSERT_EQ(rig.state().comm_method, c.method);
    rig.line.queue_input("junk");
    rig.machine.type("keys");
    // One local key is used up here, since the keyboard is read first; the other three remain for
    // the purge to remove.
    rig.kit.read_key_now();  // the line's bytes have arrived
    rig.forget_output();

    rig.kit.purge_input();
    EXPECT_EQ(rig.machine.keys_waiting(), 0u);
    rig.kit.purge_output();

    std::vector<uint16_t> fossil_calls;
    for (const auto& call : rig.machine.interrupt_log)
      if (call.vector == 0x14) fossil_calls.push_back(call.in.ah());
    if (c.method == hatchtpl::comm_fossil) {
      // FOSSIL function 0x0A purges the input and 0x09 the output, in the order of the two calls
      // above.
      EXPECT_EQ(fossil_calls, (std::vector<uint16_t> {0x0A, 0x09}));
      for (const auto& call : rig.machine.interrupt_log)
        if (call.vector == 0x14) {
          // The driver counts ports from 0, so port 2 is 1 in DX.
          EXPECT_EQ(call.in.dx, 1);
        }
    } else {
      EXPECT_TRUE(fossil_calls.empty());
    }
    EXPECT_EQ(rig.line.count("serial_discard_input"), c.method == hatchtpl::comm_uart ? 1 : 0);
    if (c.method == hatchtpl::comm_uart) {
      EXPECT_EQ(rig.line.waiting(), "");
    }
  }
}

TEST_F(KeyInput, GivenAUartLineWhenPurgingOutputThenNeitherTheLineNorAnInterruptIsTouched) {
  kit.purge_output();
  EXPECT_TRUE(line.calls.empty());
  EXPECT_TRUE(machine.interrupt_log.empty());
}

// ------------------------------------------------------------ timed waits

TEST_F(KeyInput, GivenZeroTicksWhenWaitingForInputThenItAnswersAtOnceWithoutALook) {
  const uint32_t t0 = machine.now();
  const int polls = line.polls();
  // Zero and negative counts return before the first look, so the clock, the poll count and the
  // interrupt log all stay as they were.
  EXPECT_EQ(kit.wait_input_ticks(0), 0);
  EXPECT_EQ(kit.wait_input_ticks(-5), 0);
  EXPECT_EQ(machine.now(), t0);
  EXPECT_EQ(line.polls(), polls);
  EXPECT_TRUE(machine.interrupt_log.empty());
}

TEST_F(KeyInput, GivenNothingComingWhenWaitingTicksThenItLooksOncePerTickAndAnswersNone) {
  const uint32_t t0 = machine.now();
  const int polls = line.polls();
  EXPECT_EQ(kit.wait_input_ticks(10), 0);
  EXPECT_EQ(line.polls() - polls, 10);
  // Ten looks have nine gaps between them, hence 9 and not 10 as the lower bound.
  EXPECT_GE(elapsed_since(t0), 9u);
}

TEST_F(KeyInput, GivenInputArrivingDuringTheWaitThenItAnswersAndLeavesItWaiting) {
  line.queue_input("x", 3);
  const int polls = line.polls();
  EXPECT_EQ(kit.wait_input_ticks(10), 1);
  // The byte arrives after 3 ticks, so the looks at 0, 1 and 2 ticks find nothing and the fourth
  // ends the wait.
  EXPECT_EQ(line.polls() - polls, 4);
  EXPECT_EQ(line.waiting(), "x");

  machine.press(typed_key('k'), machine.now() + 5);
  // Empties the line so that only the local key, due within the 30 ticks, can end the second wait.
  line.serial_discard_input();
  EXPECT_EQ(kit.wait_input_ticks(30), 1);
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

TEST_F(KeyInput, GivenACountOfZeroWhenCollectingAnAnswerThenItWaitsItsNineTicksAndReturnsNothing) {
  line.queue_input("R");
  const uint32_t t0 = machine.now();
  EXPECT_EQ(kit.timed_response(0), "");
  EXPECT_GE(elapsed_since(t0), 8u);
  // Nothing was asked for, so the byte is left for the next reader even though the full wait was
  // spent.
  EXPECT_EQ(line.waiting(), "R");
}

TEST_F(KeyInput, GivenALongerAnswerWhenCollectingThreeBytesThenOnlyThreeAreTakenAndTheRestWaits) {
  line.queue_input("RIPSCRIP015400");
  EXPECT_EQ(kit.timed_response(3), "RIP");
  // Bytes beyond the count are not lost; a caller who does not want them has to purge them.
  EXPECT_EQ(line.waiting(), "SCRIP015400");
}

// The wait notices local keys too, but the collection takes bytes from the line alone, so a
// waiting local key cuts each pass short without adding to the answer. Three full passes would
// take 27 ticks, more than the 18 allowed below.
TEST_F(KeyInput, GivenALocalKeyDuringACollectionThenItIsNeitherTakenNorCollected) {
  machine.type("k");
  const uint32_t t0 = machine.now();
  EXPECT_EQ(kit.timed_response(3), "");
  EXPECT_EQ(machine.keys_waiting(), 1u);
  // Each pass ends one tick in, not after its nine.
  EXPECT_LT(elapsed_since(t0), 9u + 9u);
}

// ------------------------------------------------------------ RIPscrip

TEST(DetectRip, GivenTerminalAnswersWhenTestingForRipscripThenOnlyRipInCapitalsCounts) {
  // The first three bytes decide: "RIPSCRIP015400" passes, while "XRIP" yields "XRI" and fails.
  // Case matters, and a shorter answer counts as none.
  const struct {
    std::string answer;
    int16_t result;
  } cases[] = {{"RIP", 1}, {"RIPSCRIP015400", 1}, {"", 0}, {"RI", 0}, {"rip", 0}, {"XRIP", 0}, {"\x1b[?1;0c", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    KitRig rig;
    rig.start("1", "1");
    // The x is dropped while Enter is awaited. Local keys are read before the line, so Enter is
    // found first and the answer queued below is still untouched when the collection begins.
    rig.machine.type("x\r");
    rig.line.queue_input(c.answer);
    const uint32_t t0 = rig.machine.now();
    EXPECT_EQ(rig.kit.detect_rip(), c.result);
    EXPECT_EQ(rig.line.sent, "Press [Enter] to detect 'RIPscrip'" + crlf + esc + "[!\b");
    EXPECT_EQ(rig.line.waiting(), "");  // the rest of the answer is purged
    if (c.answer.empty()) {
      // With no answer the test has to wait its time out before it says no.
      EXPECT_GE(rig.machine.now() - t0, 16u);
    }
  }
}

TEST_F(KeyInput, GivenKeysBeforeEnterWhenTestingForRipscripThenTheyAreDroppedAndLocalKeysPurgedAfter) {
  line.queue_input("ab\r");
  // Timed to arrive after Enter has been taken, so it cannot be dropped with the keys before
  // Enter; the empty keyboard at the end shows the closing purge.
  machine.press(typed_key('z'), machine.now() + 12);  // comes while the answer is awaited
  EXPECT_EQ(kit.detect_rip(), 0);
  // The skipped keys are not echoed to the caller either.
  EXPECT_EQ(line.sent.find("ab"), std::string::npos);
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

}  // namespace
