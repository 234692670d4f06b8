// A whole call of the real door with a caller on serial port 1, for each
// kind of drop file: COM1 names the pty whose far side the test plays.
#include <gtest/gtest.h>
#include <termios.h>

#include "door_room.h"
#include "remote_drop_files.h"
#include "support/pty_pair.h"
#include "terminal_settings.h"
#include "wall_caller.h"
#include "watched_terminal.h"

namespace e2e {
namespace {

const Post a_post {"Pat Poster", {"line one", "line two, with a comma after two", "line three"}};
// The comma splits the stored line into two rows when it is read back.
const std::vector<std::string> a_post_rows {"line one", "line two", "with a comma after two", "line three"};

class WallscrlCall : public ::testing::TestWithParam<RemoteDropFile> {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }
};

TEST_P(WallscrlCall, GivenACallerOnPortOneWhenTheyReadPostReadBackAndQuitThenTheyHadEveryScreenAndThePostIsStored) {
  const RemoteDropFile& drop = GetParam();
  DoorRoom room;
  room.write(drop.path, drop.bytes);
  support::PtyPair pty;
  pty.slave_fd();  // held, so the caller's side never takes a line not yet opened for one closed
  const termios before = pty.line_settings();
  WatchedTerminal caller(pty, WatchedTerminal::Kind::bbs_caller);
  support::DoorLaunch launch = room.launch({drop.command});
  launch.environment["COM1"] = pty.slave_path();
  support::DoorProcess door(launch);

  ASSERT_NO_FATAL_FAILURE(see_title(caller));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_NO_FATAL_FAILURE(read_wall(caller, sample_poster, {sample_first_line}));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_NO_FATAL_FAILURE(post_message(caller, a_post));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  EXPECT_EQ(room.read("WALLSCRL.TXT"), message_file_bytes(a_post.name, a_post.lines));
  ASSERT_NO_FATAL_FAILURE(read_wall(caller, a_post.name, a_post_rows));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  caller.type("q\r");

  EXPECT_EQ(door.wait_exit(exit_wait), 0) << room.log();
  caller.drain(std::chrono::milliseconds(100));
  EXPECT_TRUE(caller.received().ends_with("\x1b[0m")) << caller.recent();  // the caller's colours reset last
  EXPECT_TRUE(same_settings(pty.line_settings(), before));
  EXPECT_EQ(room.names_matching("wallscrl.txt"), std::vector<std::string> {"WALLSCRL.TXT"});
  EXPECT_EQ(room.read("WALLSCRL.TXT"), message_file_bytes(a_post.name, a_post.lines));
  EXPECT_EQ(room.log(), "");
}

INSTANTIATE_TEST_SUITE_P(EachDropFileKind, WallscrlCall, ::testing::ValuesIn(remote_drop_files()),
                         [](const ::testing::TestParamInfo<RemoteDropFile>& run) { return run.param.kind; });

}  // namespace
}  // namespace e2e
