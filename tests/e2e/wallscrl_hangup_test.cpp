// The caller hangs up on the real door: whatever it was doing, it ends
// promptly with exit code 0 and leaves the wall message whole.
#include <gtest/gtest.h>

#include <chrono>

#include "door_room.h"
#include "remote_drop_files.h"
#include "support/pty_pair.h"
#include "wall_caller.h"
#include "watched_terminal.h"

namespace e2e {
namespace {

// Brings the call to the moment of the hang-up, from the menu.
using Approach = void (*)(WatchedTerminal&);

// One case of the test: the name becomes part of the test's name, and the approach runs once the
// menu is on the screen.
struct HangUpMoment {
  std::string name;
  Approach approach;
};

// GoogleTest finds this by its name and prints the case readably instead of as raw bytes.
void PrintTo(const HangUpMoment& moment, std::ostream* out) { *out << moment.name; }

void stay_at_menu(WatchedTerminal&) {}

// Returns at the header without waiting for the continue prompt, so the hang-up can fall while the
// door is still sending.
void start_the_art(WatchedTerminal& caller) {
  caller.type("r\r");
  ASSERT_TRUE(caller.wait_for(art_header)) << caller.recent();
}

// Leaves one line entered and a second without its Enter. Waiting for the echo of the last
// characters shows that the door has read them before the line drops.
void type_half_a_post(WatchedTerminal& caller) {
  caller.type("p\r");
  ASSERT_TRUE(caller.wait_for(name_prompt)) << caller.recent();
  caller.type("Gone Soon\r");
  ASSERT_TRUE(caller.wait_for(message_prompt)) << caller.recent();
  caller.type("the first line\r");
  ASSERT_TRUE(caller.wait_for("the first line")) << caller.recent();
  caller.type("half of a sec");
  ASSERT_TRUE(caller.wait_for("half of a sec")) << caller.recent();
}

class WallscrlHangUp : public ::testing::TestWithParam<HangUpMoment> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no door is started with an
    // empty program path.
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }
};

TEST_P(WallscrlHangUp, GivenACallOnPortOneWhenTheCallerHangsUpThenTheDoorEndsPromptlyWithZeroAndTheOldMessageWhole) {
  const RemoteDropFile drop = remote_drop_file("DoorSys");
  DoorRoom room;
  room.write(drop.path, drop.bytes);
  // Taken from the sample directory, not the door's copy, so the door cannot have changed what the
  // result is compared with.
  const std::string old_message = room.sample("WALLSCRL.TXT");
  support::PtyPair pty;
  pty.slave_fd();
  WatchedTerminal caller(pty, WatchedTerminal::Kind::bbs_caller);
  support::DoorLaunch launch = room.launch({drop.command});
  launch.environment["COM1"] = pty.slave_path();
  support::DoorProcess door(launch);
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_NO_FATAL_FAILURE(GetParam().approach(caller));

  // The clock starts before the close, so the whole hang-up is measured. Waiting up to 20 seconds
  // against a bound of 2 lets a slow exit report its time: an exit after 3 seconds still gives its
  // code but fails the bound.
  const auto hung_up = std::chrono::steady_clock::now();
  pty.close_caller();
  const auto code = door.wait_exit(exit_wait);
  const auto took = std::chrono::steady_clock::now() - hung_up;

  EXPECT_EQ(code, 0) << room.log();
  EXPECT_LT(took, hangup_exit_bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_EQ(room.read("WALLSCRL.TXT"), old_message);
  // A second file whose name differs only in case would make this 2.
  EXPECT_EQ(room.names_matching("wallscrl.txt").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachMoment, WallscrlHangUp,
                         ::testing::Values(HangUpMoment {"AtTheMenu", stay_at_menu},
                                           HangUpMoment {"DuringTheArt", start_the_art},
                                           HangUpMoment {"InTheMiddleOfAPost", type_half_a_post}),
                         [](const ::testing::TestParamInfo<HangUpMoment>& run) { return run.param.name; });

}  // namespace
}  // namespace e2e
