// The real door on a Linux board: a board's stdio pty that must see nothing
// but the call and get its settings back however the door ends, a telnet
// caller whose Enter is CR LF, a sysop's terminal that goes away while the
// caller's line is a device of its own, and a sysop watching a caller read
// a large wall.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "kit/local_terminal.h"
#include "pc/host/cp437.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

#include "door_room.h"
#include "remote_drop_files.h"
#include "support/pty_pair.h"
#include "terminal_settings.h"
#include "wall_caller.h"
#include "watched_terminal.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class WallscrlBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }

  // A door started on `pty` as a board's stdio door (cooked, no TERM, the
  // pty its controlling terminal) with `command` as its command line.
  std::unique_ptr<support::DoorProcess> start_on_stdio(support::PtyPair& pty, const std::string& command) {
    return std::make_unique<support::DoorProcess>(room.launch_on_stdio({command}, pty.slave_fd()));
  }

  const RemoteDropFile drop = remote_drop_file("DoorSys");  // port 1
  DoorRoom room;
};

TEST_F(WallscrlBoard, GivenAStdioDoorThenTheCallerGetsNothingOfTheLocalScreenBeforeOrDuringTheCall) {
  room.write(drop.path, drop.bytes);
  support::PtyPair pty;
  WatchedTerminal caller(pty, WatchedTerminal::Kind::bbs_caller);
  auto door = start_on_stdio(pty, drop.command);
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  caller.type("q\r");
  EXPECT_EQ(door->wait_exit(exit_wait), 0) << room.log();
  caller.drain(100ms);
  // The kit clears the caller's screen first; the local screen's painter
  // would have hidden the cursor and drawn 25 rows before it.
  EXPECT_TRUE(caller.received().starts_with("\x1b[0m\x1b[2J")) << ::testing::PrintToString(caller.received().substr(0, 80));
  EXPECT_EQ(caller.received().find("\x1b[?25"), std::string::npos);
}

TEST_F(WallscrlBoard, GivenAStdioDoorWithAnUnusableDropFileThenTheCallerGetsTheErrorLineAlone) {
  support::PtyPair pty;
  const termios cooked = pty.line_settings();
  auto door = start_on_stdio(pty, "node1\\door.sys");  // no such file
  EXPECT_EQ(door->wait_exit(exit_wait), 0) << room.log();
  pty.close_slave();
  std::string got;
  for (std::string more; !(more = pty.read_available(300ms)).empty();) got += more;
  EXPECT_EQ(got, "\r\nERROR: NODE1\\DOOR.SYS not found or BBS type not recognized\r\n");
  EXPECT_TRUE(same_settings(pty.line_settings(), cooked));
}

// A board (or a person) ending a stdio door with a signal: the pty the board
// shares is handed back exactly as the board left it, file flags included.
TEST_F(WallscrlBoard, GivenAStdioDoorEndedByASignalThenThePtyIsExactlyAsTheBoardLeftIt) {
  room.write(drop.path, drop.bytes);
  for (int sig : {SIGTERM, SIGINT}) {
    support::PtyPair pty;
    const int line = pty.slave_fd();
    const termios cooked = pty.line_settings();
    const int flags = ::fcntl(line, F_GETFL);
    ASSERT_EQ(flags & O_NONBLOCK, 0);
    WatchedTerminal caller(pty, WatchedTerminal::Kind::bbs_caller);
    auto door = start_on_stdio(pty, drop.command);
    ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name)) << sig;
    ASSERT_EQ(::kill(door->pid(), sig), 0);
    EXPECT_EQ(door->wait_exit(exit_wait), 128 + sig) << sig;
    EXPECT_TRUE(same_settings(pty.line_settings(), cooked)) << sig;
    EXPECT_EQ(::fcntl(line, F_GETFL), flags) << sig;
  }
}

// A telnet client sends CR LF for Enter: each field ends once, a blank line
// ends the post, and no LF reaches a field or the message file.
TEST_F(WallscrlBoard, GivenATelnetCallerWhoseEnterIsCrLfWhenTheyPostThenABlankLineEndsItAndNoLfIsStored) {
  room.write(drop.path, drop.bytes);
  support::PtyPair pty;
  pty.slave_fd();
  WatchedTerminal caller(pty, WatchedTerminal::Kind::bbs_caller);
  support::DoorProcess door(room.launch_on_com1({drop.command}, pty.slave_path()));
  const Post post {"Tel Net", {"one", "two", "three"}};

  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_NO_FATAL_FAILURE(post_message(caller, post, "\r\n"));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  EXPECT_EQ(room.read("WALLSCRL.TXT"), message_file_bytes(post.name, post.lines));
  caller.type("r\r\n");
  ASSERT_TRUE(caller.wait_for(continue_prompt)) << caller.recent();
  for (size_t i = 0; i < post.lines.size(); ++i) EXPECT_EQ(caller.cells(4 + static_cast<int>(i), 3, 5).find(post.lines[i]), 0u);
  caller.type("\r\n");
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  caller.type("q\r\n");
  EXPECT_EQ(door.wait_exit(exit_wait), 0) << room.log();
}

// A caller on a pty as COM1, and the sysop's terminal (80 x 25) on the
// door's own standard streams.
struct WatchedCall {
  WatchedCall(const DoorRoom& room, const std::string& command) : door(launch(room, command)) {}

  support::DoorLaunch launch(const DoorRoom& room, const std::string& command) {
    line.slave_fd();
    winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    EXPECT_EQ(::ioctl(local.master_fd(), TIOCSWINSZ, &size), 0);
    support::DoorLaunch launch = room.launch_on_com1({command}, line.slave_path());
    launch.stdin_fd = launch.stdout_fd = local.slave_fd();
    launch.controlling_terminal = true;
    launch.environment["TERM"] = "xterm";
    return launch;
  }

  support::PtyPair line;
  WatchedTerminal caller {line, WatchedTerminal::Kind::bbs_caller};
  support::PtyPair local;
  WatchedTerminal sysop {local, WatchedTerminal::Kind::local_utf8};
  support::DoorProcess door;
};

// Row `row` of the local screen the caller's bytes draw, as UTF-8: the
// emulator in its window of 23 rows, fed every byte the caller got.
std::string replayed_row(const std::string& bytes, int row) {
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  hatchtpl::LocalTerminal terminal(machine);
  terminal.reset_local_screen();
  terminal.write_local(bytes);
  std::string text;
  for (int column = 1; column <= 80; ++column)
    text += pc::cp437_to_utf8(static_cast<uint8_t>(machine.char_at(row, column)));
  return text;
}

// A wall of a quarter of a megabyte shows on the sysop's screen as on the
// caller's line: the local screen holds what the caller's bytes draw.
TEST_F(WallscrlBoard, GivenALargeWallWhenACallerReadsItThenTheSysopsScreenShowsWhatTheCallersBytesDraw) {
  room.write(drop.path, drop.bytes);
  const std::string art = room.read("scrawl.ans");
  ASSERT_FALSE(art.empty());
  std::string wall;
  while (wall.size() < 250'000) wall += art;
  room.write("scrawl.ans", wall);
  WatchedCall call(room, drop.command);
  WatchedTerminal& caller = call.caller;
  WatchedTerminal& sysop = call.sysop;

  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  caller.type("r\r");
  // Both terminals are read in turn: a door whose screen nobody reads would wait to draw it.
  const auto deadline = std::chrono::steady_clock::now() + 4 * prompt_wait;
  while (caller.received().find(continue_prompt) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    caller.drain(5ms);
    sysop.drain(5ms);
  }
  ASSERT_NE(caller.received().find(continue_prompt), std::string::npos) << caller.recent();
  ASSERT_TRUE(sysop.wait_for_screen(21, centred_column(continue_prompt), continue_prompt)) << sysop.recent();
  sysop.drain(200ms);
  ASSERT_GT(caller.received().size(), wall.size());
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(sysop.row(row), replayed_row(caller.received(), row)) << "row " << row;
  caller.type("\r");
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  caller.type("q\r");
  EXPECT_EQ(call.door.wait_exit(exit_wait), 0) << room.log();
}

// The sysop's terminal closes in the middle of a call on a line of its own:
// the caller goes on, and the call ends as every call does.
TEST_F(WallscrlBoard, GivenACallerOnADeviceWhenTheSysopsTerminalGoesAwayThenTheCallGoesOnToItsOwnEnd) {
  room.write(drop.path, drop.bytes);
  WatchedCall call(room, drop.command);
  WatchedTerminal& caller = call.caller;
  WatchedTerminal& sysop = call.sysop;

  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_TRUE(sysop.wait_for_screen(7, centred_column(menu_prompt), menu_prompt)) << sysop.recent();
  call.local.close_caller();  // SIGHUP, then EIO on the terminal
  const Post post {"Still Here", {"the call went on"}};
  ASSERT_NO_FATAL_FAILURE(post_message(caller, post));
  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  caller.type("q\r");
  EXPECT_EQ(call.door.wait_exit(exit_wait), 0) << room.log();
  caller.drain(100ms);
  EXPECT_TRUE(caller.received().ends_with("\x1b[0m")) << caller.recent();
  EXPECT_EQ(room.read("WALLSCRL.TXT"), message_file_bytes(post.name, post.lines));
}

}  // namespace
}  // namespace e2e
