#include "pc/host/host_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/host/terminal_guard.h"

namespace pc {
namespace {

// Raw mode as the programs need it: keys arrive one by one and unechoed,
// Enter as CR, Ctrl-S and Ctrl-Q as keys. Ctrl-C is a key (character 3), as
// on the PC, and so are Ctrl-\ and Ctrl-Z: a signal from the sysop's keyboard
// would end the call with nothing said to the caller, or leave the terminal
// raw. Output processing stays.
termios raw_from(const termios& found) {
  termios t = found;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK | PARMRK);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void set(int fd, const termios& t) {
  while (::tcsetattr(fd, TCSADRAIN, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

HostTerminal::HostTerminal()
    : input_terminal_(::isatty(STDIN_FILENO) == 1), output_terminal_(::isatty(STDOUT_FILENO) == 1) {
  install_signal_handlers();
}

HostTerminal::~HostTerminal() { give_back(); }

void HostTerminal::take() {
  if (taken_ || released_ || gone_ || held_) return;
  taken_ = true;
  // Both are remembered before either is changed: they are often one terminal.
  if (input_terminal_ && (!remember_terminal(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &input_found_) != 0))
    input_terminal_ = false;
  if (output_terminal_ &&
      (!remember_terminal(STDOUT_FILENO) || ::tcgetattr(STDOUT_FILENO, &output_found_) != 0))
    output_terminal_ = false;
  if (output_terminal_) set_terminal_farewell(STDOUT_FILENO, terminal_farewell);
  apply(true);
}

void HostTerminal::apply(bool raw) {
  if (input_terminal_) set(STDIN_FILENO, raw ? raw_from(input_found_) : input_found_);
  if (output_terminal_) set(STDOUT_FILENO, raw ? raw_from(output_found_) : output_found_);
}

void HostTerminal::hand_over() {
  if (taken_ && !released_ && !gone_) apply(false);
}

void HostTerminal::take_back() {
  if (taken_ && !released_ && !gone_) apply(true);
}

void HostTerminal::release() {
  give_back();
  released_ = true;
  held_ = false;
}

void HostTerminal::lose() {
  give_back();
  gone_ = true;
}

void HostTerminal::give_back() {
  if (!taken_) return;
  taken_ = false;
  // What the screen needs was written by its owner; the guard's farewell is
  // for the ways out that bypass it.
  const auto put_back = [](int fd) {
    set_terminal_farewell(fd, "");
    restore_terminal(fd);
  };
  if (input_terminal_) put_back(STDIN_FILENO);
  if (output_terminal_) put_back(STDOUT_FILENO);
}

bool HostTerminal::write(std::string_view bytes) {
  if (!screen()) return false;
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      output_failed_ = true;  // the terminal went away: nothing more is drawn
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace pc
