/*
 * Starts a program in a session of its own, waits for it with a deadline and kills it when its
 * owner is done. The constructor prepares the argument and environment arrays before the fork,
 * since the child must not allocate memory afterwards; the child then sets up its streams,
 * terminal and directory and replaces itself with the program. Setup failures in the child reach
 * the parent only as exit codes. Waiting and killing both go through one reaping step, which
 * stores the exit code so that the process is collected once.
 */
#include "support/door_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace support {
namespace {

constexpr std::chrono::milliseconds reap_poll {5};

// The inherited variables go in first and the launch's changes on top, so a change wins over an
// inherited value. The map also leaves one entry for a name that occurs twice.
std::vector<std::string> child_environment(const DoorLaunch& launch) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : launch.environment) {
    if (value) merged[name] = *value;
    else merged.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : merged) out.push_back(name + "=" + value);
  return out;
}

// The result points into the given strings, so they must stay alive and unchanged until the exec.
// The closing null marks the end of the list for execve.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Between fork and exec only async-signal-safe calls are made.
int stream_for(int given, const char* log_path, int flags) {
  if (given >= 0) return given;
  // Output and error open the log separately; appending keeps them from overwriting each other.
  if (log_path) return ::open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return ::open("/dev/null", flags | O_CLOEXEC);
}

[[noreturn]] void run_child(const DoorLaunch& launch, pid_t parent, char* const* argv, char* const* envp) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before the death signal was requested, that signal would never come, so a
  // changed parent ends the child here.
  if (::getppid() != parent) ::_exit(exec_failed);
  ::setsid();
  // A blocked signal stays blocked across exec, so the mask is cleared to let the program receive
  // its hang-up.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* log = launch.log_path.empty() ? nullptr : launch.log_path.c_str();
  const int in = stream_for(launch.stdin_fd, nullptr, O_RDONLY);
  const int out = stream_for(launch.stdout_fd, log, O_WRONLY);
  const int err = stream_for(launch.stderr_fd, log, O_WRONLY);
  if (in < 0 || out < 0 || err < 0) ::_exit(exec_failed);
  // dup2 onto itself would keep the close-on-exec flag: go through a spare.
  const int spare_in = ::fcntl(in, F_DUPFD, 10);
  // Copies numbered from 10 up cannot be overwritten while 0, 1 and 2 are being replaced, even if
  // a given descriptor is one of those.
  const int spare_out = ::fcntl(out, F_DUPFD, 10);
  const int spare_err = ::fcntl(err, F_DUPFD, 10);
  if (::dup2(spare_in, STDIN_FILENO) < 0 || ::dup2(spare_out, STDOUT_FILENO) < 0 ||
      ::dup2(spare_err, STDERR_FILENO) < 0)
    ::_exit(exec_failed);
  ::close(spare_in);
  ::close(spare_out);
  ::close(spare_err);
  // Only a session leader may take a controlling terminal, so this relies on the setsid above and
  // on standard input being in place.
  if (launch.controlling_terminal && ::ioctl(STDIN_FILENO, TIOCSCTTY, 0) != 0) ::_exit(exec_failed);
  if (::chdir(launch.directory.c_str()) != 0) ::_exit(chdir_failed);
  ::execve(argv[0], argv, envp);
  ::_exit(exec_failed);
}

}  // namespace

DoorProcess::DoorProcess(const DoorLaunch& launch) {
  std::vector<std::string> argv_text {launch.program};
  argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env_text = child_environment(launch);
  std::vector<char*> argv = pointers(argv_text);
  std::vector<char*> envp = pointers(env_text);
  // Taken before the fork so that the child can tell whether its parent has changed.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) run_child(launch, parent, argv.data(), envp.data());
}

DoorProcess::~DoorProcess() { kill(); }

bool DoorProcess::reap(bool block) {
  if (exit_code_) return true;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  // A program killed by SIGKILL, signal 9, gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

std::optional<int> DoorProcess::wait_exit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!reap(false)) {
    // The check follows a reaping attempt, so even a zero timeout notices a program that has
    // already ended.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(reap_poll);
  }
  return exit_code_;
}

void DoorProcess::kill() {
  // Once reaped, the pid may belong to another process, so it is not signalled again. The second
  // kill below covers a child that has not yet reached setsid and has no group of its own.
  if (pid_ <= 0 || exit_code_) return;
  // The program leads its own session: its group holds all it started.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  reap(true);
}

}  // namespace support
