// The host machine on a real terminal: a pty pair whose slave is the child's
// standard input and output, as a sysop's terminal would be.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "pc/host/host_machine.h"
#include "pc/program_end.h"
#include "support/scratch_dir.h"

namespace {

// Serves twice: as the child's alarm, and as the limit for each wait on its pipe.
constexpr int guard_seconds = 20;  // a child that hangs is killed and the test fails

// The child's side of the two pipes that pace a test: it reports with a byte
// and waits for the parent's go-ahead.
struct ChildLink {
  int to_parent = -1, from_parent = -1;
  // The `!` is there because GCC still warns about an unused write result when it is merely cast
  // to void.
  void report(char c) const { (void)!::write(to_parent, &c, 1); }
  void report(const void* data, size_t n) const { (void)!::write(to_parent, data, n); }
  // Returns on a byte or at end of input, so a child is not left waiting here once the parent's
  // end is closed.
  void wait_go() const {
    char c;
    (void)!::read(from_parent, &c, 1);
  }
};

// Compares field by field, since padding in the struct may differ. The speeds go through their
// accessors because where they are stored depends on the platform.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The parent's handle on the child. A test usually waits for a report, looks at the terminal,
// calls go(), then wait(), and reads output() last.
class ChildOnPty {
 public:
  // Runs `body` in a child process whose standard input and output are the
  // slave of a fresh pty (its controlling terminal); the child exits with
  // the body's result.
  // With `controlling` false the pty is not the child's controlling
  // terminal, so its hang-up shows only as end of input, never as SIGHUP.
  explicit ChildOnPty(const std::function<int(const ChildLink&)>& body, int stdout_fd = -1,
                      bool controlling = true) {
    // The parent keeps its own slave descriptor open, so the terminal and its settings can still
    // be examined after the child has ended.
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios t {};
    ::tcgetattr(slave_, &t);
    t.c_cc[VERASE] = 0x08;  // settings of its own, to see them come back exactly
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::tcgetattr(slave_, &found_);
    // `up` carries reports to the parent, `down` the go-aheads. Each side closes the ends it does
    // not use; otherwise the parent would not see end of input when the child dies.
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    // What the test program has buffered must not be written again by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::alarm(guard_seconds);
      ::setsid();
      // Works only for a session leader without a terminal, which is why setsid comes first.
      if (controlling) ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, STDIN_FILENO);
      ::dup2(stdout_fd >= 0 ? stdout_fd : slave_, STDOUT_FILENO);
      ::close(master_);
      ::close(up[0]);
      ::close(down[1]);
      ChildLink link {up[1], down[0]};
      // 98 marks an exception that escaped the body, apart from the codes the bodies return
      // themselves.
      int code = 99;
      try {
        code = body(link);
      } catch (...) {
        code = 98;
      }
      // _exit skips the exit handlers and the stdio flush inherited from the test program, so
      // buffered output is pushed out by hand first.
      std::fflush(stdout);
      ::_exit(code);
    }
    ::close(up[1]);
    ::close(down[0]);
    from_child_ = up[0];
    to_child_ = down[1];
    // Started after the fork, so the child has no copy of it. Without a reader on the master, a
    // child drawing a full screen could block once the pty's buffer is full.
    drain_ = std::thread([this] { drain(); });
  }

  ~ChildOnPty() {
    // A test that stopped early leaves the child running; it is killed and reaped here. The drain
    // thread must be joined before the master it polls is closed.
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    stop_drain();
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
    ::close(from_child_);
    ::close(to_child_);
  }

  // The child's next report byte ('?' when it sends none in time).
  char next_report() {
    char c = '?';
    read_exactly(&c, 1);
    return c;
  }
  // Loops because a pipe may hand over fewer bytes than asked. Gives false on a timeout or when
  // the child has closed its end, and the time limit starts anew for each piece.
  bool read_exactly(void* data, size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
      pollfd fd {from_child_, POLLIN, 0};
      if (::poll(&fd, 1, guard_seconds * 1000) <= 0) return false;
      const ssize_t got = ::read(from_child_, p, n);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  void go() const { (void)!::write(to_child_, "g", 1); }
  // Bytes written to the master arrive at the slave as if typed, and pass through whatever
  // terminal mode is then in force.
  void type(const std::string& bytes) const { (void)!::write(master_, bytes.data(), bytes.size()); }
  // The far side of the terminal goes away.
  void hang_up() {
    // The thread must be off the descriptor before it is closed. The child closed its own copy
    // after the fork, so this close is the last one and really hangs up the slave.
    stop_drain();
    ::close(master_);
    // Keeps output() and the destructor from using a descriptor number that may since belong to
    // something else.
    master_ = -1;
  }
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // From here on the pid may be reused, so the destructor must not send it a signal.
    reaped_ = true;
    return status;
  }
  termios settings_now() const {
    termios t {};
    ::tcgetattr(slave_, &t);
    return t;
  }
  const termios& settings_found() const { return found_; }
  // What the child wrote on its terminal; once it has ended, all of it.
  std::string output() {
    // Once the child is reaped nothing more is coming: the thread is stopped, leaving a single
    // reader, and the rest is taken until poll finds nothing. Before that, the caller gets what
    // has been collected so far.
    if (reaped_ && master_ >= 0) {
      stop_drain();
      char buffer[4096];
      pollfd fd {master_, POLLIN, 0};
      ssize_t n;
      while (::poll(&fd, 1, 0) > 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0)
        output_.append(buffer, static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  pid_t pid() const { return pid_; }

 private:
  void drain() {
    char buffer[4096];
    while (!stop_) {
      pollfd fd {master_, POLLIN, 0};
      // The 20 ms limit is how soon a request to stop is noticed when the terminal is silent.
      if (::poll(&fd, 1, 20) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        ::usleep(5000);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buffer, static_cast<size_t>(n));
    }
  }
  void stop_drain() {
    stop_ = true;
    // May be called repeatedly: after the first join the thread is no longer joinable, so hang_up,
    // output and the destructor can each call it.
    if (drain_.joinable()) drain_.join();
  }

  int master_ = -1, slave_ = -1;
  int from_child_ = -1, to_child_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  termios found_ {};
  std::thread drain_;
  std::atomic<bool> stop_ {false};
  std::mutex mutex_;
  std::string output_;
};

char* program_name[] = {const_cast<char*>("door"), nullptr};

// The high byte of AX selects the service. Under vector 0x16, 0x0000 reads a key, 0x0100 asks
// whether one waits and 0x0200 gives the shift flags.
pc::Registers call(pc::Machine& m, uint8_t vector, uint16_t ax) {
  pc::Registers in, out;
  in.ax = ax;
  m.interrupt(vector, in, out);
  return out;
}

TEST(HostTerminal, GivenTerminalWhenMachineRunsThenRawModeAndAfterItsEndTheSettingsAsFound) {
  ChildOnPty child([](const ChildLink& link) {
    {
      // The inner block ends the machine before 'D' is reported, so the parent's second look sees
      // what its destructor left. Waiting after each report holds the state still meanwhile.
      pc::HostMachine m(1, program_name);
      m.console_write("HELLO");
      m.sync();
      link.report('R');
      link.wait_go();
    }
    link.report('D');
    link.wait_go();
    return 0;
  });
  ASSERT_EQ(child.next_report(), 'R');
  const termios raw = child.settings_now();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_lflag & ISIG, 0u);  // Ctrl-C is a key, as on the PC
  child.go();
  ASSERT_EQ(child.next_report(), 'D');
  EXPECT_TRUE(same_settings(child.settings_now(), child.settings_found()));
  child.go();
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string out = child.output();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);  // the screen drawn, not the text echoed raw
  EXPECT_NE(out.find("HELLO"), std::string::npos);
  // Searches from the end, because earlier drawing may contain the same sequence.
  const size_t below = out.rfind("\x1b[0m\x1b[25;1H\r");  // the cursor below the screen, shown
  ASSERT_NE(below, std::string::npos);
  EXPECT_NE(out.find("\n\x1b[?25h", below), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);  // the final screen stays on the terminal
}

TEST(HostTerminal, GivenRawTerminalWhenSigtermArrivesThenSettingsAsFoundAndTheProcessDiesOfIt) {
  ChildOnPty child([](const ChildLink& link) -> int {
    pc::HostMachine m(1, program_name);
    m.sync();
    link.report('R');
    for (;;) call(m, 0x28, 0);  // a door idling for a key
  });
  ASSERT_EQ(child.next_report(), 'R');
  EXPECT_EQ(child.settings_now().c_lflag & ICANON, 0u);
  ::kill(child.pid(), SIGTERM);
  const int status = child.wait();
  // The process must end by the signal itself, not by an exit code, so that whoever started it
  // sees the true cause.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(same_settings(child.settings_now(), child.settings_found()));
  EXPECT_NE(child.output().find("\x1b[?25h"), std::string::npos);
}

TEST(HostTerminal, GivenTypedBytesWhenTheDoorReadsKeysThenBiosKeysWithAltHeldForAltKeys) {
  ChildOnPty child([](const ChildLink& link) {
    pc::HostMachine m(1, program_name);
    m.sync();
    link.report('R');
    uint16_t got[5];
    got[0] = call(m, 0x16, 0x0000).ax;  // Up
    got[1] = call(m, 0x16, 0x0000).ax;  // x
    // Spins until Alt-X is at the head of the buffer, so that the flags asked for next belong to
    // it.
    while (call(m, 0x16, 0x0100).zero()) {
    }
    got[2] = call(m, 0x16, 0x0200).al() & 0x08;  // Alt held while Alt-X waits first
    got[3] = call(m, 0x16, 0x0000).ax;          // Alt-X
    link.report(got, 4 * sizeof got[0]);
    got[4] = call(m, 0x16, 0x0000).ax;  // a lone Esc, once nothing follows it
    link.report(&got[4], sizeof got[4]);
    return 0;
  });
  ASSERT_EQ(child.next_report(), 'R');
  // Three keys in five bytes: ESC [ A is Up, then a plain x, then ESC x for Alt-X.
  child.type("\x1b[Ax\x1bx");
  uint16_t got[4] {};
  ASSERT_TRUE(child.read_exactly(got, sizeof got));
  // Scan code in the high byte, character in the low one: Up is 0x48 with no character, x is 0x2D
  // with 0x78, and Alt-X keeps 0x2D with a zero character.
  EXPECT_EQ(got[0], 0x4800);
  EXPECT_EQ(got[1], 0x2D78);
  EXPECT_EQ(got[2], 0x08);
  EXPECT_EQ(got[3], 0x2D00);
  // Sent only after the first four answers are back, so no later byte can turn this Esc into the
  // start of a sequence.
  child.type("\x1b");
  uint16_t esc = 0;
  ASSERT_TRUE(child.read_exactly(&esc, sizeof esc));
  EXPECT_EQ(esc, 0x011B);
  EXPECT_EQ(child.wait(), 0);
}

TEST(HostTerminal, GivenControlKeysThatWouldSignalWhenTypedThenTheyAreKeysAndTheProgramGoesOn) {
  ChildOnPty child([](const ChildLink& link) {
    pc::HostMachine m(1, program_name);
    m.sync();
    link.report('R');
    uint8_t got[3];
    for (uint8_t& c : got) c = call(m, 0x16, 0x0000).al();
    link.report(got, sizeof got);
    return 0;
  });
  ASSERT_EQ(child.next_report(), 'R');
  child.type("\x03\x1c\x1a");  // Ctrl-C, Ctrl-\, Ctrl-Z
  uint8_t got[3] {};
  ASSERT_TRUE(child.read_exactly(got, sizeof got));
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[1], 0x1c);
  EXPECT_EQ(got[2], 0x1a);
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(HostTerminal, GivenHeldTerminalThenNothingIsDrawnOrReadUntilItIsKeptAndConsoleTextIsPlain) {
  ChildOnPty child([](const ChildLink& link) {
    pc::HostMachine m(1, program_name);
    m.hold_terminal();
    m.console_write("ERROR: held\r\n");
    m.sync();
    ::usleep(100000);
    // Typed bytes are already on their way from the parent, so a machine that read the terminal
    // while holding it would report 'K'.
    const bool key = !call(m, 0x16, 0x0100).zero();
    link.report(key ? 'K' : 'N');
    link.wait_go();
    m.keep_terminal();
    m.console_write("KEPT");
    m.sync();
    link.report('D');
    link.wait_go();
    return 0;
  });
  child.type("abc");
  EXPECT_EQ(child.next_report(), 'N');
  EXPECT_TRUE(same_settings(child.settings_now(), child.settings_found()));
  child.go();
  ASSERT_EQ(child.next_report(), 'D');
  EXPECT_EQ(child.settings_now().c_lflag & ICANON, 0u);  // raw once kept
  child.go();
  EXPECT_EQ(child.wait(), 0);
  const std::string out = child.output();
  const size_t plain = out.find("ERROR: held");
  const size_t drawn = out.find("\x1b[");
  ASSERT_NE(plain, std::string::npos);
  EXPECT_GT(drawn, plain);  // nothing of the screen before it (only the cooked echo of "abc")
  // npos is the largest size_t, so the comparison above would also pass with no escape sequence at
  // all; this check rules that out.
  ASSERT_NE(drawn, std::string::npos);
  EXPECT_NE(out.find("KEPT", drawn), std::string::npos);
}

// A door polling and idling until its program ends; exits 40 + the end's code.
int poll_until_the_end(const ChildLink& link) {
  pc::HostMachine m(1, program_name);
  m.sync();
  link.report('R');
  try {
    for (;;) {
      call(m, 0x16, 0x0100);
      call(m, 0x28, 0);
    }
  } catch (const pc::ProgramEnd& end) {
    // An end with code 0 exits as 40, which cannot be confused with a body that simply returned 0
    // or with the 98 of a stray exception.
    return 40 + end.exit_code;
  }
}

TEST(HostTerminal, GivenLocalTerminalWhenItHangsUpThenTheNextKeyboardPollEndsTheProgram) {
  for (bool controlling : {true, false}) {  // by SIGHUP, and by end of input alone
    ChildOnPty child(poll_until_the_end, -1, controlling);
    ASSERT_EQ(child.next_report(), 'R');
    child.hang_up();
    const int status = child.wait();
    // A hang-up must become an orderly program end, so dying of SIGHUP fails here.
    ASSERT_TRUE(WIFEXITED(status)) << controlling;
    EXPECT_EQ(WEXITSTATUS(status), 40) << controlling;
  }
}

TEST(HostTerminal, GivenTheCallersLineElsewhereWhenTheLocalTerminalHangsUpThenTheProgramGoesOn) {
  for (bool controlling : {true, false}) {
    ChildOnPty child(
        [](const ChildLink& link) {
          pc::HostMachine m(1, program_name);
          m.keep_call_without_terminal();
          m.sync();
          link.report('R');
          link.wait_go();
          // The same poll and idle calls that end the program in the test above, made after the
          // hang-up. A ProgramEnd thrown here is not caught by the body and would show as exit
          // code 98.
          for (int i = 0; i < 3; ++i) {
            call(m, 0x16, 0x0100);
            call(m, 0x28, 0);
          }
          m.console_write("after");
          m.sync();
          link.report('A');
          return 0;
        },
        -1, controlling);
    ASSERT_EQ(child.next_report(), 'R');
    child.hang_up();
    // The pipe still works without the terminal, so the go-ahead can be given once the hang-up is
    // complete.
    child.go();
    EXPECT_EQ(child.next_report(), 'A') << controlling;
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << controlling;
    EXPECT_EQ(WEXITSTATUS(status), 0) << controlling;
  }
}

TEST(HostTerminal, GivenReleasedTerminalThenSettingsAsFoundAndNothingDrawnOrRead) {
  ChildOnPty child([](const ChildLink& link) {
    pc::HostMachine m(1, program_name);
    m.sync();
    m.release_terminal();
    link.report('L');
    link.wait_go();
    m.console_write("SECRET");
    m.sync();
    ::usleep(100000);
    const bool key = !call(m, 0x16, 0x0100).zero();
    link.report(key ? 'K' : 'N');
    return 0;
  });
  ASSERT_EQ(child.next_report(), 'L');
  EXPECT_TRUE(same_settings(child.settings_now(), child.settings_found()));
  // The Enter completes a line, so even in normal mode the bytes are ready to be read; 'N'
  // therefore means the machine did not take them.
  child.type("abc\r");
  child.go();
  EXPECT_EQ(child.next_report(), 'N');
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(child.output().find("SECRET"), std::string::npos);
}

TEST(HostTerminal, GivenCommandInterpreterThenItGetsTheTerminalInNormalModeAndTheScreenIsRedrawn) {
  support::ScratchDir dir;
  const std::string report = dir.file("stty.txt");
  // stty reports on its standard input, which is the pty, so the file records the mode the
  // interpreter was given. Exit code 3 is a value to recognise in the result.
  const std::string script = dir.write("shell.sh", "#!/bin/sh\nstty -a > '" + report + "'\nexit 3\n");
  ::chmod(script.c_str(), 0755);
  ChildOnPty child([&](const ChildLink& link) {
    ::setenv("COMSPEC", script.c_str(), 1);
    pc::HostMachine m(1, program_name);
    m.sync();
    const pc::ShellResult result = m.run_command_interpreter();
    link.report(result.started ? 'S' : 'F');
    link.report(static_cast<char>(result.exit_code));
    link.report('R');
    link.wait_go();
    return 0;
  });
  EXPECT_EQ(child.next_report(), 'S');
  EXPECT_EQ(child.next_report(), 3);
  ASSERT_EQ(child.next_report(), 'R');
  EXPECT_EQ(child.settings_now().c_lflag & ICANON, 0u);  // taken back
  child.go();
  EXPECT_EQ(child.wait(), 0);
  const std::string seen = dir.read("stty.txt");
  // The leading space matches the setting when on, since stty prints a minus sign before one that
  // is off.
  EXPECT_NE(seen.find(" icanon"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("-icanon"), std::string::npos) << seen;
  // The trailing space matters: ECHOCTL was switched off for this pty, so "-echoctl" is expected
  // and must not match.
  EXPECT_EQ(seen.find("-echo "), std::string::npos) << seen;
  const std::string out = child.output();
  const size_t first = out.find("\x1b[2J");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("\x1b[2J", first + 1), std::string::npos);  // drawn again in full
}

TEST(HostTerminal, GivenCommandInterpreterThatCannotStartThenNotStarted) {
  ChildOnPty child([](const ChildLink& link) {
    ::setenv("COMSPEC", "/nonexistent/command.com", 1);
    pc::HostMachine m(1, program_name);
    link.report(m.run_command_interpreter().started ? 'S' : 'F');
    return 0;
  });
  EXPECT_EQ(child.next_report(), 'F');
  EXPECT_EQ(child.wait(), 0);
}

TEST(HostTerminal, GivenOutputThatIsNoTerminalThenConsoleTextGoesOutAsPlainLines) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Only standard output is the pipe; standard input is still the pty. The parent closes its write
  // end as well, or the read loop below would not reach end of input.
  ChildOnPty child(
      [](const ChildLink&) {
        pc::HostMachine m(1, program_name);
        m.console_write("ERROR: DOOR.SYS not found\r\n");
        m.sync();
        return 0;
      },
      pipe_fds[1]);
  ::close(pipe_fds[1]);
  EXPECT_EQ(child.wait(), 0);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  // The exact match shows that the carriage return is dropped and that no escape sequence goes
  // out.
  EXPECT_EQ(out, "ERROR: DOOR.SYS not found\n");
}

}  // namespace
