// The emulator's window on the text screen: its edges, the cursor's cell
// address, and the BIOS calls that scroll, clear and place the cursor.
#include <cstring>

#include "kit/local_terminal.h"

namespace hatchtpl {

namespace {
constexpr uint8_t video_interrupt = 0x10;
constexpr uint8_t set_cursor_position = 0x02;
constexpr uint8_t scroll_up = 0x06;
constexpr uint8_t scroll_down = 0x07;

uint16_t byte_pair(int high, int low) {
  return static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}
}  // namespace

LocalTerminal::LocalTerminal(pc::Machine& machine, LocalTerminalSettings settings)
    : screen_segment(settings.screen_segment),
      page_length(settings.page_length),
      local_avatar(settings.local_avatar),
      machine_(machine) {
  expansion_.reserve(expansion_limit);
  pending_.reserve(3 * expansion_limit);
  scratch_.reserve(255);
  avatar_operands.reserve(255);
  repeat_pattern.reserve(255);
  build_colour_table();
  target_screen();
}

void LocalTerminal::share_register_records(pc::Registers& in, pc::Registers& out) {
  interrupt_in_ = &in;
  interrupt_out_ = &out;
}

void LocalTerminal::target_screen() {
  // A segment whose 80 x 25 screen would run past the end of memory cannot be
  // a text screen; the colour screen stands in for it.
  const uint32_t start = pc::linear(screen_segment, 0);
  const bool fits = start + static_cast<uint32_t>(pc::screen_bytes) <= pc::memory_size;
  screen_ = machine_.at(fits ? screen_segment : pc::colour_text_segment, 0);
}

void LocalTerminal::set_local_window(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  window_left = 1;
  window_top = 1;
  window_right = pc::screen_columns;
  window_bottom = pc::screen_rows;
  if (1 <= left && left <= right && right <= pc::screen_columns && 1 <= top && top <= bottom &&
      bottom <= pc::screen_rows) {
    window_left = left;
    window_top = top;
    window_right = right;
    window_bottom = bottom;
  }
  cursor_col = window_left;
  cursor_row = window_top;
  saved_col = cursor_col;
  saved_row = cursor_row;
  cursor_video_offset();
}

void LocalTerminal::clamp_local_cursor(int16_t& col, int16_t& row) const {
  if (col > window_right) col = window_right;
  if (col < window_left) col = window_left;
  if (row > window_bottom) row = window_bottom;
  if (row < window_top) row = window_top;
}

void LocalTerminal::cursor_video_offset() {
  cursor_offset = static_cast<int16_t>((cursor_row - 1) * 160 + (cursor_col - 1) * 2);
}

void LocalTerminal::clear_local_window() {
  bios_scroll(false, 0, static_cast<uint8_t>(current_attribute), window_top - 1, window_left - 1,
              window_bottom - 1, window_right - 1);
  cursor_row = window_top;
  cursor_col = window_left;
  cursor_video_offset();
}

void LocalTerminal::scroll_window_up() {
  bios_scroll(false, 1, static_cast<uint8_t>(current_attribute), window_top - 1, window_left - 1,
              window_bottom - 1, window_right - 1);
}

void LocalTerminal::scroll_region(int16_t direction, int16_t& top, int16_t& left, int16_t& bottom,
                                  int16_t& right, int16_t& lines, int16_t attribute) {
  if (lines == 0) lines = page_length;
  top = static_cast<int16_t>(top - 1);
  left = static_cast<int16_t>(left - 1);
  bottom = static_cast<int16_t>(bottom - 1);
  right = static_cast<int16_t>(right - 1);
  // Corners out of order (the emulator clamps each corner but does not order
  // them) or off the screen scroll nothing, so no cell outside the rectangle's
  // window can change.
  if (top > bottom || left > right || top < 0 || left < 0 || bottom >= pc::screen_rows ||
      right >= pc::screen_columns)
    return;
  // The count travels in one byte; one outside it blanks the rectangle, as
  // any count of at least its height does.
  const uint8_t count = (lines < 0 || lines > 255) ? 0 : static_cast<uint8_t>(lines);
  bios_scroll(direction == 1, count, static_cast<uint8_t>(attribute), top, left, bottom, right);
}

void LocalTerminal::bios_scroll(bool down, uint8_t lines, uint8_t attribute, int top0, int left0, int bottom0,
                                int right0) {
  pc::Registers in {};
  in.ax = byte_pair(down ? scroll_down : scroll_up, lines);
  in.bx = byte_pair(attribute, 0);
  in.cx = byte_pair(top0, left0);
  in.dx = byte_pair(bottom0, right0);
  pc::Registers out {};
  machine_.interrupt(video_interrupt, in, out);
}

void LocalTerminal::place_hardware_cursor(int16_t row, int16_t col) {
  interrupt_in_->ax = byte_pair(set_cursor_position, 0);
  interrupt_in_->bx = 0;  // display page 0
  interrupt_in_->dx = byte_pair(row, col);
  machine_.interrupt(video_interrupt, *interrupt_in_, *interrupt_out_);
}

// ---------------------------------------------------------------- cell work

void LocalTerminal::erase_to_end_of_row() {
  fill_rectangle(cursor_row, cursor_col, cursor_row, window_right, ' ', static_cast<uint8_t>(current_attribute));
}

void LocalTerminal::fill_rectangle(int top, int left, int bottom, int right, uint8_t ch, uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) {
    uint8_t* p = cell(r, left);
    for (int c = left; c <= right; ++c, p += 2) {
      p[0] = ch;
      p[1] = attribute;
    }
  }
}

void LocalTerminal::insert_shift() {
  const int cells = window_right - cursor_col;  // cursor_col .. window_right - 1 move right
  if (cells <= 0) return;
  uint8_t* from = cell(cursor_row, cursor_col);
  std::memmove(from + 2, from, static_cast<size_t>(cells) * 2);
}

}  // namespace hatchtpl
