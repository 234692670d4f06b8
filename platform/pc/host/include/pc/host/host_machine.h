// The Linux machine: the clock is the host's local time, files are the host's
// (relative to the current directory), the keyboard and screen are the
// controlling terminal when standard input and output are one. The text
// screen is drawn on the terminal at the sync points (keyboard polls, cursor
// placement, tick reads, idle calls, sync(), the end); the terminal's keys
// become BIOS keys; the time-slice releases and the busy-wait loops sleep.
#pragma once

#include <poll.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/host/host_terminal.h"
#include "pc/host/key_decoder.h"
#include "pc/host/screen_painter.h"
#include "pc/machine_base.h"
#include "pc/poll_pacer.h"

namespace pc {

class HostMachine : public MachineBase {
 public:
  HostMachine(int argc, char** argv);
  // Draws the screen a last time and leaves it visible, the cursor below it,
  // then gives the terminal back as it was found.
  ~HostMachine() override;

  void interrupt(uint8_t vector, const Registers& in, Registers& out) override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  std::string command_tail() const override { return command_tail_; }
  std::string program_path() const override { return program_path_; }
  std::string environment(const std::string& name) const override;
  // COMSPEC, else SHELL, else /bin/sh, on the terminal in its normal mode.
  ShellResult run_command_interpreter() override;
  void sync() override;
  bool answers_unchanged(bool key_status) override;

  bool output_is_terminal() const { return output_is_terminal_; }
  // Input on `fd` (the caller's line) ends an idle wait at once.
  void add_wake_fd(int fd);
  // `fd` has reached its end (it reads as ready for ever after): it wakes no one any longer.
  void remove_wake_fd(int fd);
  // Input already taken off a wake descriptor and held (a line's receive
  // buffer): while `check` says some waits, no wait sleeps.
  void add_input_check(std::function<bool()> check) { input_checks_.push_back(std::move(check)); }
  // Runs before every wait that may block (a line that gathers its output
  // sends it then, so nothing typed or shown waits behind an idle pass).
  void add_before_wait(std::function<void()> hook) { before_wait_.push_back(std::move(hook)); }
  // A keyboard beside the terminal (a window's): asked at every keyboard
  // poll, it pushes the keys typed since (push_key) and may bring its display
  // up to date; true when it pushed any.
  void add_key_source(std::function<bool()> source) { key_sources_.push_back(std::move(source)); }
  // A keyboard whose events come in on a descriptor (a window's display
  // connection), which `wake_fd` gives once the source is open (-1 until
  // then). Input on it ends an idle wait; while every key source has one, a
  // run of empty polls sleeps until a key comes or the tick count changes.
  void add_key_source(std::function<bool()> source, std::function<int()> wake_fd);
  // True when the idle waits watch a descriptor of every key source (and
  // there is one), so a key typed into any of them ends a wait at once.
  bool key_sources_wake_waits() const;
  // For a board that hands the door its caller on standard input and output:
  // the terminal's settings go back as they were found, and from now on
  // nothing is drawn on it and no key is read from it; the text screen lives
  // on in memory only.
  void release_terminal();
  // For a program whose terminal may turn out to be the caller's line: it is
  // left exactly as found (nothing drawn, no key read, ordinary console
  // output written as plain lines) until release_terminal() or
  // keep_terminal() says whose it is.
  void hold_terminal() { terminal_.hold(); }
  // The terminal is the sysop's after all: the screen is drawn on it from now on.
  void keep_terminal() { terminal_.unhold(); }
  // The caller's line is a device of its own: a terminal that hangs up or
  // closes takes only the local screen and keyboard with it, and the call
  // goes on. Otherwise losing the terminal ends the program.
  void keep_call_without_terminal() { call_outlives_terminal_ = true; }

  // Keys held in the BIOS buffer at most; the rest wait in the terminal.
  static constexpr size_t key_buffer_limit = 32;
  // The longest wait of a time-slice release or a key wait with nothing to
  // wake it: a waiting program comes round about once a second, soon enough
  // for a shown minute, a warning or a limit, and costs next to nothing.
  static constexpr int release_wait_ms = 1000;
  // Draws closer together than this are put off.
  static constexpr int paint_interval_ms = 20;

 protected:
  uint32_t clock_ticks() override;
  void refresh_bios_data() override;
  void console_echo(const std::string& text) override;
  void poll_keyboard(bool waiting) override;
  void idle_release() override;

 private:
  // The keyboard and the waits (host_keyboard.cpp).
  bool read_keyboard();
  void resolve_escape_wait();
  void end_if_terminal_gone();
  void wait_for_input(int timeout_ms);
  void note_poll(bool found_something);
  // The key sources' descriptors (host_keyboard.cpp).
  void watch_key_source_fds();
  int empty_poll_sleep_ms();
  bool input_held() const;
  // The local time of day in seconds since midnight, now or at a reading of the coarse clock.
  double seconds_of_day();
  double seconds_of_day(const timespec& ts);
  // True while a keyboard status poll may be answered from the buffer as the
  // last look at the terminal left it (host_keyboard.cpp).
  bool keyboard_look_current() const;
  // The screen (host_screen.cpp).
  void present(bool force);
  ScreenView screen_view();

  std::string command_tail_;
  std::string program_path_;
  bool output_is_terminal_ = false;

  HostTerminal terminal_;
  KeyDecoder decoder_;
  std::vector<BiosKey> decoded_;
  int64_t last_key_byte_ms_ = 0;
  bool terminal_gone_ = false;
  bool call_outlives_terminal_ = false;

  ScreenPainter painter_;
  int64_t last_paint_ms_ = -paint_interval_ms;
  bool paint_pending_ = false;

  PollPacer pacer_;
  uint32_t last_tick_seen_ = 0xFFFFFFFFu;
  std::vector<int> wake_fds_;
  int64_t clock_second_ = -1;       // the wall-clock second last worked out
  int32_t clock_second_of_day_ = 0;  // and its local seconds since midnight
  timespec tick_clock_seen_ {-1, 0};  // the coarse clock's reading the tick count was last worked out from
  uint32_t ticks_seen_ = 0;           // and that count
  int64_t keyboard_look_ms_ = -1;     // the coarse millisecond of the last look at the terminal's keys
  timespec keyboard_look_clock_ {-1, 0};  // and the coarse time of day then
  std::vector<std::function<void()>> before_wait_;
  std::vector<std::function<bool()>> key_sources_;
  struct KeySourceFd {
    std::function<int()> get;
    int fd = -1;  // once the source has given it
  };
  std::vector<KeySourceFd> key_source_fds_;
  std::vector<std::function<bool()>> input_checks_;
  std::vector<pollfd> poll_set_;
};

// The ticks since local midnight for a time of day: 1800B0h to the day.
uint32_t ticks_from_seconds_of_day(double seconds);
// The milliseconds from that time of day until the tick count next changes.
int ms_to_next_tick(double seconds);

// Milliseconds of a steady clock, for the host's waits.
int64_t monotonic_ms();

}  // namespace pc
