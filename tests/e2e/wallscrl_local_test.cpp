// A local call of the real door (no command line) with the sysop's terminal
// a pty: the door draws its text screen there, status rows included, reads
// the sysop's keys from it and gives it back as it found it.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "door_room.h"
#include "support/pty_pair.h"
#include "terminal_settings.h"
#include "wall_caller.h"
#include "watched_terminal.h"

namespace e2e {
namespace {

const std::string alt_x = "\x1bx";  // as a terminal sends Alt-X
const std::string cursor_shown = "\x1b[?25h";
const std::string cursor_hidden = "\x1b[?25l";

// The kit's banner with the emulation tag of a local call (AVATAR) and no multitasker.
std::string local_banner() {
  std::string banner = full_row(" Hatchwerk v2.50");
  banner.replace(65, 7, "  (AVT)");
  banner.replace(73, 6, " (DOS)");
  return banner;
}

class WallscrlLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }
};

TEST_F(WallscrlLocal, GivenNoCommandLineOnATerminalWhenTheSysopPressesAltXAtTheMenuThenTheCallEndsAndItIsBack) {
  DoorRoom room;
  support::PtyPair pty;
  winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(::ioctl(pty.master_fd(), TIOCSWINSZ, &size), 0);
  const int terminal = pty.slave_fd();
  const termios before = pty.line_settings();
  WatchedTerminal screen(pty, WatchedTerminal::Kind::local_utf8);
  support::DoorLaunch launch = room.launch({});
  launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = terminal;
  launch.controlling_terminal = true;
  launch.environment["TERM"] = "xterm";
  launch.environment["COM1"] = std::nullopt;
  support::DoorProcess door(launch);

  ASSERT_TRUE(screen.wait_for_screen(11, centred_column(title_text), title_text)) << screen.recent();
  ASSERT_TRUE(screen.wait_for_screen(7, centred_column(menu_prompt), menu_prompt)) << screen.recent();
  ASSERT_TRUE(screen.wait_for_screen(25, 42, "Local Mode")) << screen.recent();
  screen.drain(std::chrono::milliseconds(200));
  expect_menu_rows(screen, "");
  EXPECT_EQ(screen.row(11), full_row(""));  // the title is gone
  EXPECT_EQ(screen.row(24), local_banner());
  EXPECT_EQ(screen.cells(25, 1, 8), " Unknown");
  EXPECT_EQ(screen.cells(25, 42, 10), "Local Mode");

  screen.type(alt_x);
  EXPECT_EQ(door.wait_exit(exit_wait), 0);
  screen.drain(std::chrono::milliseconds(200));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.row(row), full_row("")) << "row " << row;
  EXPECT_TRUE(same_settings(pty.line_settings(), before));
  const std::string& out = screen.received();
  ASSERT_NE(out.rfind(cursor_shown), std::string::npos);
  EXPECT_TRUE(out.rfind(cursor_hidden) == std::string::npos || out.rfind(cursor_hidden) < out.rfind(cursor_shown));
}

}  // namespace
}  // namespace e2e
