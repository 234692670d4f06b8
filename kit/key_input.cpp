// Key and line input: the local keyboard and the caller's line merged into
// one stream of keys, the local keyboard first. Every read passes through the
// call's supervision (status refresh, idle loop, the sysop's hot keys and the
// carrier watch), so any read here may end the program.
#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/text_routines.h"

namespace hatchtpl {

namespace {

constexpr uint8_t fossil_interrupt = 0x14;
constexpr uint8_t fossil_purge_output = 0x09;
constexpr uint8_t fossil_purge_input = 0x0A;

constexpr char key_enter = 13;
constexpr char key_escape = 27;
constexpr char key_backspace = 8;

constexpr int16_t escape_grace_ticks = 1;
constexpr int16_t answer_wait_ticks = 9;
constexpr int16_t rip_answer_length = 3;

const std::string rip_prompt = "Press [Enter] to detect 'RIPscrip'";
const std::string rip_query = "\x1b[!\b";
const std::string rip_answer = "RIP";

bool local_key_waits(pc::Machine& machine) {
  int16_t waiting = 0;
  key_waiting(machine, waiting);
  return waiting != 0;
}

// Through the kit's one register record; the driver numbers ports from 0.
void fossil_call(Kit& kit, uint8_t function) {
  KitState& state = kit.state();
  state.interrupt_in.set_ah(function);
  state.interrupt_in.dx = static_cast<uint16_t>(state.port_number - 1);
  kit.machine().interrupt(fossil_interrupt, state.interrupt_in, state.interrupt_out);
}

// The named key a caller's ESC "[" x sequence stands for, or empty.
std::string cursor_sequence_key(const KitState& state, const std::string& final_key) {
  if (final_key.size() != 1) return "";
  switch (final_key[0]) {
    case 'A': return state.key_up;
    case 'B': return state.key_down;
    case 'C': return state.key_right;
    case 'D': return state.key_left;
    case 'H': return state.key_home;
    case 'K': return state.key_end;
    default: return "";
  }
}

bool named_extended_key(const KitState& state, const std::string& k) {
  return k == state.key_up || k == state.key_down || k == state.key_right || k == state.key_left ||
         k == state.key_home || k == state.key_end || k == state.key_delete;
}

}  // namespace

// ------------------------------------------------------------ reading keys

int16_t Kit::input_waiting() {
  poll_sysop_keys();
  const bool byte_waits = line_.serial_bytes_waiting() != 0;
  if (local_key_waits(machine_)) return 1;
  return byte_waits ? 1 : 0;
}

// A key typed with Alt held is the sysop's hot key and never the door's. The
// idle loop serves one before it reports input, but a second Alt key right
// behind it would be read here: so every Alt key at the head of the buffer is
// served first. Each poll takes one key, so this ends with the buffer.
std::string Kit::read_key_now() {
  update_status(0);
  while (alt_released(machine_) == 0 && state_.in_dos_shell == 0) poll_sysop_keys();
  const int16_t key = read_local_key(machine_);
  if (key > 0) return std::string(1, static_cast<char>(key));
  if (key < 0) return std::string {'\0', static_cast<char>(-key)};
  if (line_.serial_bytes_waiting() != 0) {
    const int16_t b = line_.serial_read_byte();
    if (b >= 0) return std::string(1, static_cast<char>(b & 0xFF));
  }
  return "";
}

std::string Kit::wait_key() {
  update_status(0);
  for (;;) {
    wait_for_input();
    std::string k = read_key_now();
    if (!k.empty()) return k;
  }
}

// After an Esc that begins no known sequence: a lone Esc (nothing waits a
// tick later) comes back as the Esc key, for a caller that wants it; the
// kit's own callers act on neither an Esc nor the empty text. A sequence that
// is not a known cursor key is used up and gives the empty text.
std::string Kit::read_key_translated() {
  const std::string k = read_key_now();
  if (!k.empty() && k == state_.escape_text) {
    wait_ticks(machine_, escape_grace_ticks);
    if (input_waiting() == 0) return state_.escape_text;
    if (wait_key() != "[") return "";
    return cursor_sequence_key(state_, wait_key());
  }
  if (k.size() == 2 && !named_extended_key(state_, k)) return "";
  return k;
}

// ------------------------------------------------------------ the input field

void Kit::read_field(const std::string& prompt, std::string& result, const int16_t& fg, const int16_t& bg,
                     int16_t& max_len) {
  const auto fg0 = static_cast<int16_t>(local_.current_attribute % 16);
  const auto bg0 = static_cast<int16_t>(local_.current_attribute / 16);
  write_text(prompt);
  result.clear();
  const bool upper_case = max_len < 0;
  if (upper_case) max_len = static_cast<int16_t>(-max_len);
  set_text_colour(fg, bg);
  // Sent in every emulation: the field is painted in its colours and the
  // cursor goes back to its first column.
  const size_t blanks = max_len > 0 ? static_cast<size_t>(max_len) : 0;
  write_text(std::string(blanks, ' ') + "\x1b[" + int_to_text(max_len) + "D");

  for (;;) {
    wait_for_input();
    std::string k = wait_key();
    if (upper_case) upper_case_letters(k);
    const char c = k[0];
    if (c == '\0') continue;  // a key without a character, or a received byte 0
    if (c == key_enter) {
      set_text_colour(fg0, bg0);
      send_new_lines(1);
      return;
    }
    if (c == key_escape) {
      send_backspaces(static_cast<int16_t>(result.size()));
      result.clear();
    } else if (c == key_backspace) {
      if (!result.empty()) {
        result.pop_back();
        send_backspaces(1);
      }
    } else if (static_cast<int32_t>(result.size()) < max_len) {
      write_text(std::string(1, c));
      result += c;
    }
  }
}

// ------------------------------------------------------------ purges

void Kit::purge_input() {
  if (state_.comm_method == comm_fossil)
    fossil_call(*this, fossil_purge_input);
  else if (state_.comm_method == comm_uart)
    line_.serial_discard_input();
  while (local_key_waits(machine_)) read_local_key(machine_);
}

// The serial-port kit sends without a buffer; only a FOSSIL driver keeps one.
void Kit::purge_output() {
  if (state_.comm_method == comm_fossil) fossil_call(*this, fossil_purge_output);
}

// ------------------------------------------------------------ timed waits

int16_t Kit::wait_input_ticks(const int16_t& ticks) {
  for (int32_t i = 1; i <= ticks; ++i) {
    wait_ticks(machine_, 1);
    poll_sysop_keys();
    if (line_.serial_bytes_waiting() != 0 || local_key_waits(machine_)) return 1;
  }
  return 0;
}

// Only the line's bytes are collected; a local key that ends a wait stays
// waiting.
std::string Kit::timed_response(const int16_t& count) {
  std::string answer;
  wait_ticks(machine_, answer_wait_ticks);
  for (int32_t i = 1; i <= count; ++i) {
    if (wait_input_ticks(answer_wait_ticks) == 0) break;
    if (line_.serial_bytes_waiting() != 0) {
      const int16_t b = line_.serial_read_byte();
      if (b >= 0) answer += static_cast<char>(b & 0xFF);
    }
  }
  return answer;
}

int16_t Kit::detect_rip() {
  write_text(rip_prompt);
  while (wait_key() != std::string(1, key_enter)) {
  }
  send_new_lines(1);
  write_text(rip_query);
  const int16_t result = timed_response(rip_answer_length) == rip_answer ? 1 : 0;
  purge_input();
  return result;
}

}  // namespace hatchtpl
