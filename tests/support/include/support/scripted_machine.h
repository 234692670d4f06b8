// The scripted machine: the PC for tests. Its clock is virtual and moves only
// when the program waits or polls and finds nothing; keys are queued, each
// optionally due at a virtual tick; every probe answer and disk fault is set by
// the test; the screen reads back as rows; the command interpreter is recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/machine_base.h"

namespace support {

// Keys as the BIOS buffers them, for scripts: a character with its key's scan
// code (US layout); a key without a character (pc::scan names them); Alt with
// a letter, a digit, "-" or "=" (character 0, the Alt scan code, Alt held).
pc::BiosKey typed_key(char character);
pc::BiosKey extended_key(uint8_t scan_code);
pc::BiosKey alt_key(char character);  // throws std::invalid_argument for a character without one

// Thrown when the program waits for a key the script never gives: a test
// that would otherwise hang fails instead.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedMachine : public pc::MachineBase {
 public:
  // Files live under `directory` (a scratch directory of the test).
  explicit ScriptedMachine(std::string directory, bool monochrome = false);

  // --- the virtual clock, in BIOS ticks since midnight (wraps at 1800B0h)
  uint32_t now() const { return static_cast<uint32_t>(ticks_ % pc::ticks_per_day); }
  void set_time(uint32_t ticks) { ticks_ = ticks; }
  void advance(uint32_t ticks) { ticks_ += ticks; }
  // Ticks the clock moves on a poll that finds nothing new.
  uint32_t idle_step = 1;
  // Polls that find nothing before the machine gives up on a script with no
  // key left to come (a program stuck in a wait).
  uint64_t idle_limit = 50'000'000;

  // --- keys: due at once, or at a virtual tick
  void type(const std::string& text);  // plain characters
  void press(pc::BiosKey key, std::optional<uint32_t> at_tick = std::nullopt);

  // --- disk faults: every file service on a host path starting with `prefix` meets it
  void inject_disk_fault(const std::string& prefix, pc::DiskFault fault) { faults_[prefix] = fault; }
  void clear_disk_faults() { faults_.clear(); }
  int prompts_shown() const { return prompts_; }  // DOS's own handler ran ("Abort, Retry, Fail?")

  // --- the program's context
  void set_command_tail(std::string tail) { tail_ = std::move(tail); }
  void set_program_path(std::string path) { program_path_ = std::move(path); }
  void set_environment(const std::string& name, std::string value) { env_[name] = std::move(value); }
  void set_dos_version(uint16_t v) { dos_version_ = v; }
  std::vector<std::string> shell_runs;  // each run of the command interpreter, by name
  pc::ShellResult shell_answer {true, 0};

  // --- interrupts: every one the program issues, in order; a test may answer any itself
  struct InterruptCall {
    uint8_t vector;
    pc::Registers in;
  };
  std::vector<InterruptCall> interrupt_log;
  bool log_interrupts = true;  // off for long runs (fuzzing, benchmarks)
  // Returns true when it answered the call (filling `out`); else the machine does.
  std::function<bool(uint8_t vector, const pc::Registers& in, pc::Registers& out)> answer;
  void interrupt(uint8_t vector, const pc::Registers& in, pc::Registers& out) override;

  // --- the promise that the polls would answer as before (see
  // Machine::answers_unchanged): never made unless a test gives this, which
  // then says when it holds.
  std::function<bool(bool key_status)> unchanged_answers;
  bool answers_unchanged(bool key_status) override { return unchanged_answers && unchanged_answers(key_status); }

  // --- the screen
  std::string row_text(int row) const;  // row 1 to 25, 80 characters
  std::vector<std::string> rows() const;  // all 25 rows, row 1 first
  uint8_t attribute_at(int row, int column) const;  // 1-based
  char char_at(int row, int column) const;
  std::string console_output;  // everything written as ordinary console output

  // --- Machine
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  std::string command_tail() const override { return tail_; }
  std::string program_path() const override { return program_path_; }
  std::string environment(const std::string& name) const override;
  pc::ShellResult run_command_interpreter() override;

 protected:
  // A read that finds the tick count unchanged is a poll that found nothing
  // new: it lets time move, so a program spinning on the count moves on.
  uint32_t clock_ticks() override;
  uint16_t dos_version() const override { return dos_version_; }
  std::optional<pc::DiskFault> disk_fault(const std::string& host_path) override;
  uint8_t default_critical_answer(uint16_t ax, uint16_t di) override;
  void console_echo(const std::string& text) override { console_output += text; }
  void poll_keyboard(bool waiting) override;
  void idle_release() override { idle_pass(); }

  // Time passes on an idle poll; a script with nothing left to come ends the test.
  void idle_pass();

 private:
  struct TimedKey {
    pc::BiosKey key;
    uint32_t due;
  };
  uint64_t ticks_ = 0;
  std::optional<uint32_t> last_tick_read_;
  uint64_t idle_polls_ = 0;
  std::deque<TimedKey> timed_keys_;
  std::map<std::string, pc::DiskFault> faults_;
  int prompts_ = 0;
  std::string tail_;
  std::string program_path_ = "C:\\DOORS\\WALLSCRL.EXE";
  std::map<std::string, std::string> env_;
  uint16_t dos_version_ = 0x1606;
};

}  // namespace support
