#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/host/host_machine.h"

namespace pc {
namespace {

// Starts `program` with no arguments and waits for it. A pipe that closes on
// exec tells a program that could not be started from one that ran and
// failed, whatever its exit code.
ShellResult run_and_wait(const std::string& program) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {};
  // As the C library's system() does: the interrupt key belongs to the child
  // while it runs, not to the program that waits for it.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    const int error = errno;
    ssize_t unused = ::write(report[1], &error, sizeof error);
    (void)unused;
    ::_exit(127);
  }
  ::close(report[1]);
  ShellResult result;
  if (pid > 0) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.started = n == 0;
    if (result.started) result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

}  // namespace

ShellResult HostMachine::run_command_interpreter() {
  std::string shell = environment("COMSPEC");
  if (shell.empty()) shell = environment("SHELL");
  if (shell.empty()) shell = "/bin/sh";
  // On the sysop's terminal: the screen as it stands, then the terminal in its
  // normal mode with the cursor shown at the start of a line.
  const bool on_screen = terminal_.screen();
  if (on_screen) {
    present(true);
    std::string handover = "\x1b[0m\x1b[?25h";
    if (cursor_column() != 0) handover += "\r\n";
    terminal_.write(handover);
  }
  terminal_.hand_over();
  const ShellResult result = run_and_wait(shell);
  terminal_.take_back();
  decoder_.reset();
  if (on_screen) {
    painter_.forget();  // the shell wrote on the terminal: everything is drawn anew
    present(true);
  }
  return result;
}

}  // namespace pc
