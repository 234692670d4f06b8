#include "pc/host_machine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace pc {
namespace {

std::string current_directory() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

std::string join_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

// The program's own file as DOS names it: "\" between the parts.
std::string own_path(char** argv) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string s = ec ? std::string(argv && argv[0] ? argv[0] : "") : p.string();
  for (auto& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace

uint32_t ticks_from_seconds_of_day(double seconds) {
  auto t = static_cast<uint32_t>(seconds * 1193182.0 / 65536.0);
  return t % ticks_per_day;
}

HostMachine::HostMachine(int argc, char** argv)
    : MachineBase(current_directory(), false),
      command_tail_(join_tail(argc, argv)),
      program_path_(own_path(argv)),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1) {}

HostMachine::~HostMachine() { std::fflush(stdout); }

uint32_t HostMachine::clock_ticks() {
  timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm {};
  time_t now = ts.tv_sec;
  localtime_r(&now, &tm);
  double seconds = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
  return ticks_from_seconds_of_day(seconds);
}

uint8_t HostMachine::in(uint16_t port) { return status_port(port); }

void HostMachine::out(uint16_t port, uint8_t value) {
  (void)port;
  (void)value;
}

std::string HostMachine::environment(const std::string& name) const {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

ShellResult HostMachine::run_command_interpreter() {
  std::string shell = environment("COMSPEC");
  if (shell.empty()) shell = environment("SHELL");
  if (shell.empty()) shell = "/bin/sh";
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return {};
  return ShellResult{true, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void HostMachine::console_echo(const std::string& text) {
  // On a terminal the text screen is what the sysop sees; elsewhere (a board's
  // log) the text goes out as plain lines.
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  std::fwrite(plain.data(), 1, plain.size(), stdout);
  if (output_is_terminal_) std::fflush(stdout);
}

void HostMachine::console_echo_clear() {
  if (output_is_terminal_) std::fputs("\x1b[H\x1b[2J", stdout);
}

}  // namespace pc
