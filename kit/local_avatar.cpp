// The AVATAR commands of the local emulator: byte 22 and a command byte with
// its operands, the byte-25 repeat, and the repeat pattern with its nested
// expansion, bounded in memory and in work because callers can type them.
#include <algorithm>
#include <cstring>

#include "kit/local_terminal.h"

namespace hatchtpl {

namespace {
constexpr uint8_t avatar_lead = 22;
constexpr uint8_t repeat_lead = 25;

int16_t i16(int v) { return static_cast<int16_t>(v); }

// Operand bytes each command collects after its command byte; 0 = runs at once.
int operand_count(uint8_t c) {
  switch (c) {
    case 1: return 1;
    case 8: return 2;
    case 10:
    case 11: return 5;
    case 12: return 3;
    case 13: return 4;
    case 25: return 1;
    default: return 0;
  }
}
}  // namespace

void LocalTerminal::avatar_byte(uint8_t b) {
  if (avatar_wanted == -1) avatar_command_byte(b);
  else avatar_operand(b);
}

void LocalTerminal::avatar_command_byte(uint8_t c) {
  avatar_wanted = 0;
  if ((c >= 1 && c <= 8) || (c >= 10 && c <= 14)) insert_mode = 0;
  if (const int wanted = operand_count(c); wanted > 0) {
    avatar_wanted = i16(wanted);
    avatar_operands.clear();
    avatar_command = c;
    return;
  }
  escape_state = 0;
  switch (c) {
    case 2: current_attribute = i16(current_attribute | 0x80); return;
    case 3: cursor_row = std::max<int16_t>(i16(cursor_row - 1), window_top); break;
    case 4: cursor_row = std::min<int16_t>(i16(cursor_row + 1), window_bottom); break;
    case 5: cursor_col = std::max<int16_t>(i16(cursor_col - 1), window_left); break;
    case 6: cursor_col = std::min<int16_t>(i16(cursor_col + 1), window_right); break;
    case 7: erase_to_end_of_row(); return;
    case 9: insert_mode = 1; return;
    case 14: avatar_delete_char(); return;
    default: ordinary_byte(c); return;  // no such command: the 22 has no effect
  }
  cursor_video_offset();
}

void LocalTerminal::avatar_operand(uint8_t b) {
  avatar_operands.push_back(static_cast<char>(b));
  if (static_cast<int>(avatar_operands.size()) < avatar_wanted) return;
  avatar_wanted = 0;
  run_avatar_command();
}

void LocalTerminal::run_avatar_command() {
  const auto op = [this](size_t i) { return static_cast<uint8_t>(avatar_operands[i]); };
  switch (avatar_command) {
    case 1: current_attribute = op(0); break;
    case 8:
      cursor_row = op(0);
      cursor_col = op(1);
      clamp_local_cursor(cursor_col, cursor_row);
      cursor_video_offset();
      break;
    case 10: avatar_scroll_area(0); break;
    case 11: avatar_scroll_area(1); break;
    case 12: avatar_clear_area(); break;
    case 13: avatar_fill_area(); break;
    case 25: {
      // A length of 0 still takes its count byte and draws nothing, as a
      // nested pattern of length 0 does, so both forms read alike.
      const uint8_t length = op(0);
      repeat_pattern.clear();
      avatar_operands.clear();
      avatar_wanted = length == 0 ? int16_t {1} : i16(length);
      avatar_command = length == 0 ? step_pattern_count : step_pattern_bytes;
      return;  // the command goes on: escape_state stays 2
    }
    case step_pattern_bytes:
      repeat_pattern = avatar_operands;
      avatar_operands.clear();
      avatar_wanted = 1;
      avatar_command = step_pattern_count;
      return;
    case step_pattern_count:
      escape_state = 0;
      avatar_wanted = 0;
      avatar_repeat(repeat_pattern, op(0));
      return;
    case step_repeat_character:
      escape_state = 0;
      repeat_character(op(0), op(1));
      return;
    default: break;
  }
  escape_state = 0;
}

// Copies of the corners are clamped into the window, so the scroll never
// reaches outside it.
void LocalTerminal::avatar_scroll_area(int16_t direction) {
  int16_t lines = static_cast<uint8_t>(avatar_operands[0]);
  int16_t top = static_cast<uint8_t>(avatar_operands[1]);
  int16_t left = static_cast<uint8_t>(avatar_operands[2]);
  int16_t bottom = static_cast<uint8_t>(avatar_operands[3]);
  int16_t right = static_cast<uint8_t>(avatar_operands[4]);
  clamp_local_cursor(left, top);
  clamp_local_cursor(right, bottom);
  scroll_region(direction, top, left, bottom, right, lines, current_attribute);
}

void LocalTerminal::avatar_clear_area() {
  const int16_t attribute = static_cast<uint8_t>(avatar_operands[0]);
  int16_t bottom = i16(cursor_row + static_cast<uint8_t>(avatar_operands[1]));
  int16_t right = i16(cursor_col + static_cast<uint8_t>(avatar_operands[2]));
  clamp_local_cursor(right, bottom);
  int16_t top = cursor_row, left = cursor_col, lines = 0;
  scroll_region(0, top, left, bottom, right, lines, attribute);
}

void LocalTerminal::avatar_fill_area() {
  const auto attribute = static_cast<uint8_t>(avatar_operands[0]);
  const auto ch = static_cast<uint8_t>(avatar_operands[1]);
  int16_t bottom = i16(cursor_row + static_cast<uint8_t>(avatar_operands[2]));
  int16_t right = i16(cursor_col + static_cast<uint8_t>(avatar_operands[3]));
  clamp_local_cursor(right, bottom);
  fill_rectangle(cursor_row, cursor_col, bottom, right, ch, attribute);
}

void LocalTerminal::avatar_delete_char() {
  const int cells = window_right - cursor_col;  // cursor_col + 1 .. window_right move left
  uint8_t* at = cell(cursor_row, cursor_col);
  if (cells > 0) std::memmove(at, at + 2, static_cast<size_t>(cells) * 2);
  uint8_t* last = cell(cursor_row, window_right);
  last[0] = ' ';
  last[1] = static_cast<uint8_t>(current_attribute);
}

// Each copy is stored as it is (a control code shows as its glyph) and never
// shifts cells aside in insert mode. Inside a repeat-pattern command every
// cell counts against the command's work budget.
void LocalTerminal::repeat_character(uint8_t ch, int count) {
  if (repeating_) {
    count = std::clamp(count, 0, std::max(repeat_budget_, int32_t {0}));
    repeat_budget_ -= count;
  }
  draw_glyphs(&ch, 0, count);
  cursor_video_offset();
}

// ---------------------------------------------------------------- repeat pattern

// Bounds, since nested patterns can ask for 255 copies a level: the expanded
// pattern holds at most `expansion_limit` bytes (the rest is dropped), and the
// whole command, every copy together, may feed `repeat_work_limit` bytes and
// repeated cells; then it stops drawing. Memory is the fixed expansion
// buffer, and the time is bounded by the bytes fed, each of which writes at
// most one window of cells (a scroll, a clear or a fill).
void LocalTerminal::avatar_repeat(const std::string& pattern, int16_t count) {
  if (!repeating_) {  // a copy cannot start a pattern of its own (see expand_pattern)
    expand_pattern(pattern);
    repeating_ = true;
    repeat_budget_ = repeat_work_limit;
    const auto* copy_start = reinterpret_cast<const uint8_t*>(expansion_.data());
    const auto* copy_end = copy_start + expansion_.size();
    for (int copy = 0; copy < count && repeat_budget_ > 0; ++copy) feed(copy_start, copy_end);
    repeating_ = false;
  }
  cursor_video_offset();
  repeat_pattern.clear();
}

// Every pair 22, 25 begins a nested command 22, 25, m, m bytes, k, replaced by
// its m bytes written k times; the scan goes on over what replaced it, so
// nested patterns inside the copies are expanded too. The bytes still to scan
// are kept last first, so a replacement is pushed on top of them and costs
// only its own bytes; the finished bytes are appended to the expansion.
//
// What has no defined meaning is settled so: a nested command whose length,
// bytes or count run past the end of the pattern is dropped with everything
// after it; trailing bytes 22 are dropped, so that no copy can end waiting
// for a command byte that the next copy would supply. The expansion then
// holds no pair 22, 25 and cannot end in 22, so feeding it never starts a
// repeat pattern again. Past `expansion_limit` bytes, or past the step and
// copying limits, the rest of the pattern is dropped.
void LocalTerminal::expand_pattern(const std::string& pattern) {
  std::string& done = expansion_;
  std::string& rest = pending_;  // last byte first
  done.clear();
  rest.assign(pattern.rbegin(), pattern.rend());
  int steps = 0;
  size_t copied = 0;
  while (!rest.empty() && done.size() < expansion_limit) {
    const size_t n = rest.size();
    if (const size_t plain = plain_bytes_on_top(rest); plain > 0) {
      const size_t taken = std::min(plain, expansion_limit - done.size());
      done.append(rest.rbegin(), rest.rbegin() + static_cast<ptrdiff_t>(taken));
      rest.resize(n - plain);
      continue;
    }
    const size_t m = n >= 3 ? static_cast<uint8_t>(rest[n - 3]) : 0;
    if (n < m + 4 || ++steps > expansion_step_limit || copied > expansion_copy_limit) {
      rest.clear();
      break;
    }
    const size_t k = static_cast<uint8_t>(rest[n - 4 - m]);
    scratch_.assign(rest, n - 3 - m, m);  // the m bytes, last first
    rest.resize(n - 4 - m);
    copied += push_copies(k);
  }
  while (!done.empty() && static_cast<uint8_t>(done.back()) == avatar_lead) done.pop_back();
}

// How many bytes on top of the bytes still to scan (kept last first) come
// before the next pair 22, 25.
size_t LocalTerminal::plain_bytes_on_top(const std::string& rest) {
  size_t i = rest.size();
  while (i > 0 && !(i >= 2 && static_cast<uint8_t>(rest[i - 1]) == avatar_lead &&
                    static_cast<uint8_t>(rest[i - 2]) == repeat_lead))
    --i;
  return rest.size() - i;
}

// Pushes k copies of the bytes in `scratch_` (last first) on the bytes still
// to scan, only as many of them as can still reach the expansion; returns
// how many bytes it pushed.
size_t LocalTerminal::push_copies(size_t k) {
  std::string& rest = pending_;
  const size_t m = scratch_.size();
  const size_t alive = expansion_limit - expansion_.size();
  size_t block = m * k;
  if (block >= alive) {
    rest.clear();  // all that followed the copies lies beyond the limit
    block = alive;
  }
  const size_t pushed = block;
  if (block == 0) return 0;
  // Last first, the copies end with the first copy's first byte: of a block
  // cut short, the part that is kept starts inside a copy.
  size_t start = (m * k - block) % m;
  while (block > 0) {
    const size_t n = std::min(block, m - start);
    rest.append(scratch_, start, n);
    block -= n;
    start = 0;
  }
  // Bytes below the last `alive` ones can never reach the expansion.
  if (rest.size() > 2 * expansion_limit) rest.erase(0, rest.size() - alive);
  return pushed;
}

}  // namespace hatchtpl
