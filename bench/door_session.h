// A call of the real door for the benchmarks that run it: a scratch
// directory holding the door's files, the caller's side of a pty, and the
// door started there as a board starts it.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "caller_pty.h"

namespace bench {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Reports what failed under the program's own name, and ends it.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

inline constexpr auto prompt_wait = 20s;
inline constexpr auto exit_wait = 20s;
inline const std::string drop_file = "DORINFO1.DEF";
inline const std::string menu_prompt = "Your Choice: ";

inline double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// A drop file for a caller on COM1 with an ANSI terminal and an hour left.
inline std::string dorinfo() {
  const char* lines[] = {"BENCH BBS", "A", "B", "COM1", "38400 BAUD,N,8,1", "x", "BENCH", "CALLER",
                         "x", "1", "x", "60"};
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// A scratch directory holding the door's files, as a sysop sets it up.
class DoorDirectory {
 public:
  explicit DoorDirectory(const fs::path& sample) {
    char name[] = "/tmp/bench_door_call_XXXXXX";
    if (!::mkdtemp(name)) fail("no scratch directory");
    path_ = name;
    for (const auto& entry : fs::directory_iterator(sample))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path_ / entry.path().filename());
    std::ofstream(path_ / drop_file, std::ios::binary) << dorinfo();
  }
  ~DoorDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  DoorDirectory(const DoorDirectory&) = delete;
  DoorDirectory& operator=(const DoorDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The caller's side of a pty; the slave is held open so the master never
// reads the line as closed before the door has opened it. What arrives is
// kept, and each search looks only at what came since the last one.
class CallerLine {
 public:
  CallerLine() {
    CallerPty pty = open_caller_pty();
    if (pty.error) fail(pty.error);
    master_ = pty.master;
    slave_ = pty.slave;
    slave_path_ = pty.slave_path;
  }
  ~CallerLine() {
    ::close(slave_);
    ::close(master_);
  }
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;
  const std::string& slave_path() const { return slave_path_; }

  // Reads what comes within `timeout`; false when nothing did.
  bool read_some(std::chrono::milliseconds timeout) {
    pollfd p {master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0 || !(p.revents & POLLIN)) return false;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  // Reads until `text` arrives after what was already seen; false at the deadline.
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = prompt_wait) {
    const auto deadline = clock_type::now() + timeout;
    for (;;) {
      // A text may straddle two reads: the search starts that far back.
      const size_t from = std::max(seen_, searched_ >= text.size() ? searched_ - text.size() + 1 : 0);
      const size_t found = received_.find(text, from);
      if (found != std::string::npos) {
        seen_ = searched_ = found + text.size();
        return true;
      }
      searched_ = received_.size();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
      if (left <= 0ms) return false;
      read_some(left);
    }
  }
  // Reads until `count` bytes have come in all; false at the deadline.
  bool wait_for_bytes(size_t count, std::chrono::milliseconds timeout = prompt_wait) {
    const auto deadline = clock_type::now() + timeout;
    while (received_.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
      if (left <= 0ms) return false;
      read_some(left);
    }
    return true;
  }
  void type(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      fail("the caller cannot type");
  }
  size_t received_bytes() const { return received_.size(); }
  // Reads until nothing has come for `quiet`.
  void drain(std::chrono::milliseconds quiet) {
    while (read_some(quiet)) {
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::string received_;
  size_t seen_ = 0;
  size_t searched_ = 0;
};

// How the caller reaches the door: a pty named by COM1 (the door's standard
// streams on /dev/null), a local call on the pty as the sysop's terminal, or
// a board's stdio door (COM1=stdio, the pty cooked on its standard input and
// output and its controlling terminal, no TERM).
enum class LineMode { pty, local, stdio };

// The door as a board starts it: its own session, its directory, the drop
// file's path as its command line (none in a local call).
inline pid_t start_door(const std::string& program, const fs::path& directory, const CallerLine& caller,
                        LineMode mode = LineMode::pty) {
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork failed");
  if (pid > 0) return pid;
  ::setsid();
  const int null_fd = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null_fd, fd);
  if (mode != LineMode::pty) {
    const int terminal = ::open(caller.slave_path().c_str(), O_RDWR);  // the session's controlling terminal
    if (terminal < 0) ::_exit(125);
    ::dup2(terminal, STDIN_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
  }
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  ::unsetenv("TERM");
  if (mode == LineMode::pty) ::setenv("COM1", caller.slave_path().c_str(), 1);
  if (mode == LineMode::stdio) ::setenv("COM1", "stdio", 1);
  if (mode == LineMode::local) {
    ::unsetenv("COM1");
    ::setenv("TERM", "xterm", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  } else {
    ::execl(program.c_str(), program.c_str(), drop_file.c_str(), static_cast<char*>(nullptr));
  }
  ::_exit(127);
}

inline std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (clock_type::now() > deadline) return std::nullopt;
    ::usleep(5000);
  }
}

inline void end_door(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The caller waits for `text`; a door that never shows it is ended.
inline void expect(CallerLine& caller, const std::string& text, pid_t pid) {
  if (caller.wait_for(text)) return;
  end_door(pid);
  fail("the door never showed \"" + text + "\"");
}

}  // namespace bench
