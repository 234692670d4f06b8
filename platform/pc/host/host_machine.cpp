#include "pc/host/host_machine.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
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

timespec coarse_time_of_day() {
  timespec ts {};
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  return ts;
}

}  // namespace

uint32_t ticks_from_seconds_of_day(double seconds) {
  // The counter's day is exactly 1800B0h ticks (about 18.2 a second), so the
  // count reaches its end at midnight and not a moment before.
  auto t = static_cast<uint32_t>(seconds * static_cast<double>(ticks_per_day) / 86400.0);
  return t % ticks_per_day;
}

int ms_to_next_tick(double seconds) {
  const double ticks_per_second = static_cast<double>(ticks_per_day) / 86400.0;
  const double next_tick = (std::floor(seconds * ticks_per_second) + 1.0) / ticks_per_second;
  return static_cast<int>(std::ceil((next_tick - seconds) * 1000.0));
}

// The coarse clocks are read without entering the kernel's timekeeping
// path; their few milliseconds of resolution are far finer than the 55 ms
// tick and the waits measured with them, and programs read them constantly.
int64_t monotonic_ms() {
  timespec ts {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

HostMachine::HostMachine(int argc, char** argv)
    : MachineBase(current_directory(), false),
      command_tail_(join_tail(argc, argv)),
      program_path_(own_path(argv)),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1) {}

HostMachine::~HostMachine() {
  std::fflush(stdout);
  if (terminal_.screen()) {
    present(true);
    terminal_.write(terminal_farewell);
  }
  terminal_.give_back();
}

// A program reads the tick count after every piece it shows, far more often
// than the coarse clock moves (every few milliseconds): between two of its
// moves the count is the one last worked out from it.
uint32_t HostMachine::clock_ticks() {
  const timespec ts = coarse_time_of_day();
  if (ts.tv_sec != tick_clock_seen_.tv_sec || ts.tv_nsec != tick_clock_seen_.tv_nsec) {
    tick_clock_seen_ = ts;
    ticks_seen_ = ticks_from_seconds_of_day(seconds_of_day(ts));
  }
  return ticks_seen_;
}

double HostMachine::seconds_of_day() { return seconds_of_day(coarse_time_of_day()); }

double HostMachine::seconds_of_day(const timespec& ts) {
  // The local time of day changes its whole seconds once a second; working
  // it out (time zone included) on every tick read would cost more than the
  // read itself, so it is kept for the second it belongs to.
  if (ts.tv_sec != clock_second_) {
    std::tm tm {};
    time_t now = ts.tv_sec;
    localtime_r(&now, &tm);
    clock_second_ = ts.tv_sec;
    clock_second_of_day_ = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  }
  return clock_second_of_day_ + static_cast<double>(ts.tv_nsec) / 1e9;
}

void HostMachine::refresh_bios_data() {
  MachineBase::refresh_bios_data();
  // A tick read is a sync point, and a loop reading an unchanged count is waiting.
  const auto bytes = memory().subspan(linear(bios_data_segment, bios_tick_count_offset), 4);
  const uint32_t ticks = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
                         (static_cast<uint32_t>(bytes[3]) << 24);
  const bool changed = ticks != last_tick_seen_;
  last_tick_seen_ = ticks;
  present(false);
  // A count that moved is only time passing, not work: it neither lengthens
  // nor ends the run of a loop that waits on it.
  if (!changed) note_poll(false);
}

void HostMachine::interrupt(uint8_t vector, const Registers& in, Registers& out) {
  // Any service but a keyboard poll is the program at work, not waiting.
  const bool keyboard_poll = vector == 0x16 && (in.ah() == 0x01 || in.ah() == 0x02);
  if (keyboard_poll && keyboard_look_current()) {
    // As the poll that looked would end: an empty buffer is a poll that found nothing.
    out = in;
    answer_key_status(in, out);
    note_poll(!keys_.empty());
    return;
  }
  if (!keyboard_poll) pacer_.activity();
  MachineBase::interrupt(vector, in, out);
  if (vector == 0x10 && in.ah() == 0x02) present(false);  // the cursor was placed
}

uint8_t HostMachine::in(uint16_t port) {
  // A fitted card paces its own retrace waits (it shows each frame in turn).
  if (card_port(port)) return card()->in(port);
  const uint8_t value = status_port(port);
  if (port == 0x3BA || port == 0x3DA) note_poll(false);  // a retrace or Hercules wait
  return value;
}

void HostMachine::out(uint16_t port, uint8_t value) {
  pacer_.activity();
  if (card_port(port)) card()->out(port, value);
}

std::string HostMachine::environment(const std::string& name) const {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

void HostMachine::sync() { present(false); }

// Both coarse clocks move together, at the kernel's timekeeping updates: a
// time of day the same to the nanosecond as at the last tick read and the
// last look at the keys means neither clock has moved since, so the count
// would be the one last worked out and a status poll would be answered from
// the buffer (see keyboard_look_current). One reading of the clock serves both.
bool HostMachine::answers_unchanged(bool key_status) {
  const timespec now = coarse_time_of_day();
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  if (!same(now, tick_clock_seen_)) return false;
  return !key_status || (key_sources_.empty() && same(now, keyboard_look_clock_));
}

void HostMachine::add_wake_fd(int fd) {
  if (fd >= 0 && std::find(wake_fds_.begin(), wake_fds_.end(), fd) == wake_fds_.end()) wake_fds_.push_back(fd);
}

void HostMachine::remove_wake_fd(int fd) { wake_fds_.erase(std::remove(wake_fds_.begin(), wake_fds_.end(), fd), wake_fds_.end()); }

void HostMachine::release_terminal() {
  terminal_.release();
  decoder_.reset();
  paint_pending_ = false;
}

void HostMachine::console_echo(const std::string& text) {
  // On a terminal the presenter draws the text screen; a released terminal is
  // the caller's line and gets nothing; elsewhere (a board's log) the text
  // goes out as plain lines.
  if (terminal_.released()) return;
  if (output_is_terminal_ && !terminal_.held()) {
    present(false);
    return;
  }
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  std::fwrite(plain.data(), 1, plain.size(), stdout);
}

}  // namespace pc
