/*
 * Keys without a tick go straight into the keyboard buffer, while timed ones are held until a
 * keyboard poll finds the clock has reached them. Keyboard polls and tick reads that find nothing
 * new share one idle step, which moves the clock and counts toward the limit that ends a stuck
 * test. Interrupts are logged, offered to the test's own answer and only then passed to the base
 * machine.
 */
#include "support/scripted_machine.h"

namespace support {

pc::BiosKey typed_key(char character) { return pc::typed_key(static_cast<uint8_t>(character)); }

pc::BiosKey extended_key(uint8_t scan_code) { return pc::extended_key(scan_code); }

pc::BiosKey alt_key(char character) {
  if (auto key = pc::alt_key(static_cast<uint8_t>(character))) return *key;
  throw std::invalid_argument(std::string("no Alt key for '") + character + "'");
}

ScriptedMachine::ScriptedMachine(std::string directory, bool monochrome)
    : MachineBase(std::move(directory), monochrome) {}

void ScriptedMachine::type(const std::string& text) {
  // These keys have scan code 0; a test that needs the real one presses typed_key().
  for (char c : text) press(pc::BiosKey{static_cast<uint8_t>(c), 0, false});
}

void ScriptedMachine::press(pc::BiosKey key, std::optional<uint32_t> at_tick) {
  // Timed keys are not sorted: one due at tick 50 queued behind one due at 100 comes only at 100.
  if (at_tick) timed_keys_.push_back(TimedKey{key, *at_tick});
  else push_key(key);
}

void ScriptedMachine::poll_keyboard(bool waiting) {
  bool moved = false;
  // `ticks_` itself does not wrap at midnight, so a key for after midnight needs a tick beyond
  // ticks_per_day.
  while (!timed_keys_.empty() && timed_keys_.front().due <= ticks_) {
    push_key(timed_keys_.front().key);
    timed_keys_.pop_front();
    moved = true;
  }
  // Time stands still while a key is buffered. A blocking wait with timed keys left moves the
  // clock toward them; with none left it can never end, hence the throw.
  if (!moved && keys_waiting() == 0) {
    if (waiting && timed_keys_.empty())
      throw ScriptExhausted("the program waits for a key the script does not give");
    idle_pass();
  }
}

uint32_t ScriptedMachine::clock_ticks() {
  const uint32_t ticks = now();
  // The value read before the step is returned: at tick 100 with a step of 1, two reads give 100
  // and the third 101.
  if (last_tick_read_ == ticks) idle_pass();
  last_tick_read_ = ticks;
  return ticks;
}

void ScriptedMachine::idle_pass() {
  ticks_ += idle_step;
  // The count runs over the machine's whole life; arriving keys do not reset it.
  if (++idle_polls_ > idle_limit) throw ScriptExhausted("the program polled without end");
}

std::optional<pc::DiskFault> ScriptedMachine::disk_fault(const std::string& host_path) {
  // The map is walked in sorted order, so of "/d" and "/d/log" the shorter prefix wins for a path
  // matching both.
  for (const auto& [prefix, fault] : faults_)
    if (host_path.compare(0, prefix.size(), prefix) == 0) return fault;
  return std::nullopt;
}

uint8_t ScriptedMachine::default_critical_answer(uint16_t, uint16_t) {
  ++prompts_;
  return 3;
}

std::string ScriptedMachine::row_text(int row) const {
  auto* self = const_cast<ScriptedMachine*>(this);
  // A cell is two bytes, character then attribute, so with 80 columns row 2 starts at byte 160.
  const uint8_t* s = self->text_screen() + (row - 1) * pc::screen_columns * 2;
  std::string text;
  for (int c = 0; c < pc::screen_columns; ++c) text += static_cast<char>(s[c * 2]);
  return text;
}

std::vector<std::string> ScriptedMachine::rows() const {
  std::vector<std::string> all;
  for (int row = 1; row <= pc::screen_rows; ++row) all.push_back(row_text(row));
  return all;
}

uint8_t ScriptedMachine::attribute_at(int row, int column) const {
  auto* self = const_cast<ScriptedMachine*>(this);
  return self->text_screen()[((row - 1) * pc::screen_columns + (column - 1)) * 2 + 1];
}

char ScriptedMachine::char_at(int row, int column) const {
  auto* self = const_cast<ScriptedMachine*>(this);
  return static_cast<char>(self->text_screen()[((row - 1) * pc::screen_columns + (column - 1)) * 2]);
}

void ScriptedMachine::interrupt(uint8_t vector, const pc::Registers& in, pc::Registers& out) {
  if (log_interrupts) interrupt_log.push_back(InterruptCall{vector, in});
  // Starting from the input registers, an answer needs to set only those it changes.
  out = in;
  if (answer && answer(vector, in, out)) return;
  MachineBase::interrupt(vector, in, out);
}

uint8_t ScriptedMachine::in(uint16_t port) { return card_port(port) ? card()->in(port) : status_port(port); }

void ScriptedMachine::out(uint16_t port, uint8_t value) {
  // Writes to ports outside the card are dropped.
  if (card_port(port)) card()->out(port, value);
}

std::string ScriptedMachine::environment(const std::string& name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

pc::ShellResult ScriptedMachine::run_command_interpreter() {
  std::string shell = environment("COMSPEC");
  shell_runs.push_back(shell.empty() ? "COMMAND.COM" : shell);
  return shell_answer;
}

}  // namespace support
