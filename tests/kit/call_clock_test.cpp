// The call clock, the status area and the idle loop: what rows 24 and 25 show,
// the minutes arithmetic, the time limit and its warning, the inactivity
// limit, and calls that run past midnight.
#include <gtest/gtest.h>

#include <string>

#include "kit_fixture.h"
#include "pc/program_end.h"

namespace {

using kit_test::crlf;
using kit_test::esc;

// A tick at the start of a clock second, with room for a few ticks of polling.
constexpr uint32_t second_tick(uint32_t second) { return second * 18; }
// Tick 18002 lies two ticks into clock second 1000, so up to 15 more ticks of polling stay within
// the same second.
constexpr uint32_t aligned = second_tick(1000) + 2;
constexpr uint8_t status_attribute = 27;

// The tests reach a given time left by moving the call's start, not by letting the machine run for
// minutes. Rows and columns are counted from 1, as on the screen.
class CallClock : public kit_test::KitFixture {
 protected:
  // Moves the clock forward to `at` and the call's start so that `left`
  // seconds remain of the allowance.
  void leave_seconds(int32_t left, uint32_t at = aligned) {
    // The clock is set first because the next line reads it to place the call's start.
    machine.set_time(at);
    // The time used becomes the allowance less `left`. With 3600 seconds allowed and 59 to leave,
    // the call started 3541 seconds ago.
    state().call_start = kit.call_clock_now() - state().seconds_allowed + left;
  }
  std::string cells(int row, int col, int count) { return machine.row_text(row).substr(col - 1, count); }
  // The minutes field is the last nine cells of row 25, columns 72 to 80.
  std::string minutes_cells() { return cells(25, 72, 9); }
  bool row_has_attribute(int row, uint8_t attribute) {
    for (int col = 1; col <= 80; ++col)
      if (machine.attribute_at(row, col) != attribute) return false;
    return true;
  }
  bool screen_shows(const std::string& text) {
    for (const std::string& row : machine.rows())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
};

// ------------------------------------------------------------ the status area

TEST_F(CallClock, GivenARemoteCallWhenTheKitStartsThenRows24And25ShowBannerNameSpeedAndMinutes) {
  start("1", "1", "60");
  EXPECT_EQ(machine.row_text(24), kit_test::wallscrl_banner("1"));
  EXPECT_EQ(cells(25, 1, 13), " Jane Caller ");
  EXPECT_EQ(cells(25, 42, 6), "38400 ");
  EXPECT_EQ(minutes_cells(), " 60 min. ");
  EXPECT_TRUE(row_has_attribute(24, status_attribute));
  EXPECT_TRUE(row_has_attribute(25, status_attribute));
}

TEST_F(CallClock, GivenALocalCallWhenTheKitStartsThenRow25ShowsLocalModeInsteadOfTheSpeed) {
  start("0", "0", "30");
  EXPECT_EQ(cells(25, 42, 11), "Local Mode ");
  EXPECT_EQ(minutes_cells(), " 30 min. ");
}

// Ordered so that no longer text leaves its last cell behind a shorter one.
TEST_F(CallClock, GivenTimeLeftWhenTheStatusIsRefreshedThenWholeMinutesStartedAreShown) {
  // The number shown is left / 60 + 1 in whole numbers: 3600 gives 61, 59 gives 1 and 5999 gives
  // 100. An exact multiple of 60 therefore already counts the next minute.
  const struct {
    int32_t left;
    const char* shown;
  } cases[] = {{3600, " 61 min. "}, {120, " 3 min.  "}, {60, " 2 min.  "},
               {59, " 1 min.  "},   {1, " 1 min.  "},   {5999, " 100 min."}};
  start("1", "1", "60");
  uint32_t at = aligned;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    // The cases of 60, 59 and 1 seconds fall below the warning's 120. Marking the warning as given
    // keeps it out of a test that is about the minutes field.
    state().time_warning_given = 1;
    leave_seconds(c.left, at += second_tick(5));
    kit.update_status(0);
    EXPECT_EQ(minutes_cells(), c.shown);
  }
}

TEST_F(CallClock, GivenAHundredMinutesOrMoreWhenShownThenTheTextIsCutAtColumn80) {
  // " 200 min." fills columns 72 to 80 exactly, so the blank that ends the shorter texts has no
  // cell left.
  start("1", "1", "200");
  EXPECT_EQ(minutes_cells(), " 200 min.");
  EXPECT_EQ(machine.row_text(24), kit_test::wallscrl_banner("1"));
}

TEST_F(CallClock, GivenSettings9NotOneWhenRefreshedThenPausedTextIsShownAndTheLimitStillHolds) {
  // Setting 9 changes what the minutes field shows, not the reckoning behind it: with no time left
  // the refresh still tells the caller and ends the call.
  settings.set(9, 0);
  start("1", "1", "60");
  EXPECT_EQ(minutes_cells(), " Paused  ");
  leave_seconds(0);
  EXPECT_THROW(kit.update_status(0), pc::ProgramEnd);
  EXPECT_NE(line.sent.find(texts[19]), std::string::npos);
}

TEST_F(CallClock, GivenTheStatusAreaOffWhenRedrawnThenNothingIsDrawnButTheQuickRefreshStillEndsTheCall) {
  // The setting goes in before the start, because starting the kit already draws the status area.
  settings.set(17, 0);
  start("1", "1", "60");
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));
  EXPECT_EQ(machine.row_text(25), std::string(80, ' '));
  leave_seconds(0);
  kit.update_status(1);  // the full redraw tests nothing when the area is off
  EXPECT_EQ(machine.row_text(25), std::string(80, ' '));
  EXPECT_THROW(kit.update_status(0), pc::ProgramEnd);
  // The time-limit notice is written at column 70 of row 24 even with the area off.
  EXPECT_EQ(cells(24, 70, 10), "Exceeded  ");
}

TEST_F(CallClock, GivenPageLength24WhenRedrawnThenTheBannerIsLeftOutAndRow25AloneIsTheArea) {
  // The status area begins on the row after the page length: 24 leaves row 25 alone, while 22
  // gives rows 23 to 25 with the banner on 23.
  settings.set(6, 24);
  start("1", "1", "60");
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));
  EXPECT_EQ(cells(25, 2, 11), "Jane Caller");
  kit.clear_status_area();
  EXPECT_EQ(machine.row_text(25), std::string(80, ' '));
  // Clearing leaves blanks in the status colour, so the row still stands out as a bar.
  EXPECT_TRUE(row_has_attribute(25, status_attribute));
}

TEST_F(CallClock, GivenAFourteenCharacterMessageWhenShownThenRow25IsBlankedAndItStandsAtColumns33To46) {
  start("1", "1", "60");
  // A message starts at column (80 - length) / 2 in whole numbers: 14 characters give 33, and the
  // 21 of the returning notice give 29. Above 78 characters the result would be 0 or less, so
  // column 1 is used.
  kit.status_message("Fourteen chars");
  EXPECT_EQ(machine.row_text(25), std::string(32, ' ') + "Fourteen chars" + std::string(34, ' '));
  EXPECT_TRUE(row_has_attribute(25, status_attribute));
}

TEST_F(CallClock, GivenTextsTooLongForTheirRowWhenWrittenThenNothingLandsOutsideTheRow) {
  texts.set(30, std::string(100, 'N'));  // the user name, from column 2
  texts.set(32, std::string(60, 'S'));   // the speed text, from column 42
  settings.set(6, 22);                   // status rows 23 to 25, banner on 23
  texts.set(18, std::string(20, 'E'));   // the time-limit notice, from column 70 of row 23
  start("1", "1", "60");
  // One blank, 40 cells of name (columns 2 to 41), 30 of speed text (42 to 71) and 9 of minutes
  // make up the 80. Each text is cut where the next field begins.
  EXPECT_EQ(machine.row_text(25), " " + std::string(40, 'N') + std::string(30, 'S') + minutes_cells());
  // Row 24 lies between the banner row and row 25 here, so a text running past the end of row 23
  // would show up in it.
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));

  kit.status_message(std::string(100, 'M'));  // over 78: from column 1, cut at 80
  EXPECT_EQ(machine.row_text(25), std::string(80, 'M'));
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));

  leave_seconds(0);
  EXPECT_THROW(kit.update_status(0), pc::ProgramEnd);
  // From column 70 only 11 of the notice's 20 characters fit before the row ends.
  EXPECT_EQ(cells(23, 70, 11), std::string(11, 'E'));
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));
}

// ------------------------------------------------------------ the time limit

TEST_F(CallClock, GivenNoTimeLeftWhenRefreshedThenTheCallerIsToldAndHungUpAndTheLineClosed) {
  start("1", "1", "60");
  leave_seconds(0);
  EXPECT_THROW(kit.update_status(0), pc::ProgramEnd);
  // The whole of what the caller receives: a bell, the time-limit text and the ANSI attribute
  // reset.
  EXPECT_EQ(line.sent, "\x07" + texts[19] + esc + "[0m");
  EXPECT_EQ(cells(24, 70, 10), "Exceeded  ");
  EXPECT_EQ(machine.row_text(25), std::string(28, ' ') + "  Returning to BBS..." + std::string(31, ' '));
  ASSERT_EQ(line.dtr_changes.size(), 2u);
  // DTR is dropped to hang up and then raised again. The pause between the two is 54 ticks, three
  // clock seconds, with two ticks allowed for polling.
  EXPECT_EQ(line.dtr_changes[0].flag, 0);
  EXPECT_EQ(line.dtr_changes[1].flag, 1);
  EXPECT_GE(line.dtr_changes[1].at - line.dtr_changes[0].at, 54u);
  EXPECT_LE(line.dtr_changes[1].at - line.dtr_changes[0].at, 56u);
  // The port is closed last, after DTR has been raised again.
  EXPECT_EQ(line.calls.back(), "serial_close");
  EXPECT_TRUE(screen_shows("**** Time Limit Exceeded. Call Back Tomorrow ****"));
}

TEST_F(CallClock, GivenNoMinutesInTheDropFileWhenTheKitStartsThenTheFirstRefreshEndsTheCall) {
  // These texts are set by hand because the start itself must throw, so the call to `start_kit`
  // has to stand inside the expectation.
  texts.set(33, "1");
  texts.set(34, "1");
  // A text with no number in it leaves the call no time.
  texts.set(35, "none");
  EXPECT_THROW(kit.start_kit(texts, settings, method, handshake, irq), pc::ProgramEnd);
  EXPECT_NE(line.sent.find(texts[19]), std::string::npos);
}

TEST_F(CallClock, GivenAThresholdWhenTimeRunsDownThenTheWarningComesOnceBelowItNeverAtIt) {
  // The time left only goes down. 120 is still quiet, 119 warns, and 100 and 1 stay quiet because
  // the warning has been given.
  const struct {
    int16_t threshold;
    int32_t left;
    bool warned_now;
  } steps[] = {{120, 121, false}, {120, 120, false}, {120, 119, true}, {120, 100, false}, {120, 1, false}};
  start("1", "1", "60");
  uint32_t at = aligned;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.left);
    // Emptying the record lets the comparison below see what this step alone sent.
    line.sent.clear();
    leave_seconds(s.left, at += second_tick(5));
    kit.update_status(0);
    EXPECT_EQ(line.sent, s.warned_now ? "\x07" + crlf + texts[29] + crlf : "");
  }
  EXPECT_TRUE(screen_shows("**** Warning: Less than 2 minutes remaining this call."));
}

TEST_F(CallClock, GivenNoThresholdWhenTimeRunsDownThenNoWarningIsGiven) {
  // A threshold of 0 turns the warning off: even one second left sends nothing, and the flag stays
  // unset.
  settings.set(13, 0);
  start("1", "1", "60");
  for (int32_t left : {119, 10, 1}) {
    leave_seconds(left);
    kit.update_status(0);
  }
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(state().time_warning_given, 0);
}

// ------------------------------------------------------------ the allowance setters

TEST_F(CallClock, GivenTimeUsedWhenMinutesAreSetThenItStillCountsAgainstTheNewAllowance) {
  start("1", "1", "60");
  leave_seconds(3600 - 100);  // 100 seconds used
  kit.set_minutes_allowed(10);
  // Ten minutes are stored as 10 * 60 - 1 seconds. With 100 used, 499 are left, and 499 / 60 + 1
  // shows 9.
  EXPECT_EQ(state().seconds_allowed, 599);
  EXPECT_EQ(kit.minutes_left(), (599 - 100) / 60 + 1);
  EXPECT_EQ(minutes_cells(), " 9 min.  ");
  // One minute allows fewer seconds than the 100 already used, so the setter itself ends the call.
  EXPECT_THROW(kit.set_minutes_allowed(1), pc::ProgramEnd);
}

TEST_F(CallClock, GivenMinutesWhenTheInactivityLimitIsSetThenBelowOneItBecomesOneMinute) {
  // 546 is the largest number of minutes whose seconds, 32760, still fit an int16_t.
  const struct {
    int16_t n;
    int16_t limit;
    int16_t n_after;
  } cases[] = {{2, 120, 2}, {546, 32760, 546}, {1, 60, 1}, {0, 60, 1}, {-3, 60, 1}};
  start("1", "1", "60");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // The setter writes the corrected value back into its argument, so it needs a variable of its
    // own here; 0 and -3 come back as 1.
    int16_t n = c.n;
    kit.set_inactivity_minutes(n);
    EXPECT_EQ(state().inactivity_limit, c.limit);
    EXPECT_EQ(n, c.n_after);
  }
}

// ------------------------------------------------------------ the call clock

TEST_F(CallClock, GivenTheTickCounterWrapsAtMidnightWhenTheClockIsReadThenItKeepsGrowing) {
  machine.set_time(pc::ticks_per_day - 20);
  const int32_t before = kit.call_clock_now();
  EXPECT_EQ(before, static_cast<int32_t>((pc::ticks_per_day - 20) / 18));
  machine.advance(40);
  // The tick count is now 20, which is one second into the new day. The day that ended counts as
  // 87391 whole seconds, so the clock reads 87392.
  EXPECT_EQ(kit.call_clock_now(), 87391 + static_cast<int32_t>(machine.now() / 18));
  EXPECT_GT(kit.call_clock_now(), before);
}

TEST_F(CallClock, GivenACallThatRunsPastMidnightWhenRefreshedThenItIsStillHeldToItsLimit) {
  start("1", "1", "5");
  machine.set_time(second_tick(87300));  // about 91 seconds before midnight
  // The parts of a second on either side of midnight are dropped, so the 120 seconds that follow
  // count as 119. The one second used here brings the total to 120.
  state().call_start = kit.call_clock_now() - 1;
  machine.advance(second_tick(120));
  // A smaller tick count than before proves that the counter wrapped.
  ASSERT_LT(machine.now(), second_tick(87300));  // past midnight
  kit.update_status(0);
  EXPECT_EQ(minutes_cells(), " 4 min.  ");  // 300 - 120 seconds left
  // This brings the time used to about 320 seconds, past the 300 allowed.
  machine.advance(second_tick(200));
  EXPECT_THROW(kit.update_status(0), pc::ProgramEnd);
  EXPECT_NE(line.sent.find(texts[19]), std::string::npos);
}

// ------------------------------------------------------------ inactivity

struct KeyAfter {
  uint32_t begin_second;  // when the key wait starts
  uint32_t seconds;       // how far into the wait the key comes, mid-second
  bool warned;
  bool hung_up;
};

class Inactivity : public CallClock, public ::testing::WithParamInterface<KeyAfter> {};

// Also across midnight: a wait that starts 41 seconds before it.
TEST_P(Inactivity, GivenALimitOf120WhenAKeyComesLateThenTheWarningAndHangUpFallOnTheirSeconds) {
  const KeyAfter k = GetParam();
  start("1", "1", "60");
  const uint32_t begin = second_tick(k.begin_second);
  machine.set_time(begin);
  // The jump of the clock would otherwise count as time used. With the call just begun, its 60
  // minutes cannot end or warn during a wait of two minutes.
  state().call_start = kit.call_clock_now() - 1;
  // Nine ticks put the key in the middle of its second, so a few ticks of polling cannot move it
  // over a boundary.
  machine.press(support::typed_key('k'), begin + second_tick(k.seconds) + 9);
  const std::string warning = "\x07" + texts[7] + crlf;
  if (k.hung_up) {
    EXPECT_THROW(kit.wait_for_input(), pc::ProgramEnd);
    EXPECT_EQ(line.sent, warning + texts[8] + crlf + esc + "[0m");
    ASSERT_EQ(line.dtr_changes.size(), 2u);
    // The hang-up decision falls on second 121, then 54 ticks pass before DTR drops.
    const uint32_t after = (line.dtr_changes[0].at + pc::ticks_per_day - begin % pc::ticks_per_day) % pc::ticks_per_day;
    // Adding a day before subtracting keeps the unsigned difference right when DTR drops after
    // midnight, and the remainder takes the day off again otherwise. Second 121 is tick 2178, so
    // the drop must come 2231 to 2238 ticks into the wait.
    EXPECT_GE(after, second_tick(121) + 53);
    EXPECT_LE(after, second_tick(121) + 54 + 6);
  } else {
    kit.wait_for_input();
    EXPECT_EQ(machine.keys_waiting(), 1u);  // waited for, not read
    EXPECT_EQ(line.sent, k.warned ? warning : "");
  }
}

// The keys come on both sides of each boundary: 90 and 91 for the warning, 120 and 121 for the
// hang-up. The second group starts at 87350, so both boundaries lie beyond midnight.
INSTANTIATE_TEST_SUITE_P(KeyWait, Inactivity,
                         ::testing::Values(KeyAfter {1000, 10, false, false}, KeyAfter {1000, 90, false, false},
                                           KeyAfter {1000, 91, true, false}, KeyAfter {1000, 120, true, false},
                                           KeyAfter {1000, 121, true, true}, KeyAfter {87350, 90, false, false},
                                           KeyAfter {87350, 91, true, false}, KeyAfter {87350, 120, true, false},
                                           KeyAfter {87350, 121, true, true}),
                         [](const ::testing::TestParamInfo<KeyAfter>& key) {
                           // GoogleTest needs a unique name of letters, digits and underscores for
                           // each case, such as WaitFromSecond1000KeyAfter91.
                           return "WaitFromSecond" + std::to_string(key.param.begin_second) + "KeyAfter" +
                                  std::to_string(key.param.seconds);
                         });

// KitSettings 20 at 1: every idle pass gives up the time slice through the
// release the kit chose at its start; any other value: never.
TEST(TimeSlice, GivenTheReleaseSettingWhenAKeyWaitIdlesThenOnlyWith1TheSliceIsGivenUp) {
  const struct {
    int16_t setting;
    bool windows;
    const char* release;  // the machine's name for the release that follows
    bool released;
  } cases[] = {
      {1, false, "int28", true},      {0, false, "int28", false},     {2, false, "int28", false},
      {1, true, "int2f-1680", true},  {0, true, "int2f-1680", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << (c.windows ? " under Windows" : " on DOS"));
    // A fresh rig for each case, since the kit picks its release when it starts; the Windows probe
    // and the setting must be in place by then.
    kit_test::KitRig rig;
    if (c.windows) rig.machine.probes.windows_al = 3;
    rig.settings.set(20, c.setting);
    rig.start("1", "1", "60");
    // Calls made during the start are dropped, so the counts cover the key wait alone.
    rig.machine.service_counts.clear();
    // The key comes 40 ticks ahead, which leaves the wait some idle passes before it ends.
    rig.machine.press(support::typed_key('k'), rig.machine.now() + 40);
    rig.kit.wait_for_input();
    EXPECT_EQ(rig.machine.keys_waiting(), 1u);
    if (c.released) {
      EXPECT_GT(rig.machine.service_counts[c.release], 0);
      // A single entry means that no other counted service, the other release included, was
      // called.
      EXPECT_EQ(rig.machine.service_counts.size(), 1u);
    } else {
      EXPECT_TRUE(rig.machine.service_counts.empty());
    }
  }
}

TEST_F(CallClock, GivenTheCarrierLostWhenWaitingForAKeyThenTheCallEndsWithNothingButTheReset) {
  start("1", "1", "60");
  line.set_carrier_lost();
  const uint32_t before = machine.now();
  EXPECT_THROW(kit.wait_for_input(), pc::ProgramEnd);
  // With the carrier gone the caller gets no message, and DTR is left alone because there is no
  // connection to drop.
  EXPECT_EQ(line.sent, esc + "[0m");
  EXPECT_TRUE(line.dtr_changes.empty());
  EXPECT_EQ(line.calls.back(), "serial_close");
  EXPECT_GE(machine.now() - before, 17u);  // the notice stood for KitSettings 4 ticks
}

TEST_F(CallClock, GivenTheCarrierWatchOffWhenTheCarrierIsLostThenTheKeyWaitGoesOn) {
  settings.set(7, 0);
  start("1", "1", "60");
  line.set_carrier_lost();
  // The key gives the wait an end; with the watch off, the lost carrier does not provide one.
  machine.press(support::typed_key('k'), machine.now() + 40);
  kit.wait_for_input();
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

}  // namespace
