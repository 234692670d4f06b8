// The real door run as Linux boards run one: COM1=stdio, the caller's pty on
// its standard input and output, handed over cooked (echo, line editing, CR
// LF translation), with no TERM set and the pty its controlling terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>

#include "door_room.h"
#include "remote_drop_files.h"
#include "support/pty_pair.h"
#include "terminal_settings.h"
#include "wall_caller.h"
#include "watched_terminal.h"

namespace e2e {
namespace {

const Post a_post {"Sam Stdio", {"first of three", "second of three", "third of three"}};

size_t occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// Every line end as CR LF, with no CR doubled in front.
bool line_ends_are_cr_lf(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r' || (i >= 2 && bytes[i - 2] == '\r'))) return false;
  return true;
}

class WallscrlStdio : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
    room.write(drop.path, drop.bytes);
    const int line = pty.slave_fd();
    cooked = pty.line_settings();
    flags = ::fcntl(line, F_GETFL);
    door = std::make_unique<support::DoorProcess>(room.launch_on_stdio({drop.command}, line));
  }

  const RemoteDropFile drop = remote_drop_file("DoorSys");  // port 1
  DoorRoom room;
  support::PtyPair pty;
  WatchedTerminal caller {pty, WatchedTerminal::Kind::bbs_caller};
  termios cooked {};
  int flags = 0;
  std::unique_ptr<support::DoorProcess> door;
};

TEST_F(WallscrlStdio, GivenACookedPtyOnStdioWhenTheCallerPostsReadsAndQuitsThenEachByteComesOnceAndThePtyIsGivenBack) {
  ASSERT_TRUE(cooked.c_lflag & ECHO);
  ASSERT_TRUE(cooked.c_lflag & ICANON);
  ASSERT_TRUE(cooked.c_oflag & ONLCR);

  ASSERT_NO_FATAL_FAILURE(see_title(caller));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_NO_FATAL_FAILURE(post_and_read_back(caller, drop.bbs_name, a_post));
  caller.type("q\r");
  EXPECT_EQ(door->wait_exit(exit_wait), 0) << room.log();
  caller.drain(std::chrono::milliseconds(100));

  // Each typed text comes back once as it is typed and once when read back.
  const std::string& line = caller.received();
  EXPECT_EQ(occurrences(line, a_post.name), 2u);
  for (const std::string& text : a_post.lines) EXPECT_EQ(occurrences(line, text), 2u) << text;
  EXPECT_TRUE(line_ends_are_cr_lf(line));
  EXPECT_EQ(room.read("WALLSCRL.TXT"), message_file_bytes(a_post.name, a_post.lines));
  EXPECT_TRUE(same_settings(pty.line_settings(), cooked));
  EXPECT_EQ(::fcntl(pty.slave_fd(), F_GETFL), flags);  // blocking again, as the board left it
  EXPECT_EQ(room.log(), "");
}

TEST_F(WallscrlStdio, GivenACallOnStdioWhenTheCallerHangsUpAtTheMenuThenTheDoorEndsPromptlyWithZero) {
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  const auto hung_up = std::chrono::steady_clock::now();
  pty.close_caller();  // SIGHUP to the door, then EIO on the pty
  const auto code = door->wait_exit(exit_wait);
  const auto took = std::chrono::steady_clock::now() - hung_up;
  EXPECT_EQ(code, 0) << room.log();
  EXPECT_LT(took, hangup_exit_bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_EQ(room.read("WALLSCRL.TXT"), room.sample("WALLSCRL.TXT"));
}

}  // namespace
}  // namespace e2e
