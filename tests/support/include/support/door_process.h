// A real program run as a board runs a door: its own working directory,
// environment and standard streams, in a session of its own. Waiting has a
// deadline, and a program still running when its test is done (or when the
// test program dies) is killed with everything it started.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct DoorLaunch {
  std::string program;
  std::vector<std::string> args;
  std::string directory;  // the working directory
  // Changes to the test program's own environment: a value sets, nothing unsets.
  std::map<std::string, std::optional<std::string>> environment;
  // The child's standard streams; -1 gives /dev/null (or `log_path`, below).
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
  // When set, a standard output or error stream given as -1 is appended here.
  std::string log_path;
  // Standard input becomes the controlling terminal, so a hang-up on it
  // sends SIGHUP, as on a board's pty.
  bool controlling_terminal = false;
};

class DoorProcess {
 public:
  explicit DoorProcess(const DoorLaunch& launch);  // throws std::runtime_error when fork fails
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The exit code (128 + the signal for a program killed by one), or nothing
  // when the program is still running at the deadline.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);

  // Ends the program's whole session at once and reaps it.
  void kill();

 private:
  bool reap(bool block);

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// 127: the program could not be started; 126: its directory could not be entered.
inline constexpr int exec_failed = 127;
inline constexpr int chdir_failed = 126;

}  // namespace support
