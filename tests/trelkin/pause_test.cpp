/*
 * The pause runs on the scripted machine's virtual clock, so its length is measured in ticks
 * without real waiting. The cases check that it ends at the rounded start second plus n, also
 * across midnight, and that it swallows keys falling within it but leaves later ones.
 */
#include "trelkin/pause.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

// About 18.2 ticks, from 1800B0h ticks in 86400 seconds.
constexpr double ticks_per_second = static_cast<double>(pc::ticks_per_day) / 86400.0;

// Rounds to the nearest tick: 3600 seconds are 65543.33 ticks, so 65543.
uint32_t ticks_at(double seconds) { return static_cast<uint32_t>(std::lround(seconds * ticks_per_second)); }

struct PauseRig {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};

  // Runs a pause from `start_seconds` past midnight; the virtual seconds it took.
  double pause_from(double start_seconds, int16_t n) {
    machine.set_time(ticks_at(start_seconds));
    const uint64_t before = machine.now();
    trelkin::pause_seconds(machine, n);
    uint64_t after = machine.now();
    // now() wraps at midnight. From 86399.7 the pause starts at tick 1573035 and, if it ends at
    // 37, the added day gives 42 ticks, about 2.3 seconds. This holds for pauses shorter than a
    // day.
    if (after < before) after += pc::ticks_per_day;
    return static_cast<double>(after - before) / ticks_per_second;
  }
};

// A start of 3600.4 rounds to 3600, so with n = 2 the pause ends at 3602, after 1.6 seconds.
struct PauseCase {
  const char* name;
  double start;      // seconds past midnight
  int16_t n;
  double expected;   // seconds the pause lasts: to round(start) + n
};

class PauseLength : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseLength, EndsWhenTheTimeOfDayReachesTheRoundedStartPlusN) {
  const auto& c = GetParam();
  PauseRig rig;
  const double took = rig.pause_from(c.start, c.n);
  // One tick is the clock's grain.
  EXPECT_NEAR(took, c.expected, 1.5 / ticks_per_second) << c.name;
  // Rounding the start shifts the length by half a second at most, and one more tick is allowed
  // for the clock's grain.
  EXPECT_GE(took, c.n - 0.5 - 1 / ticks_per_second);
  EXPECT_LE(took, c.n + 0.5 + 1 / ticks_per_second);
}

// Tests are named by index because GoogleTest does not accept spaces or commas in parameter names.
INSTANTIATE_TEST_SUITE_P(
    Pauses, PauseLength,
    ::testing::Values(PauseCase {"on a whole second", 3600.0, 2, 2.0},
                      PauseCase {"start rounded down", 3600.4, 2, 1.6},
                      PauseCase {"start rounded up", 3600.6, 2, 2.4},
                      PauseCase {"one second", 100.0, 1, 1.0},
                      PauseCase {"last second before midnight, rounded up to midnight", 86399.7, 2, 2.3},
                      PauseCase {"last second before midnight, rounded down", 86399.2, 1, 0.8},
                      PauseCase {"started just after midnight", 0.1, 2, 1.9}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(Pause, ZeroSecondsOnAWholeSecondReturnsAtOnce) {
  PauseRig rig;
  EXPECT_LT(rig.pause_from(500.0, 0), 1.5 / ticks_per_second);
}

TEST(Pause, KeysTypedBeforeAndDuringThePauseAreReadAndDropped) {
  PauseRig rig;
  const uint32_t start = ticks_at(7200.0);
  rig.machine.type("ab");
  // Two seconds are about 36 ticks, so keys at 5 and 20 fall inside the pause and one at 200 well
  // after it.
  rig.machine.press(support::typed_key('\x1b'), start + 5);
  rig.machine.press(support::extended_key(0x48), start + 20);
  rig.machine.press(support::typed_key('z'), start + 200);  // long after the pause
  rig.pause_from(7200.0, 2);
  // Only buffered keys are counted; the 'z' is still held back by its tick.
  EXPECT_EQ(rig.machine.keys_waiting(), 0u);
  // The key due after the pause is still to come and reaches the program.
  rig.machine.set_time(start + 201);
  pc::Registers in, out;
  in.ax = 0x0000;
  // Function 0 of interrupt 16h waits for a key, so had the pause eaten the 'z' the script would
  // be exhausted here.
  rig.machine.interrupt(0x16, in, out);
  EXPECT_EQ(out.al(), 'z');
}

}  // namespace
