// Any bytes through the local terminal emulator: after every text, no memory
// outside the window has changed, the cursor lies inside the window, and the
// emulator's fields hold values in their ranges. An abort marks a violation.
//
// The same stream must also leave the same screen and the same emulator state
// however it is cut into texts: whole, at the cuts the input chooses, and one
// byte a text, since the kit hands the emulator texts of any length.
//
// Input: a header of six bytes (AVATAR on when the first is odd, the page
// length, then left, top, right, bottom of the window), a count n and n cut
// lengths (each cut takes that many bytes plus one, in turn, again and again),
// then the stream. It is written first as two texts split at the point the
// page-length byte gives, so that state carried from one text to the next is
// exercised too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/local_terminal.h"
#include "support/scripted_machine.h"

namespace {

constexpr size_t header_size = 6;
constexpr size_t max_cuts = 16;
constexpr uint32_t bios_area_end = 0x500;  // the vectors and the BIOS data area change with the BIOS calls

void check(bool ok) {
  if (!ok) std::abort();
}

struct Harness {
  Harness() : machine("/tmp") {
    machine.log_interrupts = false;
    uint8_t* memory = machine.memory().data();
    for (uint32_t i = bios_area_end; i < pc::memory_size; ++i) memory[i] = static_cast<uint8_t>(i * 7 + 3);
    pristine.assign(memory, memory + pc::memory_size);
  }

  // Only the screen can differ from the pristine image once an input has
  // passed its checks.
  void restore() {
    const uint32_t screen = pc::linear(pc::colour_text_segment, 0);
    std::memcpy(machine.memory().data() + screen, pristine.data() + screen, pc::screen_bytes);
  }

  void check_memory_outside_window() {
    const hatchtpl::LocalTerminal& t = *terminal;
    const uint8_t* memory = machine.memory().data();
    const uint32_t screen = pc::linear(t.screen_segment, 0);
    check(std::memcmp(memory + bios_area_end, pristine.data() + bios_area_end, screen - bios_area_end) == 0);
    const uint32_t after = screen + pc::screen_bytes;
    check(std::memcmp(memory + after, pristine.data() + after, pc::memory_size - after) == 0);
    for (int r = 1; r <= pc::screen_rows; ++r) {
      const uint32_t row = screen + static_cast<uint32_t>((r - 1) * 160);
      if (r < t.window_top || r > t.window_bottom) {
        check(std::memcmp(memory + row, pristine.data() + row, 160) == 0);
        continue;
      }
      const auto left_bytes = static_cast<size_t>((t.window_left - 1) * 2);
      const auto right_start = static_cast<uint32_t>(t.window_right * 2);
      check(std::memcmp(memory + row, pristine.data() + row, left_bytes) == 0);
      check(std::memcmp(memory + row + right_start, pristine.data() + row + right_start, 160 - right_start) == 0);
    }
  }

  void check_state() {
    const auto& t = *terminal;
    check(1 <= t.window_left && t.window_left <= t.window_right && t.window_right <= 80);
    check(1 <= t.window_top && t.window_top <= t.window_bottom && t.window_bottom <= 25);
    check(t.cursor_row >= t.window_top && t.cursor_row <= t.window_bottom);
    check(t.cursor_col >= t.window_left && t.cursor_col <= t.window_right);
    check(t.cursor_offset == (t.cursor_row - 1) * 160 + (t.cursor_col - 1) * 2);
    check(t.saved_row >= t.window_top && t.saved_row <= t.window_bottom);
    check(t.saved_col >= t.window_left && t.saved_col <= t.window_right);
    check(t.current_attribute >= 0 && t.current_attribute <= 255);
    check(t.escape_state >= 0 && t.escape_state <= 2);
    check(t.music_state >= 0 && t.music_state <= 2);
    check(t.csi_count >= 0 && t.csi_count <= 10);
    check(t.csi_value >= 0 && t.csi_value <= 1989);
    check(t.csi_digit_seen == 0 || t.csi_digit_seen == 1);
    check(t.avatar_wanted >= -1 && t.avatar_wanted <= 255);
    check(t.avatar_operands.size() <= 255);
    check(t.repeat_pattern.size() <= 255);
    check(t.insert_mode == 0 || t.insert_mode == 1);
  }

  // Everything the texts leave behind: the whole text screen and every field
  // the emulator carries to the next text.
  struct Outcome {
    std::vector<uint8_t> screen;
    int16_t cursor_row, cursor_col, cursor_offset, saved_row, saved_col, current_attribute;
    int16_t escape_state, csi_count, csi_value, csi_digit_seen, music_state;
    int16_t avatar_wanted, avatar_command, insert_mode;
    std::array<int16_t, 11> csi_params;
    std::string avatar_operands, repeat_pattern;
    bool operator==(const Outcome&) const = default;
  };

  Outcome outcome() {
    const auto& t = *terminal;
    const uint8_t* screen = machine.memory().data() + pc::linear(t.screen_segment, 0);
    return {{screen, screen + pc::screen_bytes},
            t.cursor_row, t.cursor_col, t.cursor_offset, t.saved_row, t.saved_col, t.current_attribute,
            t.escape_state, t.csi_count, t.csi_value, t.csi_digit_seen, t.music_state,
            t.avatar_wanted, t.avatar_command, t.insert_mode,
            t.csi_params, t.avatar_operands, t.repeat_pattern};
  }

  // A fresh emulator on the pristine screen, as at the kit's start.
  hatchtpl::LocalTerminal& start(const uint8_t* header) {
    restore();
    hatchtpl::LocalTerminal& t = terminal.emplace(
        machine, hatchtpl::LocalTerminalSettings{pc::colour_text_segment, static_cast<int8_t>(header[1]),
                                                 static_cast<int16_t>(header[0] & 1)});
    t.reset_local_screen();
    t.set_local_window(header[2], header[3], header[4], header[5]);
    return t;
  }

  // The stream written again from a fresh start, cut by `next_length`.
  Outcome replay(const uint8_t* header, const std::string& stream, const std::function<size_t()>& next_length) {
    hatchtpl::LocalTerminal& t = start(header);
    for (size_t at = 0; at < stream.size();) {
      const size_t n = std::min(next_length(), stream.size() - at);
      t.write_local(stream.substr(at, n));
      at += n;
    }
    return outcome();
  }

  support::ScriptedMachine machine;
  std::optional<hatchtpl::LocalTerminal> terminal;
  std::vector<uint8_t> pristine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  if (size < header_size) return 0;
  const size_t cuts_start = std::min(size, header_size + 1);
  const size_t cut_count = size > header_size ? std::min<size_t>(data[header_size], max_cuts) : 0;
  const size_t stream_start = std::min(size, cuts_start + cut_count);
  const std::vector<uint8_t> cuts(data + cuts_start, data + stream_start);
  const std::string stream(reinterpret_cast<const char*>(data + stream_start), size - stream_start);
  hatchtpl::LocalTerminal& t = harness.start(data);
  const size_t split = stream.empty() ? 0 : data[1] % (stream.size() + 1);
  for (const std::string& text : {stream.substr(0, split), stream.substr(split)}) {
    t.write_local(text);
    harness.check_state();
  }
  // Memory outside the window is never put back, so one look at the end
  // sees a stray write from either text.
  harness.check_memory_outside_window();
  const Harness::Outcome split_in_two = harness.outcome();

  const Harness::Outcome whole = harness.replay(data, stream, [&] { return stream.size(); });
  check(whole == split_in_two);
  size_t next_cut = 0;
  const Harness::Outcome cut = harness.replay(data, stream, [&] {
    if (cuts.empty()) return stream.size();
    return size_t {cuts[next_cut++ % cuts.size()]} + 1;
  });
  check(cut == whole);
  const Harness::Outcome byte_by_byte = harness.replay(data, stream, [] { return size_t {1}; });
  check(byte_by_byte == whole);
  return 0;
}
