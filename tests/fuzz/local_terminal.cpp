// Any bytes through the local terminal emulator: after every text, no memory
// outside the window has changed, the cursor lies inside the window, and the
// emulator's fields hold values in their ranges. An abort marks a violation.
//
// Input: a header of six bytes (AVATAR on when the first is odd, the page
// length, then left, top, right, bottom of the window), then the stream,
// written as two texts split at the point the page-length byte gives, so
// that state carried from one text to the next is exercised too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kit/local_terminal.h"
#include "support/scripted_machine.h"

namespace {

constexpr size_t header_size = 6;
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

  support::ScriptedMachine machine;
  std::optional<hatchtpl::LocalTerminal> terminal;
  std::vector<uint8_t> pristine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  if (size < header_size) return 0;
  harness.restore();
  // A fresh emulator for every input, as at the kit's start.
  hatchtpl::LocalTerminal& t = harness.terminal.emplace(
      harness.machine, hatchtpl::LocalTerminalSettings{pc::colour_text_segment, static_cast<int8_t>(data[1]),
                                                       static_cast<int16_t>(data[0] & 1)});
  t.reset_local_screen();
  t.set_local_window(data[2], data[3], data[4], data[5]);
  const std::string stream(reinterpret_cast<const char*>(data + header_size), size - header_size);
  const size_t split = stream.empty() ? 0 : data[1] % (stream.size() + 1);
  for (const std::string& text : {stream.substr(0, split), stream.substr(split)}) {
    t.write_local(text);
    harness.check_state();
  }
  // Memory outside the window is never put back, so one look at the end
  // sees a stray write from either text.
  harness.check_memory_outside_window();
  return 0;
}
