// The emulator's byte dispatch: ordinary bytes and glyphs, the ANSI control
// sequence with its attribute changes, and ANSI music (skipped).
#include "kit/local_terminal.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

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
  if (colour_map != colour_table_map_) build_colour_table();
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  feed(p, p + text.size());
  place_hardware_cursor(i16(cursor_row - 1), i16(cursor_col - 1));
}

// Feeds bytes through the emulator. Inside a repeat-pattern command the
// bytes fed count against the command's work budget, and the feed stops
// once the budget is spent.
void LocalTerminal::feed(const uint8_t* p, const uint8_t* end) {
  if (!repeating_) {
    run_bytes(p, end);
    return;
  }
  while (p != end && repeat_budget_ > 0) {
    const uint8_t* stop = end - p > repeat_budget_ ? p + repeat_budget_ : end;
    run_bytes(p, stop);
    repeat_budget_ -= static_cast<int32_t>(stop - p);
    p = stop;
  }
}

// Ordinary bytes go through the hot loop, anything inside a sequence or in
// insert mode one byte at a time through the full dispatch.
void LocalTerminal::run_bytes(const uint8_t* p, const uint8_t* end) {
  while (p != end) {
    if (escape_state == 0 && insert_mode == 0) {
      p = run_ordinary(p, end);
    } else {
      emulate_char(static_cast<int16_t>(*p));
      ++p;
    }
  }
}

namespace {

// The bytes of a word below 32 flagged in their top bits: the lowest one
// flagged is the first control byte (a borrow can only flag bytes above it).
uint64_t control_bytes(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t highs = 0x8080808080808080u;
  return (w - ones * 32) & ~w & highs;
}

// How many bytes from p on, before stop, are glyphs (32 and up), eight at a
// time. Words are read as far as `end`, which may lie beyond `stop`.
ptrdiff_t glyph_run(const uint8_t* p, const uint8_t* stop, const uint8_t* end) {
  const uint8_t* q = p;
  if constexpr (std::endian::native == std::endian::little) {
    while (q < stop && end - q >= 8) {
      uint64_t w;
      std::memcpy(&w, q, sizeof w);
      if (const uint64_t below = control_bytes(w); below != 0) {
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

// Four glyphs in the low half of a word, as the four cells they make.
uint64_t cells_of(uint64_t glyphs, uint64_t attributes) {
  uint64_t x = glyphs & 0xFFFFFFFFu;
  x = (x | x << 16) & 0x0000FFFF0000FFFFu;
  x = (x | x << 8) & 0x00FF00FF00FF00FFu;
  return x | attributes;
}

// Stores the glyphs from p on, before stop and at most eight, and returns
// how many there were: counted in one word when eight bytes are there to
// read, and stored from it when eight cells are there to write.
ptrdiff_t store_first_glyphs(uint8_t* cell, const uint8_t* p, const uint8_t* stop, const uint8_t* end,
                             uint8_t attribute) {
  const ptrdiff_t most = std::min<ptrdiff_t>(stop - p, 8);
  if (std::endian::native != std::endian::little || end - p < 8) {
    ptrdiff_t n = 0;
    while (n != most && p[n] >= 32) ++n;
    store_cells(cell, p, static_cast<int>(n), attribute);
    return n;
  }
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const ptrdiff_t n = std::min<ptrdiff_t>(std::countr_zero(control_bytes(w)) / 8, most);
  if (most == 8) {
    // Sixteen bytes of cells lie ahead in the row: the n new cells are
    // merged into them, without a branch on n.
    static constexpr auto masks = [] {
      std::array<uint64_t, 18> m {};
      for (int k = 0; k <= 8; ++k) {
        const int bytes = 2 * k;
        m[2 * k] = bytes >= 8 ? ~uint64_t {0} : (uint64_t {1} << (bytes * 8)) - 1;
        m[2 * k + 1] = bytes <= 8 ? 0 : bytes >= 16 ? ~uint64_t {0} : (uint64_t {1} << ((bytes - 8) * 8)) - 1;
      }
      return m;
    }();
    uint64_t low, high;
    std::memcpy(&low, cell, 8);
    std::memcpy(&high, cell + 8, 8);
    const uint64_t attributes = attribute * 0x0100010001000100u;
    const uint64_t low_mask = masks[static_cast<size_t>(2 * n)], high_mask = masks[static_cast<size_t>(2 * n + 1)];
    low = (low & ~low_mask) | (cells_of(w, attributes) & low_mask);
    high = (high & ~high_mask) | (cells_of(w >> 32, attributes) & high_mask);
    std::memcpy(cell, &low, 8);
    std::memcpy(cell + 8, &high, 8);
    return n;
  }
  store_cells(cell, p, static_cast<int>(n), attribute);  // near the window's right edge
  return n;
}

// n cells of the glyphs from `glyphs` on (step 1) or of one glyph (step 0);
// returns where the glyphs after them start.
const uint8_t* store_glyphs(uint8_t* cells, const uint8_t* glyphs, size_t step, int n, uint8_t attribute) {
  for (int i = 0; i < n; ++i, glyphs += step, cells += 2) {
    cells[0] = *glyphs;
    cells[1] = attribute;
  }
  return glyphs;
}

int offset_of(int row, int col) { return (row - 1) * 160 + (col - 1) * 2; }

// An ANSI sequence as the hot loop reads it: only the slots stored are
// kept, the others hold 1.
struct Parameters {
  std::array<int16_t, 10> slot;
  int count = 0, value = 0, seen = 0;

  // The first or second parameter once stored, 0 counting as 1.
  int operator[](int index) const {
    const int p = index < count ? slot[static_cast<size_t>(index)] : 1;
    return p == 0 ? 1 : p;
  }
};

}  // namespace

// The changes of parameters 0 (attribute 7), 1 (bright foreground), 5
// (blink), 30 to 37 and 40 to 47 (foreground and background from
// `colour_map`); the others but 7 change nothing.
void LocalTerminal::build_colour_table() {
  colour_table_map_ = colour_map;
  colour_and_.fill(-1);
  colour_or_.fill(0);
  colour_and_[0] = 0;
  colour_or_[0] = 7;
  colour_or_[1] = 0x08;
  colour_or_[5] = 0x80;
  for (size_t i = 0; i < 8; ++i) {
    colour_and_[30 + i] = ~0x07;
    colour_or_[30 + i] = i16(colour_map[i] & 0x07);
    colour_and_[40 + i] = ~0x70;
    colour_or_[40 + i] = i16((colour_map[i] & 0x07) << 4);
  }
}

// The hot loop over ordinary bytes: glyph runs, complete ANSI sequences that
// colour or move the cursor, CR and LF, with the cursor, its row's cells and
// the attribute in locals (a store through the screen pointer could alias
// the members, which would then be read again after every cell). It writes
// them back and returns at the first byte it leaves to the full dispatch,
// after handing it that byte; the ANSI fields are written back for the last
// sequence read.
//
// A scroll of the window while the cursor stays in the bottom row is put off:
// the rows scrolled in are drawn aside, and when the cursor leaves the row or
// the loop returns, the window scrolls once by all of them and they are put
// in (see `scroll_in_deferred`).
const uint8_t* LocalTerminal::run_ordinary(const uint8_t* p, const uint8_t* end) {
  uint8_t* const screen = screen_;
  const int left = window_left, top = window_top, right = window_right, bottom = window_bottom;
  int row = cursor_row, col = cursor_col;
  uint8_t* row_cells = screen + cursor_offset - (col - 1) * 2;  // column 1 of the cursor's row
  int attribute = current_attribute;
  auto glyph_attribute = static_cast<uint8_t>(attribute);
  int deferred = 0;  // scrolls put off
  Parameters sequence;  // the last one read
  bool sequence_read = false;
  const auto settle = [&] {
    if (deferred == 0) return;
    scroll_in_deferred(deferred);
    deferred = 0;
    row_cells = screen + offset_of(row, 1);
  };
  const auto next_row_cells = [&] {
    if (row < bottom) {
      ++row;
      row_cells += 160;
    } else {
      row_cells = deferred_row(deferred++, glyph_attribute);
    }
  };
  const auto write_back = [&] {
    settle();
    cursor_row = i16(row);
    cursor_col = i16(col);
    cursor_offset = i16(static_cast<int>(row_cells - screen) + (col - 1) * 2);
    current_attribute = i16(attribute);
    if (!sequence_read) return;
    for (size_t i = 0; i < csi_params.size(); ++i)
      csi_params[i] = i < static_cast<size_t>(sequence.count) ? sequence.slot[i] : int16_t {1};
    csi_count = i16(sequence.count);
    csi_value = i16(sequence.value);
    csi_digit_seen = i16(sequence.seen);
  };
  while (p != end) {
    const uint8_t b = *p;
    if (b >= 32) {
      // Glyphs up to the right edge of the window: the first eight are
      // counted and stored from one word, a longer run a word at a time.
      const auto room = static_cast<ptrdiff_t>(right - col + 1);
      const uint8_t* limit = end - p > room ? p + room : end;
      uint8_t* cell = row_cells + (col - 1) * 2;
      const uint8_t* q = p + store_first_glyphs(cell, p, limit, end, glyph_attribute);
      if (q == p + 8 && q != limit && *q >= 32) {
        const auto more = static_cast<int>(glyph_run(q, limit, end));
        store_cells(cell + 16, q, more, glyph_attribute);
        q += more;
      }
      col += static_cast<int>(q - p);
      p = q;
      if (col > right) {
        col = left;
        next_row_cells();
      }
      continue;
    }
    if (b == escape && end - p >= 2 && p[1] == '[') {
      avatar_wanted = 0;
      sequence_read = true;
      // The parameters in locals; each one stored also changes `colour`,
      // the attribute the sequence gives should it end in "m".
      int count = 0, value = 0, seen = 0, colour = attribute;
      const auto store = [&] {
        if (count >= 10 || seen != 1) return;
        sequence.slot[static_cast<size_t>(count++)] = i16(value);
        colour = attribute_after(colour, value);
        value = 0;
        seen = 0;
      };
      const uint8_t* q = p + 2;
      for (; q != end; ++q) {
        const uint8_t c = *q;
        if (const auto digit = static_cast<unsigned>(c - '0'); digit <= 9) {
          if (value >= parameter_limit) break;
          value = value * 10 + static_cast<int>(digit);
          seen = 1;
        } else if (c == ';') {
          store();
        } else {
          break;
        }
      }
      const auto keep = [&] {
        sequence.count = count;
        sequence.value = value;
        sequence.seen = seen;
      };
      if (q == end) {  // the sequence goes on in the next text
        keep();
        write_back();
        escape_state = 2;
        return end;
      }
      const uint8_t final = *q;
      p = q + 1;
      if (final == 'm') {
        store();
        keep();
        attribute = (count == 0 ? 7 : colour) & 0xFF;
        glyph_attribute = static_cast<uint8_t>(attribute);
        continue;
      }
      if (final != 'C' && final != 'D' && final != 'H' && final != 'f' && final != 'A' && final != 'B') {
        keep();
        if (final >= '0' && final <= '9') {
          p = q;  // past the largest value: the digit is drawn
          continue;
        }
        write_back();
        escape_state = 2;
        sequence_byte(final);
        return p;
      }
      store();
      keep();
      if (final == 'C' || final == 'D') {
        col = final == 'C' ? std::min(col + sequence[0], right) : std::max(col - sequence[0], left);
        continue;
      }
      if (final == 'A') {
        row = std::max(row - sequence[0], top);
      } else if (final == 'B') {
        row = std::min(row + sequence[0], bottom);
      } else {
        row = std::min(sequence[0] + top - 1, bottom);
        col = std::min(sequence[1] + left - 1, right);
      }
      // The cursor left the row, or may have: scrolls put off are done first.
      if (deferred > 0) scroll_in_deferred(std::exchange(deferred, 0));
      row_cells = screen + offset_of(row, 1);
      continue;
    }
    if (b == carriage_return) {
      col = left;
    } else if (b == line_feed) {
      next_row_cells();
    } else {
      write_back();
      ordinary_byte(b);
      return p + 1;
    }
    ++p;
  }
  write_back();
  return p;
}

// A row scrolled in at the bottom while scrolls are put off: blank in the
// attribute the scroll would give it. The last window's worth are kept.
uint8_t* LocalTerminal::deferred_row(int number, uint8_t attribute) {
  uint8_t* cells = deferred_rows_.data() + static_cast<size_t>(number % pc::screen_rows) * 160;
  uint8_t* cell = cells + (window_left - 1) * 2;
  for (int i = 0, n = window_right - window_left + 1; i < n; ++i) {
    cell[2 * i] = ' ';
    cell[2 * i + 1] = attribute;
  }
  return cells;
}

// The scrolls put off, done at once: the window scrolls by all of them (at
// most its height) and the rows drawn aside take the rows vacated, the cells
// as scrolling row by row would have left them.
void LocalTerminal::scroll_in_deferred(int count) {
  const int lines = std::min(count, window_bottom - window_top + 1);
  bios_scroll(false, static_cast<uint8_t>(lines), static_cast<uint8_t>(current_attribute), window_top - 1,
              window_left - 1, window_bottom - 1, window_right - 1);
  const auto bytes = static_cast<size_t>(window_right - window_left + 1) * 2;
  for (int i = 0; i < lines; ++i) {
    const int number = count - lines + i;
    const uint8_t* from = deferred_rows_.data() + static_cast<size_t>(number % pc::screen_rows) * 160;
    std::memcpy(cell(window_bottom - lines + 1 + i, window_left), from + (window_left - 1) * 2, bytes);
  }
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

// Draws n glyphs from the cursor on, the bytes from `glyphs` on (step 1) or
// n copies of one (step 0), stored as they are and never shifted aside,
// wrapping like `draw_glyph`.
void LocalTerminal::draw_glyphs(const uint8_t* glyphs, size_t step, int n) {
  const auto attribute = static_cast<uint8_t>(current_attribute);
  while (n > 0) {
    const int k = std::min(n, window_right - cursor_col + 1);
    glyphs = store_glyphs(screen_ + cursor_offset, glyphs, step, k, attribute);
    n -= k;
    cursor_col = i16(cursor_col + k);
    cursor_offset = i16(cursor_offset + 2 * k);
    if (cursor_col <= window_right) return;
    if (cursor_row == window_bottom) {
      wrap_at_bottom(glyphs, step, n);
      return;
    }
    wrap_after_glyph();
  }
}

// The glyph just drawn filled the bottom row, so the window scrolls, and the
// n glyphs that follow scroll it again each time they fill the bottom row.
// All those scrolls are one, and only the glyphs that stay inside the window
// are drawn: the cells come out as they would row by row, since every row
// scrolled in is blank in the same attribute before its glyphs land.
void LocalTerminal::wrap_at_bottom(const uint8_t* glyphs, size_t step, int n) {
  const int width = window_right - window_left + 1;
  const int height = window_bottom - window_top + 1;
  const int scrolls = 1 + n / width;
  bios_scroll(false, static_cast<uint8_t>(std::min(scrolls, height)), static_cast<uint8_t>(current_attribute),
              window_top - 1, window_left - 1, window_bottom - 1, window_right - 1);
  // Glyph j lands in row bottom + 1 + j / width before the scrolls that come
  // after it, so those of the rows scrolled past the top are never seen.
  const int first = std::max(0, scrolls - height) * width;
  const auto attribute = static_cast<uint8_t>(current_attribute);
  glyphs += step * static_cast<size_t>(first);
  for (int j = first; j < n;) {
    const int row = window_bottom + 1 + j / width - scrolls;
    const int k = std::min(n - j, width);
    glyphs = store_glyphs(cell(row, window_left), glyphs, step, k, attribute);
    j += k;
  }
  place_cursor(window_bottom, window_left + n % width);
}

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
  if (colour_map != colour_table_map_) build_colour_table();
  int attribute = current_attribute;
  if (csi_count == 0) attribute = attribute_after(attribute, 0);
  for (int i = 0; i < csi_count; ++i) attribute = attribute_after(attribute, csi_params[static_cast<size_t>(i)]);
  current_attribute = i16(attribute & 0xFF);
}

// One parameter's change, through the masks made from `colour_map`.
int LocalTerminal::attribute_after(int a, int p) const {
  if (p == 7) return (a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07);  // colours change places
  const auto i = static_cast<size_t>(std::min(p, 48));
  return (a & colour_and_[i]) | colour_or_[i];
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
