// Bytes both ways and the carrier. Nothing here blocks: reads take what has
// arrived, and a send waits only in short slices, looking at the carrier
// between them.
#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/host/terminal_guard.h"
#include "portavex/tty_port.h"

namespace portavex {
namespace {

constexpr std::chrono::milliseconds send_slice {100};
// Bounds the reads a discard makes on a line that is no terminal.
constexpr int discard_reads = 16;

bool hung_up(int fd) {
  pollfd p {fd, 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// The rate limits need no more than millisecond resolution, and the coarse
// clock costs a fraction of the precise one on every call of a tight loop.
std::chrono::steady_clock::time_point coarse_now() {
  timespec ts {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

bool temporary(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

// A block is written at once when it fills; a smaller remainder waits at
// most this long (or until the owner flushes before the program idles).
constexpr size_t gather_block = 4096;
constexpr std::chrono::milliseconds gather_age {2};
constexpr std::chrono::milliseconds carrier_look_interval {1};
constexpr std::chrono::microseconds input_look_interval {200};

// A door sends after every piece it shows and asks for the carrier right
// after: a carrier already known lost drops the text here, and the look at
// the line is made where the bytes are written, which drops them too.
void TtyPort::serial_send_text(const std::string& text) {
  if (out_fd_ < 0 || line_dead_ || text.empty()) return;
  if (carrier_watch_ && carrier_lost_) return;
  if (!options_.gather) {
    write_out(text.data(), text.size());
    return;
  }
  if (gathered_.empty()) gathered_since_ = coarse_now();
  gathered_ += text;
  if (gathered_.size() >= gather_block) flush_output();
}

// The block goes out from a buffer of its own, so the gathering starts
// afresh whatever the write meets; the two keep their room between blocks.
void TtyPort::flush_output() {
  if (gathered_.empty()) return;
  writing_.swap(gathered_);
  gathered_.clear();
  if (out_fd_ >= 0 && !line_dead_) write_out(writing_.data(), writing_.size());
  writing_.clear();
}

std::chrono::steady_clock::time_point TtyPort::look_time() const {
  return options_.gather ? coarse_now() : std::chrono::steady_clock::time_point {};
}

void TtyPort::flush_if_due(std::chrono::steady_clock::time_point now) {
  if (!gathered_.empty() && now - gathered_since_ >= gather_age) flush_output();
}

void TtyPort::write_out(const char* next, size_t left) {
  auto stall_start = std::chrono::steady_clock::now();
  while (left > 0) {
    if (carrier_watch_ && serial_carrier_lost()) return;
    ssize_t n = ::write(out_fd_, next, left);
    if (n > 0) {
      next += n;
      left -= static_cast<size_t>(n);
      stalled_ = false;
      stall_start = std::chrono::steady_clock::now();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable(stall_start)) return;
    } else {
      // EIO once a pty's far side has closed, EPIPE on a pipe: the caller is gone.
      line_dead_ = carrier_lost_ = true;
      return;
    }
  }
}

// Waits one slice for room; false when the send should give up the rest.
bool TtyPort::wait_writable(std::chrono::steady_clock::time_point stall_start) {
  auto waited = std::chrono::steady_clock::now() - stall_start;
  if (stalled_ || waited >= options_.send_stall_limit) {
    stalled_ = true;
    return false;
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(options_.send_stall_limit - waited);
  pollfd p {out_fd_, POLLOUT, 0};
  ::poll(&p, 1, static_cast<int>(std::min(left, send_slice).count()) + 1);
  return true;
}

// Asked after every piece a door shows: one reading of the clock serves the
// flush and the look at the input.
int16_t TtyPort::serial_bytes_waiting() {
  if (in_fd_ < 0) return 0;
  const auto now = look_time();
  flush_if_due(now);
  if (received_.empty()) pump_input(now);
  return static_cast<int16_t>(std::min<size_t>(received_.size(), INT16_MAX));
}

// The looks are made at most once per move of the coarse clock (see
// look_time): until the next look is due, the answers are the last look's.
bool TtyPort::serial_answers_unchanged(bool carrier) {
  if (in_fd_ < 0) return true;  // nothing arrives and the carrier reads present
  if (!options_.gather || !received_.empty() || carrier_lost_) return false;
  if (carrier && sighup_is_hangup_ && pc::hangup_received()) return false;
  const auto now = coarse_now();
  if (now >= next_input_look_ || (carrier && now >= next_carrier_look_)) return false;
  return gathered_.empty() || now - gathered_since_ < gather_age;  // no flush due
}

int16_t TtyPort::serial_read_byte() {
  if (in_fd_ < 0) return -1;
  const auto now = look_time();
  flush_if_due(now);
  if (received_.empty()) pump_input(now);
  return received_.pop();
}

// Reads what has arrived into the buffer; true when bytes came.
bool TtyPort::pump_input(std::chrono::steady_clock::time_point now) {
  if (received_.free_space() == 0) return false;
  if (now < next_input_look_) return false;
  pollfd p {in_fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) {
    if (options_.gather) next_input_look_ = now + input_look_interval;
    return false;
  }
  if (p.revents & POLLNVAL) {
    carrier_lost_ = line_dead_ = true;
    return false;
  }
  std::array<uint8_t, ReceiveBuffer::capacity> chunk;
  ssize_t n = ::read(in_fd_, chunk.data(), received_.free_space());
  if (n > 0) received_.push(chunk.data(), fold_line_ends(chunk.data(), static_cast<size_t>(n)));
  // End of file or an error on the line is the far side gone, never a reason to stop.
  if (n == 0 || (n < 0 && !temporary(errno))) carrier_lost_ = true;
  if (n == 0 && !input_ended_) {
    input_ended_ = true;
    if (options_.on_input_ended) options_.on_input_ended(in_fd_);
  }
  if (p.revents & (POLLHUP | POLLERR)) carrier_lost_ = true;
  return n > 0;
}

// Telnet's own line end is CR LF, and many clients send CR NUL for Enter: the
// byte after the CR is part of the one Enter, never a key of its own. A CR
// alone is an Enter as before.
size_t TtyPort::fold_line_ends(uint8_t* bytes, size_t count) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    const bool second_of_pair = after_cr_ && (b == '\n' || b == 0);
    after_cr_ = b == '\r';
    if (!second_of_pair) bytes[kept++] = b;
  }
  return kept;
}

int16_t TtyPort::serial_carrier_lost() {
  if (in_fd_ < 0) return 0;
  if (!carrier_lost_ && sighup_is_hangup_ && pc::hangup_received()) carrier_lost_ = true;
  if (!carrier_lost_) {
    const auto now = look_time();
    if (now >= next_carrier_look_) {
      if (options_.gather) next_carrier_look_ = now + carrier_look_interval;
      check_carrier();
    }
  }
  return carrier_lost_ ? 1 : 0;
}

void TtyPort::check_carrier() {
  if (line_dead_ || (sighup_is_hangup_ && pc::hangup_received()) || line_has_hung_up()) {
    carrier_lost_ = true;
    return;
  }
  int bits = 0;
  if (modem_lines_ && ::ioctl(out_fd_, TIOCMGET, &bits) == 0 && !(bits & TIOCM_CD)) carrier_lost_ = true;
}

bool TtyPort::line_has_hung_up() const {
  return hung_up(in_fd_) || (out_fd_ != in_fd_ && hung_up(out_fd_));
}

void TtyPort::serial_discard_input() {
  received_.clear();
  if (in_fd_ < 0) return;
  if (in_is_terminal_) {
    ::tcflush(in_fd_, TCIFLUSH);
    return;
  }
  for (int i = 0; i < discard_reads && pump_input(look_time()); ++i) received_.clear();
  received_.clear();
}

}  // namespace portavex
