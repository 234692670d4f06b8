// The sysop's side of a call: the hot keys, the chat, the DOS shell, the
// hang-up and the ways out of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/bios_keys.h"
#include "pc/program_end.h"

namespace {

using kit_test::crlf;
using kit_test::esc;

// Two ticks past a whole second on a clock counted at 18 ticks to the second: 18002 = 18 * 1000 +
// 2. The status tests start here so that a tick or two spent inside a call does not cross into the
// next second and change the expected seconds left.
constexpr uint32_t aligned = 18 * 1000 + 2;
// Destructive backspace as it goes down the line: step back, overwrite with a blank, step back
// again.
const std::string erase = "\b \b";

// Looks for the text inside single rows, so a text that runs over from one row to the next is not
// found.
bool screen_shows(support::ScriptedMachine& machine, const std::string& text) {
  for (const std::string& row : machine.rows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Builds the full 80-character row to compare with. The column counts from 1 and halves round
// down: the 14 characters of " Hanging Up..." give column 33, so 32 blanks before and 34 after.
// The text may have at most 78 characters, because from 79 on the column is 0 and the unsigned
// `col - 1` wraps round.
std::string centred_on_row(const std::string& text) {
  const size_t col = (80 - text.size()) / 2;
  return std::string(col - 1, ' ') + text + std::string(80 - (col - 1) - text.size(), ' ');
}

// Moves the clock forward to `at` and the call's start so that `left` seconds remain.
void leave_seconds(kit_test::KitRig& rig, int32_t left, uint32_t at) {
  // The clock is set first because call_start is worked out from the time read on the next line.
  // With 3600 seconds allowed and 100 to be left, the call is made to have begun 3500 seconds ago.
  rig.machine.set_time(at);
  rig.state().call_start = rig.kit.call_clock_now() - rig.state().seconds_allowed + left;
}

// ------------------------------------------------------------ the hot keys

enum class Outcome { nothing, ends, hangs_up_and_ends, minute_less, minute_more };

// One row of the hot key table: the Alt key, the one setting changed for it and what the poll must
// then do.
struct HotKeyCase {
  char key;
  int16_t setting;  // 0: the tables as WALLSCRL builds them
  int16_t value;
  // A minute less or more shows as call_start moving 60 seconds back or forward. The seconds
  // allowed are not what the test watches.
  Outcome outcome;
};

class HotKey : public ::testing::TestWithParam<HotKeyCase> {};

TEST_P(HotKey, GivenAnAltKeyWhenPolledThenItActsOnlyWithItsConditionMetAndIsGoneEitherWay) {
  const HotKeyCase c = GetParam();
  kit_test::KitRig rig;
  // Changed before start(), so the call begins with the setting already in place.
  if (c.setting != 0) rig.settings.set(c.setting, c.value);
  rig.start("1", "1", "60");
  const int32_t call_start = rig.state().call_start;
  rig.machine.press(support::alt_key(c.key));

  // Both ways out leave the poll by throwing pc::ProgramEnd, send the colour reset and close the
  // port last. They differ in DTR: a hang-up changes it twice, down and up again, while a plain
  // exit leaves it alone.
  if (c.outcome == Outcome::ends || c.outcome == Outcome::hangs_up_and_ends) {
    EXPECT_THROW(rig.kit.poll_sysop_keys(), pc::ProgramEnd);
    EXPECT_EQ(rig.line.sent, esc + "[0m");
    EXPECT_EQ(rig.line.dtr_changes.size(), c.outcome == Outcome::hangs_up_and_ends ? 2u : 0u);
    EXPECT_EQ(rig.line.calls.back(), "serial_close");
  } else {
    rig.kit.poll_sysop_keys();
    EXPECT_EQ(rig.line.sent, "");
    const int32_t moved = c.outcome == Outcome::minute_less ? -60 : c.outcome == Outcome::minute_more ? 60 : 0;
    EXPECT_EQ(rig.state().call_start, call_start + moved);
  }
  // Holds for the refused and unassigned keys too: a hot key whose condition is not met is still
  // taken from the keyboard, so it cannot reach the door later.
  EXPECT_EQ(rig.machine.keys_waiting(), 0u);
}

// Setting 12 governs Alt-X and Alt-R but not Alt-H, which hangs up even with it at 0. Alt-minus
// and Alt-equals need both settings 9 and 14. The rows with the value 2 show that being non-zero
// is not enough to switch a key on. Setting 16 at 1 means a chat is already running, so Alt-C does
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, HotKey,
    ::testing::Values(HotKeyCase {'x', 0, 0, Outcome::ends}, HotKeyCase {'r', 0, 0, Outcome::ends},
                      HotKeyCase {'x', 12, 0, Outcome::nothing}, HotKeyCase {'r', 12, 2, Outcome::nothing},
                      HotKeyCase {'h', 0, 0, Outcome::hangs_up_and_ends},
                      HotKeyCase {'h', 12, 0, Outcome::hangs_up_and_ends},
                      HotKeyCase {'-', 0, 0, Outcome::minute_less}, HotKeyCase {'-', 14, 0, Outcome::nothing},
                      HotKeyCase {'-', 9, 0, Outcome::nothing}, HotKeyCase {'=', 0, 0, Outcome::minute_more},
                      HotKeyCase {'=', 14, 2, Outcome::nothing}, HotKeyCase {'=', 9, 0, Outcome::nothing},
                      HotKeyCase {'c', 16, 1, Outcome::nothing}, HotKeyCase {'a', 0, 0, Outcome::nothing},
                      HotKeyCase {'5', 0, 0, Outcome::nothing}),
    [](const ::testing::TestParamInfo<HotKeyCase>& hot) {
      // GoogleTest allows just letters, digits and underscores in a parameter name, so '-' becomes
      // M and '=' becomes E: Alt-minus with setting 14 at 0 is named AltMSetting14Is0.
      const char key = hot.param.key == '-' ? 'M' : hot.param.key == '=' ? 'E' : hot.param.key;
      return std::string("Alt") + key + "Setting" + std::to_string(hot.param.setting) + "Is" +
             std::to_string(hot.param.value);
    });

class SysopKeys : public kit_test::KitFixture {};

TEST_F(SysopKeys, GivenAKeyTypedWithoutAltWhenPolledThenItStaysForTheDoor) {
  start("1", "1", "60");
  machine.type("k");
  kit.poll_sysop_keys();
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

// Neither Alt key has a function. wait_key must swallow both without sending anything and return
// the first plain key behind them.
TEST_F(SysopKeys, GivenAltKeysBeforeAKeyWhenTheDoorWaitsThenOnlyThePlainKeyReachesIt) {
  start("1", "1", "60");
  machine.press(support::alt_key('a'));
  machine.press(support::alt_key('z'));
  machine.type("k");
  EXPECT_EQ(kit.wait_key(), "k");
  EXPECT_EQ(line.sent, "");
}

// A lost carrier ends the call only after the hot key of the same poll has
// been served, a whole DOS shell included.
TEST(SysopKeysAndCarrier, GivenTheCarrierLostAndAHotKeyInOnePollWhenPolledThenTheKeyIsServedBeforeTheCarrierExit) {
  const struct {
    char key;
    int32_t moved;
    size_t shell_runs;
  } cases[] = {{'=', 60, 0}, {'-', -60, 0}, {'j', 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case needs its own rig, since the poll ends the program of the one before.
    kit_test::KitRig rig;
    rig.start("1", "1", "60");
    const int32_t call_start = rig.state().call_start;
    rig.line.set_carrier_lost();
    rig.machine.press(support::alt_key(c.key));
    const uint32_t before = rig.machine.now();
    EXPECT_THROW(rig.kit.poll_sysop_keys(), pc::ProgramEnd);
    EXPECT_EQ(rig.state().call_start, call_start + c.moved);
    EXPECT_EQ(rig.machine.shell_runs.size(), c.shell_runs);
    EXPECT_EQ(rig.machine.keys_waiting(), 0u);
    // The carrier exit: its notice stood for KitSettings 4 ticks, no hang-up, the line closed.
    EXPECT_GE(rig.machine.now() - before, 17u);
    EXPECT_TRUE(rig.line.dtr_changes.empty());
    // Just the last four bytes are compared, the length of the reset, because the Alt-J case has
    // already sent the shell's texts ahead of it.
    EXPECT_EQ(rig.line.sent.substr(rig.line.sent.size() - 4), esc + "[0m");
    EXPECT_EQ(rig.line.calls.back(), "serial_close");
  }
}

// in_dos_shell is 1 while the shell sequence writes and redraws the status
// area: a poll made then reads no hot key, which waits until it is over.
TEST_F(SysopKeys, GivenTheShellSequenceRunningWhenPolledThenNoHotKeyIsReadAndTheKeyStaysWaiting) {
  start("1", "1", "60");
  state().in_dos_shell = 1;
  machine.press(support::alt_key('x'));
  kit.poll_sysop_keys();
  EXPECT_EQ(kit.input_waiting(), 1);
  EXPECT_EQ(machine.keys_waiting(), 1u);
  EXPECT_EQ(line.count("serial_close"), 0);

  // The same key, still in the queue, ends the program once the flag is down. This shows that it
  // was held back and not lost.
  state().in_dos_shell = 0;
  EXPECT_THROW(kit.poll_sysop_keys(), pc::ProgramEnd);
}

// Three extra minutes on 3599 seconds leave 3779, more than the 3600 allowed, so the elapsed time
// is -179 seconds. The display must cope with that: 62 minutes and 59 seconds left shows as 63.
TEST_F(SysopKeys, GivenMoreMinutesThanHavePassedWhenTheStatusIsShownThenElapsedTimeIsNegative) {
  start("1", "1", "60");
  leave_seconds(*this, 3600 - 1, aligned);
  for (int i = 0; i < 3; ++i) {
    machine.press(support::alt_key('='));
    kit.poll_sysop_keys();
  }
  kit.update_status(0);
  EXPECT_EQ(machine.row_text(25).substr(71), " 63 min. ");  // 3600 + 179 seconds left
}

// The warning is given once below 120 seconds and remembered in time_warning_given. The minute key
// clears that flag when the new time reaches the threshold: 100 + 60 = 160. The caller is then
// warned again when the time runs low a second time.
TEST_F(SysopKeys, GivenTheWarningGivenWhenAMinuteMoreLiftsTheTimeToTheThresholdThenItIsArmedForLater) {
  start("1", "1", "60");
  leave_seconds(*this, 100, aligned);
  kit.update_status(0);
  ASSERT_EQ(state().time_warning_given, 1);
  const std::string warning = "\x07" + crlf + texts[29] + crlf;

  line.sent.clear();
  machine.press(support::alt_key('='));
  kit.poll_sysop_keys();  // 160 seconds left: at or above 120
  EXPECT_EQ(state().time_warning_given, 0);
  kit.update_status(0);
  EXPECT_EQ(line.sent, "");  // not straight after the key

  // 45 seconds at 18 ticks each take the 160 seconds left down to 115, below the threshold again.
  machine.set_time(aligned + 18 * 45);  // 115 seconds left
  kit.update_status(0);
  EXPECT_EQ(line.sent, warning);
}

// The other side of the threshold: 30 + 60 = 90 seconds is still below 120, so the flag stays set
// and the caller does not get the same warning twice.
TEST_F(SysopKeys, GivenTheWarningGivenWhenAMinuteMoreLeavesTheTimeBelowTheThresholdThenItIsNotGivenAgain) {
  start("1", "1", "60");
  leave_seconds(*this, 30, aligned);
  kit.update_status(0);
  line.sent.clear();
  machine.press(support::alt_key('='));
  kit.poll_sysop_keys();  // 90 seconds left
  kit.update_status(0);
  EXPECT_EQ(state().time_warning_given, 1);
  EXPECT_EQ(line.sent, "");
}

// ------------------------------------------------------------ the chat

class Chat : public kit_test::KitFixture {
 protected:
  // Texts 4 and 5 are sent when the typist changes to the sysop or to the caller. Short visible
  // markers in their place let the tests read each change straight from the bytes sent.
  void SetUp() override {
    texts.set(4, "<S>");
    texts.set(5, "<C>");
    start("1", "1", "60");
  }
  // Local keys due a little later, after the chat's purge.
  void type_later(const std::string& keys, uint32_t ticks_from_now = 20) {
    // All the keys fall due at the same tick and are taken in the order they were pressed. They
    // must not be due at once, or the purge at the start of the chat would drop them.
    const uint32_t due = machine.now() + ticks_from_now;
    for (char k : keys) machine.press(support::typed_key(k), due);
  }
  void sysop_presses_esc_later(uint32_t ticks_from_now) { type_later("\x1b", ticks_from_now); }
  std::string opening() { return texts[1] + crlf + texts[3] + crlf; }
  std::string closing() { return texts[6] + crlf; }
};

// The sysop types at tick 20, the caller at 60, and the sysop's Esc comes at 400. The caller's own
// Esc neither ends the chat nor is echoed. The last <S> comes from the sysop's Esc, which makes
// the sysop the typist again before the chat closes.
TEST_F(Chat, GivenBothSidesTypingWhenChattingThenEachChangeOfTypistSendsItsTextAndTheCallersEscIsIgnored) {
  type_later("ab");
  line.queue_input("c\x1b", 60);
  sysop_presses_esc_later(400);
  kit.sysop_chat();
  EXPECT_EQ(line.sent, opening() + "<S>ab<C>c<S>" + closing());
  EXPECT_TRUE(screen_shows(machine, "\xFE ESC to End Chat Mode"));  // local screen only
  EXPECT_EQ(state().kit_settings[15], 1);
  // Back at 0, so that a later Alt-C is accepted again.
  EXPECT_EQ(state().kit_settings[16], 0);
}

// Three backspaces follow two characters, and the third sends nothing because the line is already
// empty. Without that limit it would eat into what stood before the typed text. No second <S>
// appears, as the sysop stays the typist throughout.
TEST_F(Chat, GivenBackspacesAndEnterWhenChattingThenOnlyTypedCharactersAreErasedAndEnterEndsTheLine) {
  type_later("ab\b\b\b\rd\x1b");
  kit.sysop_chat();
  EXPECT_EQ(line.sent, opening() + "<S>ab" + erase + erase + crlf + "d" + closing());
}

// F1 carries no character, so nothing is echoed for it, and the two sysop keys F1 and Esc together
// bring a single <S>.
TEST_F(Chat, GivenAKeyWithoutACharacterWhenTheCallerTypedLastThenTheSysopBecomesTypistWithNoEcho) {
  line.queue_input("c", 30);
  machine.press(pc::extended_key(pc::scan::f1), machine.now() + 200);
  sysop_presses_esc_later(300);
  kit.sysop_chat();
  EXPECT_EQ(line.sent, opening() + "<C>c<S>" + closing());
}

// A second chat would send the opening texts again, so finding them once shows that the key was
// ignored.
TEST_F(Chat, GivenAltCDuringAChatWhenPressedThenNoSecondChatStarts) {
  machine.press(support::alt_key('c'), machine.now() + 20);
  sysop_presses_esc_later(40);
  kit.sysop_chat();
  EXPECT_EQ(line.sent, opening() + "<S>" + closing());
}

TEST_F(Chat, GivenKeysAndLineBytesWaitingWhenAltCStartsAChatThenTheyAreDroppedUnechoed) {
  machine.press(support::alt_key('c'));
  machine.type("ab");
  line.queue_input("cd");
  // Due later than the keys and bytes queued above, so that it outlives the purge and can end the
  // chat.
  sysop_presses_esc_later(40);
  kit.poll_sysop_keys();
  EXPECT_EQ(line.sent, opening() + "<S>" + closing());
  EXPECT_EQ(line.waiting(), "");
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

// While Alt is held the keyboard belongs to the hot keys: the chat's own
// read leaves an Alt key for the next pass's poll to serve.
TEST_F(Chat, GivenAltKeysQueuedWhenChattingThenTheChatTakesNoneAndEachIsServedAsAHotKey) {
  const int32_t call_start = state().call_start;
  const uint32_t due = machine.now() + 20;
  for (int i = 0; i < 2; ++i) machine.press(support::alt_key('='), due);
  sysop_presses_esc_later(40);
  kit.sysop_chat();
  // Both presses were served, 60 seconds each, while the line shows that neither was echoed as
  // typing.
  EXPECT_EQ(state().call_start, call_start + 2 * 60);
  EXPECT_EQ(line.sent, opening() + "<S>" + closing());
}

// The opening texts go out before the loss is noticed. The exit then sends the reset in place of
// the chat's closing text.
TEST_F(Chat, GivenTheCarrierLostWhenChattingThenTheCallEnds) {
  line.set_carrier_lost();
  EXPECT_THROW(kit.sysop_chat(), pc::ProgramEnd);
  EXPECT_EQ(line.sent, opening() + esc + "[0m");
  EXPECT_EQ(line.calls.back(), "serial_close");
}

// What the sysop types, without the final Esc, and what must go down the line for it, without the
// <S> marker and the chat's own texts.
struct WrapCase {
  const char* name;
  std::string typed;
  std::string echoed;
};

// Chat is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base.
class ChatWrap : public Chat, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ChatWrap, GivenTheEightiethCharacterWhenTypedThenTheLineWrapsAtTheLastBlank) {
  type_later(GetParam().typed + "\x1b");
  kit.sysop_chat();
  EXPECT_EQ(line.sent, opening() + "<S>" + GetParam().echoed + closing());
}

const std::string x69(69, 'x');
const std::string x79(79, 'x');
const std::string x80(80, 'x');
const std::string y9(9, 'y');

// BlankAt70 types 69 + 1 + 9 = 79 characters, and the z is the 80th. It is not echoed on the old
// line: the nine y's are erased there, then sent again on the new line with the z behind them.
// NoBlank fills two lines, 80 x's and then 79 x's with a w, to show that the count restarts after
// a full line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatWrap,
    ::testing::Values(
        // the unfinished word is erased (9 destructive backspaces) and moves to a new line
        WrapCase {"BlankAt70", x69 + " " + y9 + "z",
                  x69 + " " + y9 + [] {
                    std::string e;
                    for (int i = 0; i < 9; ++i) e += erase;
                    return e;
                  }() + crlf + y9 + "z"},
        // a blank as the 80th: a line end and nothing more; the next key starts the new line
        WrapCase {"BlankAt80", x79 + " q", x79 + crlf + "q"},
        // no blank: the 80th is echoed, no line end, the line starts again empty
        WrapCase {"NoBlank", x80 + x79 + "w", x80 + x79 + "w"}),
    [](const ::testing::TestParamInfo<WrapCase>& case_info) { return std::string(case_info.param.name); });

// ------------------------------------------------------------ the DOS shell

class DosShell : public kit_test::KitFixture {
 protected:
  // The interpreter to run is taken from COMSPEC, so it must be in the environment before Alt-J is
  // pressed.
  void SetUp() override {
    machine.set_environment("COMSPEC", "C:\\DOS\\COMMAND.COM");
    start("1", "1", "60");
  }
  // Where each INT 10h call of the given kind stands in the log (or -1).
  int find_video_call(uint16_t ax, uint16_t dx, size_t from = 0) {
    for (size_t i = from; i < machine.interrupt_log.size(); ++i) {
      const auto& call = machine.interrupt_log[i];
      if (call.vector == 0x10 && call.in.ax == ax && call.in.dx == dx) return static_cast<int>(i);
    }
    return -1;
  }
  // Both texts reach the caller, the one on leaving and the one on return, each with its own line
  // ends.
  std::string sent_by_shell() {
    return crlf + texts[26] + crlf + crlf + texts[28] + crlf + crlf;
  }
};

TEST_F(DosShell, GivenAltJWhenPressedThenTheSysopIsShelledOutAndBackWithTheTextsAndTheStatusRedrawn) {
  machine.press(support::alt_key('j'));
  kit.poll_sysop_keys();
  EXPECT_EQ(machine.shell_runs, std::vector<std::string> {"C:\\DOS\\COMMAND.COM"});
  EXPECT_EQ(line.sent, sent_by_shell());
  EXPECT_EQ(state().kit_settings[15], 1);
  EXPECT_EQ(state().in_dos_shell, 0);

  EXPECT_FALSE(screen_shows(machine, "The Sysop has shelled to DOS..."));  // cleared before the shell
  EXPECT_TRUE(screen_shows(machine, "Sysop DOS Shell Function:"));
  EXPECT_TRUE(screen_shows(machine, "Type EXIT to return to door"));
  EXPECT_TRUE(screen_shows(machine, "The Sysop has Returned from DOS, Thanks for Waiting!"));
  EXPECT_EQ(machine.row_text(24), kit_test::wallscrl_banner("1"));
  EXPECT_EQ(machine.row_text(25).substr(1, 11), "Jane Caller");

  // The whole screen cleared, the cursor put on row 5 for the interpreter, then home.
  const int cleared = find_video_call(0x0600, 0x184F);
  // Must stop here on -1, since the value is cast to size_t as the starting point of the next
  // search. AX 0600h with DX 184Fh is the BIOS clearing a window down to row 24, column 79,
  // counted from 0. In the same way DX 0400h is row 5 of the screen.
  ASSERT_GE(cleared, 0);
  const int row5 = find_video_call(0x0200, 0x0400, static_cast<size_t>(cleared));
  ASSERT_GT(row5, cleared);
  EXPECT_GT(find_video_call(0x0200, 0x0000, static_cast<size_t>(row5)), row5);
}

TEST_F(DosShell, GivenAnInterpreterThatCannotStartWhenShellingThenTheSysopIsToldAndTheDoorGoesOn) {
  // The interpreter did not start. The attempt is still recorded in shell_runs, and the caller
  // gets the same two texts as after a real shell.
  machine.shell_answer = pc::ShellResult {false, 0};
  machine.press(support::alt_key('j'));
  kit.poll_sysop_keys();
  EXPECT_EQ(machine.shell_runs.size(), 1u);
  // The minutes come back at column 72 with the next output.
  EXPECT_EQ(machine.row_text(25).substr(0, 71), centred_on_row("Unable to start the command interpreter.").substr(0, 71));
  EXPECT_EQ(line.sent, sent_by_shell());
  EXPECT_EQ(state().in_dos_shell, 0);
  EXPECT_EQ(line.count("serial_close"), 0);
}

// ------------------------------------------------------------ hang-up and the exits

class Exits : public kit_test::KitFixture {};

// A local call has no modem to drop, so the line must not be touched at all, not even to change
// DTR.
TEST_F(Exits, GivenALocalCallWhenHangingUpThenOnlyTheNoticeIsShown) {
  start("0", "1", "60");
  kit.hang_up();
  EXPECT_EQ(machine.row_text(25), centred_on_row(" Hanging Up..."));
  EXPECT_TRUE(line.dtr_changes.empty());
  EXPECT_TRUE(line.calls.empty());
}

TEST_F(Exits, GivenARemoteCallWhenHangingUpThenDtrDropsForTheSetTicksAndRises) {
  start("1", "1", "60");
  kit.hang_up();
  EXPECT_EQ(machine.row_text(25), centred_on_row(" Hanging Up..."));
  ASSERT_EQ(line.dtr_changes.size(), 2u);
  EXPECT_EQ(line.dtr_changes[0].flag, 0);
  EXPECT_EQ(line.dtr_changes[1].flag, 1);
  // DTR must stay low long enough for a modem to take it as a hang-up: 54 ticks are about three
  // seconds at 18.2 a second. The margin of two allows for ticks that pass while the clock is
  // read.
  EXPECT_GE(line.dtr_changes[1].at - line.dtr_changes[0].at, 54u);
  EXPECT_LE(line.dtr_changes[1].at - line.dtr_changes[0].at, 56u);
  EXPECT_EQ(line.sent, "");
}

TEST_F(Exits, GivenALocalAsciiCallWhenExitingThenTheScreenIsClearNothingIsSentAndNoPortClosed) {
  start("0", "0", "60");
  EXPECT_THROW(kit.exit_to_bbs(), pc::ProgramEnd);
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(line.count("serial_close"), 0);
  // Row 25 is included: unlike a remote call, a local one leaves no "Returning to BBS" notice
  // behind.
  for (const std::string& row : machine.rows()) EXPECT_EQ(row, std::string(80, ' '));
  EXPECT_EQ(machine.cursor_row(), 0);
  EXPECT_EQ(machine.cursor_column(), 0);
}

TEST_F(Exits, GivenAnEmulationWhenARemoteCallEndsThenOnlyAnsiAndAvatarCallersGetTheReset) {
  const struct {
    const char* graphics;
    bool reset;
  } cases[] = {{"1", true}, {"2", true}, {"7", true}, {"0", false}, {"-1", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graphics);
    // A separate rig for each case, because the exit ends the program and the bytes sent must be
    // counted from nothing.
    kit_test::KitRig rig;
    rig.start("1", c.graphics, "60");
    EXPECT_THROW(rig.kit.exit_to_bbs(), pc::ProgramEnd);
    EXPECT_EQ(rig.line.sent, c.reset ? esc + "[0m" : "");
    EXPECT_EQ(rig.machine.row_text(25), centred_on_row("  Returning to BBS..."));
    EXPECT_EQ(rig.line.calls.back(), "serial_close");
  }
}

// A normal local exit blanks the screen, which would wipe out the reason for stopping. Here just
// the two status rows are blank at the end. The message stands on row 2 because the output begins
// with a line end.
TEST_F(Exits, GivenALocalCallWhenAFatalErrorEndsItThenTheErrorLinesStayOnTheScreen) {
  start("0", "1", "60");
  EXPECT_THROW(kit.fatal_exit("Unable to open string.dat"), pc::ProgramEnd);
  EXPECT_EQ(machine.console_output, "\r\nERROR: Unable to open string.dat\r\n\r\n");
  EXPECT_EQ(machine.row_text(1), std::string(80, ' '));
  EXPECT_EQ(machine.row_text(2).substr(0, 33), "ERROR: Unable to open string.dat ");
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));
  EXPECT_EQ(machine.row_text(25), std::string(80, ' '));
  EXPECT_EQ(line.count("serial_close"), 0);
  EXPECT_EQ(line.sent, esc + "[0m");  // the emulator's reset, on a line that goes nowhere
}

// The error text is shown on the sysop's screen and not sent to the caller, who gets the reset
// alone. The message on row 2 and the notice on row 25 stand together.
TEST_F(Exits, GivenARemoteCallWhenAFatalErrorEndsItThenTheSysopSeesItAndTheLineIsClosed) {
  start("1", "1", "60");
  EXPECT_THROW(kit.fatal_exit("Unable to write WALLSCRL.TXT"), pc::ProgramEnd);
  EXPECT_EQ(machine.row_text(2).substr(0, 35), "ERROR: Unable to write WALLSCRL.TXT");
  EXPECT_EQ(machine.row_text(25), centred_on_row("  Returning to BBS..."));
  EXPECT_EQ(line.sent, esc + "[0m");
  EXPECT_EQ(line.calls.back(), "serial_close");
}

}  // namespace
