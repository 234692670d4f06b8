// The Linux machine: the clock is the host's local time, files are the host's
// (relative to the current directory), the keyboard and screen are the
// controlling terminal when standard output is one.
#pragma once

#include <string>
#include <vector>

#include "pc/machine_base.h"

namespace pc {

class HostMachine : public MachineBase {
 public:
  HostMachine(int argc, char** argv);
  ~HostMachine() override;

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  std::string command_tail() const override { return command_tail_; }
  std::string program_path() const override { return program_path_; }
  std::string environment(const std::string& name) const override;
  ShellResult run_command_interpreter() override;

  bool output_is_terminal() const { return output_is_terminal_; }

 protected:
  uint32_t clock_ticks() override;
  void console_echo(const std::string& text) override;
  void console_echo_clear() override;

 private:
  std::string command_tail_;
  std::string program_path_;
  bool output_is_terminal_ = false;
};

// The ticks since local midnight for a time of day, at 1193182/65536 Hz.
uint32_t ticks_from_seconds_of_day(double seconds);

}  // namespace pc
