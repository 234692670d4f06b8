// The emulator's byte dispatch: ordinary bytes and glyphs, the ANSI control
// sequence with its attribute changes, and ANSI music (skipped).
#include "kit/local_terminal.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace hatchtpl {

namespace {
constexpr uint8_t avatar_lead = 22;
constexpr uint8_t repeat_lead = 25;
constexpr uint8_t form_feed = 12;
constexpr uint8_t escape = 27;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t line_feed = 10;
constexpr uint8_t backspace = 8;
constexpr uint8_t tab_key = 9;
constexpr uint8_t music_close = 14;
constexpr int16_t parameter_limit = 199;  // a digit arriving at this value ends the sequence

int16_t i16(int v) { return static_cast<int16_t>(v); }
}  // namespace

void LocalTerminal::write_local(const std::string& text) {
  target_screen();
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  feed(p, p + text.size());
  place_hardware_cursor(i16(cursor_row - 1), i16(cursor_col - 1));
}

// Feeds bytes through the emulator. Inside a repeat-pattern command every
// byte taken counts against the command's work budget, and the feed stops
// once the budget is spent.
const uint8_t* LocalTerminal::feed(const uint8_t* p, const uint8_t* end) {
  while (p != end) {
    const uint8_t* next = feed_step(p, end);
    if (repeating_) {
      repeat_budget_ -= static_cast<int32_t>(next - p);
      if (repeat_budget_ <= 0) return next;
    }
    p = next;
  }
  return p;
}

// The bytes of art and text are nearly all glyphs and ANSI sequences: those
// are taken a run or a whole sequence at a time, anything else one byte at a
// time through the full dispatch.
const uint8_t* LocalTerminal::feed_step(const uint8_t* p, const uint8_t* end) {
  const uint8_t b = *p;
  if (escape_state == 0) {
    if (b >= 32 && insert_mode == 0) return draw_plain_run(p, end);
    if (b == escape && end - p >= 2 && p[1] == '[') {
      avatar_wanted = 0;
      begin_sequence();
      return run_sequence(p + 2, end);
    }
  } else if (escape_state == 1) {
    if (b == '[') {
      begin_sequence();
      return run_sequence(p + 1, end);
    }
  } else if (music_state == 0 && avatar_wanted == 0) {
    return run_sequence(p, end);
  }
  emulate_char(static_cast<int16_t>(b));
  return p + 1;
}

namespace {

// How many bytes from p on, before stop, are glyphs (32 and up), eight at a
// time: in a word of eight bytes the lowest one flagged below 32 is the first
// control byte (a borrow can only flag bytes above it). Words are read as far
// as `end`, which may lie beyond `stop`.
ptrdiff_t glyph_run(const uint8_t* p, const uint8_t* stop, const uint8_t* end) {
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t highs = 0x8080808080808080u;
  const uint8_t* q = p;
  if constexpr (std::endian::native == std::endian::little) {
    while (q < stop && end - q >= 8) {
      uint64_t w;
      std::memcpy(&w, q, sizeof w);
      if (const uint64_t below = (w - ones * 32) & ~w & highs; below != 0) {
        q += std::countr_zero(below) / 8;
        return (q < stop ? q : stop) - p;
      }
      q += 8;
    }
    if (q >= stop) return stop - p;
  }
  while (q != stop && *q >= 32) ++q;
  return q - p;
}

void store_cells(uint8_t* cells, const uint8_t* glyphs, int n, uint8_t attribute) {
  for (int i = 0; i < n; ++i) {
    cells[2 * i] = glyphs[i];
    cells[2 * i + 1] = attribute;
  }
}

}  // namespace

const uint8_t* LocalTerminal::draw_plain_run(const uint8_t* p, const uint8_t* end) {
  // Locals, since a store through the screen pointer may alias the members.
  const auto attribute = static_cast<uint8_t>(current_attribute);
  const int right = window_right;
  int col = cursor_col;
  int offset = cursor_offset;
  while (p != end) {
    // Glyphs up to the right edge of the window, then the wrap.
    const auto room = static_cast<ptrdiff_t>(right - col + 1);
    const uint8_t* stop = end - p > room ? p + room : end;
    const auto drawn = static_cast<int>(glyph_run(p, stop, end));
    store_cells(screen_ + offset, p, drawn, attribute);
    col += drawn;
    offset += drawn * 2;
    p += drawn;
    if (col > right) {
      cursor_col = i16(col);
      wrap_after_glyph();
      col = cursor_col;
      offset = cursor_offset;
      if (repeating_) break;  // a scroll may have spent the budget: the feed looks
    }
    if (p != stop) break;  // a control byte
  }
  cursor_col = i16(col);
  cursor_offset = i16(offset);
  return p;
}

// An ANSI sequence from its parameter bytes on: the digits and ";" in
// locals, then the byte that ends the run through the sequence's dispatch.
const uint8_t* LocalTerminal::run_sequence(const uint8_t* p, const uint8_t* end) {
  int value = csi_value;
  int seen = csi_digit_seen;
  int count = csi_count;
  for (; p != end; ++p) {
    const uint8_t b = *p;
    if (b >= '0' && b <= '9') {
      if (value >= parameter_limit) break;
      value = value * 10 + (b - '0');
      seen = 1;
    } else if (b == ';') {
      if (count < 10 && seen == 1) {
        csi_params[static_cast<size_t>(count++)] = i16(value);
        value = 0;
        seen = 0;
      }
    } else {
      break;
    }
  }
  if (p != end && *p == 'm') {
    // The colour change, the commonest final, with its store step done here.
    if (count < 10 && seen == 1) {
      csi_params[static_cast<size_t>(count++)] = i16(value);
      value = 0;
      seen = 0;
    }
    csi_value = i16(value);
    csi_digit_seen = i16(seen);
    csi_count = i16(count);
    escape_state = 0;
    select_graphic_rendition();
    return p + 1;
  }
  csi_value = i16(value);
  csi_digit_seen = i16(seen);
  csi_count = i16(count);
  if (p == end) return p;
  sequence_byte(*p);
  return p + 1;
}

void LocalTerminal::emulate_char(const int16_t& code) {
  const auto b = static_cast<uint8_t>(code);
  if (escape_state == 0) {
    ordinary_byte(b);
  } else if (escape_state == 1) {
    after_escape(b);
  } else if (music_state > 0) {
    music_byte(b);
  } else if (avatar_wanted != 0) {
    avatar_byte(b);
  } else {
    sequence_byte(b);
  }
}

void LocalTerminal::reset_local_screen() {
  target_screen();
  current_attribute = 7;
  escape_state = 0;
  music_state = 0;
  colour_map = {0, 4, 2, 6, 1, 5, 3, 7};
  set_local_window(1, 1, 80, 23);
}

// ---------------------------------------------------------------- ordinary bytes

void LocalTerminal::ordinary_byte(uint8_t b) {
  switch (b) {
    case avatar_lead:
      if (local_avatar == 0) return;
      avatar_wanted = -1;
      avatar_operands.clear();
      escape_state = 2;
      return;
    case repeat_lead:
      if (local_avatar == 0) return;
      avatar_wanted = 2;
      avatar_operands.clear();
      avatar_command = step_repeat_character;
      escape_state = 2;
      return;
    case form_feed:
      current_attribute = 3;
      clear_local_window();
      return;
    case escape:
      escape_state = 1;
      avatar_wanted = 0;
      return;
    case carriage_return: place_cursor(cursor_row, window_left); return;
    case line_feed: place_cursor(next_row(), cursor_col); return;
    case backspace: back_space(); return;
    case tab_key: tab(); return;
    default: draw_glyph(b); return;
  }
}

void LocalTerminal::after_escape(uint8_t b) {
  if (b == '[') {
    begin_sequence();
    return;
  }
  escape_state = 0;  // the ESC itself shows nothing
  ordinary_byte(b);
}

void LocalTerminal::begin_sequence() {
  escape_state = 2;
  csi_value = 0;
  csi_count = 0;
  csi_digit_seen = 0;
  csi_params.fill(1);
}

void LocalTerminal::draw_glyph(uint8_t b) {
  if (insert_mode == 1) insert_shift();
  screen_[cursor_offset] = b;
  screen_[cursor_offset + 1] = static_cast<uint8_t>(current_attribute);
  cursor_offset = i16(cursor_offset + 2);
  cursor_col = i16(cursor_col + 1);
  if (cursor_col > window_right) wrap_after_glyph();
}

// The wrap comes at once after a glyph in the right-most column.
void LocalTerminal::wrap_after_glyph() { place_cursor(next_row(), window_left); }

// The row below the cursor's; below the window's bottom the window scrolls
// up and the row is the bottom one.
int LocalTerminal::next_row() {
  if (cursor_row < window_bottom) return cursor_row + 1;
  scroll_window_up();
  return window_bottom;
}

// Every cursor movement ends here: the cell's offset is worked out from the
// values at hand rather than read back from the fields just written.
void LocalTerminal::place_cursor(int row, int col) {
  cursor_row = i16(row);
  cursor_col = i16(col);
  cursor_offset = i16((row - 1) * 160 + (col - 1) * 2);
}

void LocalTerminal::back_space() {
  if (cursor_col <= window_left) return;
  place_cursor(cursor_row, cursor_col - 1);
  charge(1);
  screen_[cursor_offset] = ' ';
  screen_[cursor_offset + 1] = static_cast<uint8_t>(current_attribute);
}

void LocalTerminal::tab() { place_cursor(cursor_row, std::min(cursor_col / 8 * 8 + 8, int {window_right})); }

// ---------------------------------------------------------------- ANSI control sequence

void LocalTerminal::sequence_byte(uint8_t b) {
  if (b >= '0' && b <= '9') {
    sequence_digit(b);
  } else if (b == ';') {
    store_parameter();
  } else if (b == 'M') {
    music_state = 1;
  } else {
    sequence_final(b);
  }
}

void LocalTerminal::sequence_digit(uint8_t b) {
  if (csi_value >= parameter_limit) {
    escape_state = 0;
    ordinary_byte(b);
    return;
  }
  csi_value = i16(csi_value * 10 + (b - '0'));
  csi_digit_seen = 1;
}

void LocalTerminal::store_parameter() {
  if (csi_count >= 10 || csi_digit_seen != 1) return;
  csi_params[static_cast<size_t>(csi_count)] = csi_value;
  csi_count = i16(csi_count + 1);
  csi_value = 0;
  csi_digit_seen = 0;
}

// The first or second parameter as the store step leaves it, 0 counting as
// 1, worked out before the step so the slot is not read back just written.
int LocalTerminal::stored_parameter(int index) {
  int p = csi_params[static_cast<size_t>(index)];
  if (csi_count == index && csi_count < 10 && csi_digit_seen == 1) p = csi_value;
  return p == 0 ? 1 : p;
}

void LocalTerminal::sequence_final(uint8_t b) {
  escape_state = 0;
  switch (b) {
    case 'H':
    case 'f': {
      const int row = stored_parameter(0);
      const int col = stored_parameter(1);
      store_parameter();
      place_cursor(std::min(row + window_top - 1, int {window_bottom}),
                   std::min(col + window_left - 1, int {window_right}));
      return;
    }
    case 'A':
      place_cursor(std::max(cursor_row - stored_parameter(0), int {window_top}), cursor_col);
      break;
    case 'B':
      place_cursor(std::min(cursor_row + stored_parameter(0), int {window_bottom}), cursor_col);
      break;
    case 'C':
      place_cursor(cursor_row, std::min(cursor_col + stored_parameter(0), int {window_right}));
      break;
    case 'D':
      place_cursor(cursor_row, std::max(cursor_col - stored_parameter(0), int {window_left}));
      break;
    case 's':
      saved_col = cursor_col;
      saved_row = cursor_row;
      return;
    case 'u': place_cursor(saved_row, saved_col); return;
    case 'J': clear_local_window(); return;
    case 'K': erase_to_end_of_row(); return;
    case 'm':
      store_parameter();
      select_graphic_rendition();
      return;
    case 'n': return;  // a status report would go nowhere
    default: ordinary_byte(b); return;
  }
  store_parameter();
}

// The attribute changes of the stored parameters, in order; with none
// stored, one parameter 0.
void LocalTerminal::select_graphic_rendition() {
  int attribute = current_attribute;
  if (csi_count == 0) attribute = attribute_after(attribute, 0);
  for (int i = 0; i < csi_count; ++i) attribute = attribute_after(attribute, csi_params[static_cast<size_t>(i)]);
  current_attribute = i16(attribute & 0xFF);
}

int LocalTerminal::attribute_after(int a, int p) const {
  switch (p) {
    case 0: return 7;
    case 1: return a | 0x08;                                               // bright foreground
    case 5: return a | 0x80;                                               // blink
    case 7: return (a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07);  // colours change places
    default: break;
  }
  if (p >= 30 && p <= 37) return (a & ~0x07) | (colour_map[static_cast<size_t>(p - 30)] & 0x07);
  if (p >= 40 && p <= 47) return (a & ~0x70) | ((colour_map[static_cast<size_t>(p - 40)] & 0x07) << 4);
  return a;
}

// ---------------------------------------------------------------- ANSI music

// Music is never played nor stored, so a string of any length costs nothing.
void LocalTerminal::music_byte(uint8_t b) {
  if (music_state == 1) {
    if (b == 'F') {
      music_state = 2;
      return;
    }
    music_state = 0;
    escape_state = 0;
    ordinary_byte(b);
    return;
  }
  if (b == music_close) {
    music_state = 0;
    escape_state = 0;
  } else if (b == escape) {
    music_state = 0;
    escape_state = 0;
    ordinary_byte(b);
  }
}

}  // namespace hatchtpl
