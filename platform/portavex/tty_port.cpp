// Opening and closing the line: which device, raw settings on the way in,
// the board's settings back on the way out.
#include "portavex/tty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "pc/host/terminal_guard.h"

namespace portavex {
namespace {

// Output still queued at close is given this long to leave: the restore
// drains first, and a line held off by flow control would hold it forever.
constexpr int drain_polls = 20;
constexpr int drain_poll_ms = 100;

void drain_briefly(int fd) {
  for (int i = 0; i < drain_polls; ++i) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0) return;
    ::poll(nullptr, 0, drain_poll_ms);
  }
  ::tcflush(fd, TCOFLUSH);
}

// A terminal, a pipe or a socket is ready when a byte has come; an ordinary
// file or /dev/null is ready for ever, and would end every wait at once.
bool readiness_means_input(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return ::isatty(fd) == 1 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// SIGHUP reaches a program for its controlling terminal only.
bool signals_this_session(int fd) {
  const pid_t owner = ::tcgetsid(fd);
  return owner >= 0 && owner == ::getsid(0);
}

}  // namespace

TtyPort::TtyPort(TtyPortOptions options) : options_(std::move(options)) {}

TtyPort::~TtyPort() { serial_close(); }

// A tty has no interrupt line to choose, so the irq word is left as given.
void TtyPort::serial_open(int16_t port, uint16_t& /*irq*/, int16_t data_bits, int16_t parity, int32_t baud,
                          int16_t handshake, int16_t /*use_fossil*/) {
  serial_close();
  PortDevice device = port_device(port, options_.environment);
  LineFormat format {data_bits, parity, baud, handshake};
  if (device.kind == PortDevice::Kind::stdio) open_stdio(format);
  if (device.kind == PortDevice::Kind::path) open_path(device.path, format);
  if (out_fd_ >= 0) {
    int bits = 0;
    modem_lines_ = ::ioctl(out_fd_, TIOCMGET, &bits) == 0;
  }
  if (in_fd_ >= 0 && options_.on_input_fd && readiness_means_input(in_fd_)) options_.on_input_fd(in_fd_);
  if (device.kind != PortDevice::Kind::stdio && options_.on_other_line) options_.on_other_line(in_fd_ >= 0);
}

// Only a character device is taken: a name from the environment must not
// turn the caller's output into writes over an ordinary file.
void TtyPort::open_path(const std::string& path, const LineFormat& format) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return;
  }
  pc::install_signal_handlers();
  in_fd_ = out_fd_ = fd;
  owns_fd_ = true;
  device_name_ = path;
  sighup_is_hangup_ = signals_this_session(fd) || (!::isatty(STDIN_FILENO) && !::isatty(STDOUT_FILENO));
  note(fd);
  make_raw(format, -1);
}

// Standard input and output are most often one pty, sometimes one open file
// description: everything about both is remembered before either changes,
// so what is put back is what the board left.
void TtyPort::open_stdio(const LineFormat& format) {
  if (options_.on_stdio_line) options_.on_stdio_line();
  pc::install_signal_handlers();
  in_fd_ = options_.stdio_input_fd;
  out_fd_ = options_.stdio_output_fd;
  owns_fd_ = false;
  device_name_ = "stdio";
  sighup_is_hangup_ = true;
  note(out_fd_);
  if (in_fd_ != out_fd_) note(in_fd_);
  make_raw(format, out_fd_);
}

void TtyPort::note(int fd) {
  HeldFd held;
  held.fd = fd;
  held.flags = ::fcntl(fd, F_GETFL);
  held.terminal = ::tcgetattr(fd, &held.found) == 0;
  if (held.terminal) held.remembered = pc::remember_terminal(fd);
  if (fd == in_fd_) in_is_terminal_ = held.terminal;
  held_.push_back(held);
}

// Sends must never block, so the output descriptor is made non-blocking; in
// stdio mode that flag belongs to a description shared with the board, so it
// is remembered for every way out, signals included.
void TtyPort::make_raw(const LineFormat& format, int nonblocking_fd) {
  for (HeldFd& held : held_) {
    if (held.fd == nonblocking_fd && held.flags >= 0 && !(held.flags & O_NONBLOCK)) {
      held.flags_remembered = pc::remember_file_flags(held.fd);
      held.flags_changed = ::fcntl(held.fd, F_SETFL, held.flags | O_NONBLOCK) == 0;
    }
    if (held.terminal) {
      termios raw = raw_line_settings(held.found, format);
      ::tcsetattr(held.fd, TCSANOW, &raw);
    }
  }
}

void TtyPort::give_back(HeldFd& held) {
  if (held.terminal) {
    if (stalled_) ::tcflush(held.fd, TCOFLUSH);
    else drain_briefly(held.fd);
    if (held.remembered) pc::restore_terminal(held.fd);
    else ::tcsetattr(held.fd, TCSANOW, &held.found);
  }
  if (held.flags_remembered) pc::restore_file_flags(held.fd);
  else if (held.flags_changed) ::fcntl(held.fd, F_SETFL, held.flags);
}

void TtyPort::serial_close() {
  flush_output();
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) give_back(*it);
  held_.clear();
  if (owns_fd_ && in_fd_ >= 0) ::close(in_fd_);
  in_fd_ = out_fd_ = -1;
  owns_fd_ = in_is_terminal_ = false;
  device_name_.clear();
  modem_lines_ = carrier_lost_ = line_dead_ = stalled_ = sighup_is_hangup_ = after_cr_ = input_ended_ = false;
  received_.clear();
  gathered_.clear();
  next_carrier_look_ = next_input_look_ = {};
}

void TtyPort::serial_set_carrier_watch(int16_t mode) { carrier_watch_ = mode != 0; }

// A pty has no modem lines and answers ENOTTY, which changes nothing.
void TtyPort::serial_set_dtr(int16_t flag) {
  if (out_fd_ < 0) return;
  flush_output();
  int bits = TIOCM_DTR;
  ::ioctl(out_fd_, flag == 0 ? TIOCMBIC : TIOCMBIS, &bits);
}

}  // namespace portavex
