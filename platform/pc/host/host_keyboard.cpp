#include "pc/host/host_machine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/host/terminal_guard.h"
#include "pc/program_end.h"

namespace pc {

// A program polls the key status after every piece it shows. Keys typed on
// the terminal are taken from it at most once per move of the coarse clock
// (a few milliseconds): between two moves a status poll is answered from the
// buffer as the last look left it (see interrupt). A window's key source is
// asked at every poll, since it also brings its display up to date then.
bool HostMachine::keyboard_look_current() const {
  return key_sources_.empty() && keyboard_look_ms_ == monotonic_ms();
}

void HostMachine::poll_keyboard(bool waiting) {
  terminal_.take();
  end_if_terminal_gone();
  if (waiting) {
    present(true);
    wait_for_input(release_wait_ms);
  } else {
    present(false);
  }
  const bool fresh = read_keyboard();
  keyboard_look_ms_ = monotonic_ms();
  clock_gettime(CLOCK_REALTIME_COARSE, &keyboard_look_clock_);
  end_if_terminal_gone();
  if (!waiting) note_poll(fresh || !keys_.empty());
}

void HostMachine::idle_release() {
  terminal_.take();
  present(false);
  // Keys already queued need no wait.
  if (keys_.empty()) wait_for_input(release_wait_ms);
  if (paint_pending_) present(false);
  read_keyboard();
}

bool HostMachine::read_keyboard() {
  bool from_sources = false;
  for (auto& source : key_sources_) from_sources = source() || from_sources;
  watch_key_source_fds();
  terminal_.take();  // keys are read in raw mode only, unechoed
  if (!terminal_.keyboard()) return from_sources;
  const size_t before = keys_.size();
  char buffer[64];
  while (keys_.size() < key_buffer_limit) {
    pollfd p {STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    if ((p.revents & POLLIN) == 0) {
      terminal_gone_ = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      break;
    }
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n <= 0) {  // end of input or EIO: the terminal has hung up
      terminal_gone_ = true;
      break;
    }
    last_key_byte_ms_ = monotonic_ms();
    decoded_.clear();
    decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), decoded_);
    for (const auto& key : decoded_) keys_.push_back(key);
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  resolve_escape_wait();
  return from_sources || keys_.size() > before;
}

void HostMachine::resolve_escape_wait() {
  // A lone Escape byte looks like the start of a sequence, so it is settled only after
  // escape_wait_ms without more bytes.
  if (!decoder_.waiting_for_more() || monotonic_ms() - last_key_byte_ms_ < KeyDecoder::escape_wait_ms) return;
  decoded_.clear();
  decoder_.time_passed(decoded_);
  for (const auto& key : decoded_) keys_.push_back(key);
}

void HostMachine::end_if_terminal_gone() {
  if (terminal_.keyboard() && hangup_received()) terminal_gone_ = true;
  if (!terminal_gone_) return;
  terminal_gone_ = false;
  terminal_.lose();
  decoder_.reset();
  paint_pending_ = false;
  // With the caller on a line of its own the call goes on without the local
  // screen and keys; otherwise nobody is left to see the screen or type, and
  // the program ends as at its own end.
  if (!call_outlives_terminal_) throw ProgramEnd{0};
}

bool HostMachine::input_held() const {
  return std::any_of(input_checks_.begin(), input_checks_.end(), [](const auto& check) { return check(); });
}

void HostMachine::wait_for_input(int timeout_ms) {
  watch_key_source_fds();
  for (auto& hook : before_wait_) hook();
  if (input_held()) {  // a caller's bytes wait to be read: take them at line speed
    pacer_.activity();
    return;
  }
  poll_set_.clear();
  if (terminal_.keyboard() && keys_.size() < key_buffer_limit) poll_set_.push_back({STDIN_FILENO, POLLIN, 0});
  const size_t first_wake = poll_set_.size();
  for (int fd : wake_fds_) poll_set_.push_back({fd, POLLIN, 0});
  const int64_t now = monotonic_ms();
  if (decoder_.waiting_for_more())
    timeout_ms = static_cast<int>(std::clamp<int64_t>(last_key_byte_ms_ + KeyDecoder::escape_wait_ms - now, 0,
                                                      timeout_ms));
  if (paint_pending_)
    timeout_ms = static_cast<int>(std::clamp<int64_t>(last_paint_ms_ + paint_interval_ms - now, 0, timeout_ms));
  if (::poll(poll_set_.data(), poll_set_.size(), timeout_ms) <= 0) return;
  // A line that has hung up would end every wait at once from now on; it has
  // nothing more to bring, so it wakes no one any longer.
  for (size_t i = first_wake; i < poll_set_.size(); ++i)
    if (poll_set_[i].revents & (POLLHUP | POLLERR | POLLNVAL)) remove_wake_fd(poll_set_[i].fd);
}

void HostMachine::note_poll(bool found_something) {
  if (found_something) {
    pacer_.activity();
    return;
  }
  if (const int sleep_ms = empty_poll_sleep_ms()) {
    wait_for_input(sleep_ms);
    read_keyboard();
  }
}

void HostMachine::add_key_source(std::function<bool()> source, std::function<int()> wake_fd) {
  add_key_source(std::move(source));
  key_source_fds_.push_back({std::move(wake_fd)});
}

bool HostMachine::key_sources_wake_waits() const {
  if (key_sources_.empty() || key_source_fds_.size() != key_sources_.size()) return false;
  return std::all_of(key_source_fds_.begin(), key_source_fds_.end(), [this](const KeySourceFd& source) {
    return std::find(wake_fds_.begin(), wake_fds_.end(), source.fd) != wake_fds_.end();
  });
}

// A source's descriptor turns up once the source opens (a window, at the
// mode set) and is watched from then on; one that a hang-up has dropped from
// the waits is not taken back, as it would end every wait at once.
void HostMachine::watch_key_source_fds() {
  for (auto& source : key_source_fds_) {
    if (source.fd >= 0) continue;
    source.fd = source.get();
    add_wake_fd(source.fd);
  }
}

// A long run of empty polls sleeps a few milliseconds a poll. When every key
// source wakes the waits, a key ends the sleep at once, so it may last until
// the tick count next changes instead: a loop that waits for a key wakes
// about once a tick, and one that watches the ticks still sees each in time.
// The count comes from a coarse clock that may lag a few milliseconds (4 on
// a 250 Hz kernel); waking that much past the change finds it made.
int HostMachine::empty_poll_sleep_ms() {
  constexpr int coarse_clock_lag_ms = 5;
  const int sleep_ms = pacer_.empty_poll();
  if (sleep_ms < PollPacer::long_sleep_ms || !key_sources_wake_waits()) return sleep_ms;
  return ms_to_next_tick(seconds_of_day()) + coarse_clock_lag_ms;
}

}  // namespace pc
