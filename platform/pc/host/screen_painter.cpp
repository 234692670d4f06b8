/*
 * Builds a single string of escape sequences and glyphs that takes the terminal from its last
 * known contents to the current text screen. paint() compares each cell with the shadow copy,
 * sends the changed ones through draw_cell() and finishes with place_cursor(); differs() makes the
 * same tests without touching any state. The pen, colour and cursor fields are updated as the
 * bytes are made, so they hold only if the caller writes each returned string, in order and in
 * full.
 */
#include "pc/host/screen_painter.h"

#include <algorithm>
#include <cstring>

#include "pc/host/cp437.h"

namespace pc {
namespace {

// PC colour order (blue before red) to the ANSI order (red before blue).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string move_to(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

}  // namespace

std::string attribute_sgr(uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const bool bright = (attribute & 0x08) != 0;
  const int background = (attribute >> 4) & 0x07;
  // The leading 0 clears blink and colours left by the previous attribute. For example, 1Eh
  // (bright foreground 6 on background 1) gives ESC[0;93;44m.
  std::string s = "\x1b[0;";
  s += std::to_string((bright ? 90 : 30) + ansi_colour[foreground]);
  s += ';';
  s += std::to_string(40 + ansi_colour[background]);
  if (attribute & 0x80) s += ";5";
  s += 'm';
  return s;
}

void ScreenPainter::draw_cell(std::string& out, int row, int column, uint8_t character, uint8_t attribute) {
  // Neighbouring cells in a row need no move, as printing a glyph already advances the cursor.
  if (row != pen_row_ || column != pen_column_) out += move_to(row, column);
  if (attribute != attribute_) {
    out += attribute_sgr(attribute);
    attribute_ = attribute;
  }
  out += cp437_to_utf8(character);
  pen_row_ = row;
  // After the last column the terminal's cursor waits to wrap: its place is
  // not to be trusted, so the next cell is placed explicitly.
  pen_column_ = column + 1 < screen_columns ? column + 1 : -1;
}

void ScreenPainter::place_cursor(std::string& out, const ScreenView& screen) {
  const int row = std::clamp(screen.cursor_row, 0, screen_rows - 1);
  const int column = std::clamp(screen.cursor_column, 0, screen_columns - 1);
  if (row != pen_row_ || column != pen_column_) out += move_to(row, column);
  pen_row_ = cursor_row_ = row;
  pen_column_ = cursor_column_ = column;
  const int shown = screen.cursor_visible ? 1 : 0;
  if (shown != cursor_shown_) out += shown ? "\x1b[?25h" : "\x1b[?25l";
  cursor_shown_ = shown;
}

bool ScreenPainter::differs(const ScreenView& screen) const {
  if (!known_ || std::memcmp(shadow_.data(), screen.cells, shadow_.size()) != 0) return true;
  const int row = std::clamp(screen.cursor_row, 0, screen_rows - 1);
  const int column = std::clamp(screen.cursor_column, 0, screen_columns - 1);
  return row != cursor_row_ || column != cursor_column_ || (screen.cursor_visible ? 1 : 0) != cursor_shown_;
}

std::string ScreenPainter::paint(const ScreenView& screen) {
  std::string out;
  if (!known_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    // No cell or attribute equals -1, so the first cell sends both its position and its colours.
    pen_row_ = pen_column_ = attribute_ = cursor_shown_ = -1;
  }
  bool drawn = false;
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      // Two bytes per cell: row 1, column 2 starts at (80 + 2) * 2 = 164.
      const int i = (row * screen_columns + column) * 2;
      if (known_ && screen.cells[i] == shadow_[i] && screen.cells[i + 1] == shadow_[i + 1]) continue;
      if (!drawn && cursor_shown_ != 0) out += "\x1b[?25l";  // no cursor flicker while drawing
      if (!drawn) cursor_shown_ = 0;
      drawn = true;
      draw_cell(out, row, column, screen.cells[i], screen.cells[i + 1]);
    }
  }
  std::memcpy(shadow_.data(), screen.cells, shadow_.size());
  known_ = true;
  const int row = std::clamp(screen.cursor_row, 0, screen_rows - 1);
  const int column = std::clamp(screen.cursor_column, 0, screen_columns - 1);
  const int shown = screen.cursor_visible ? 1 : 0;
  // Drawing moves and hides the cursor, so it must be placed again even when the program's cursor
  // has not changed.
  if (drawn || row != cursor_row_ || column != cursor_column_ || shown != cursor_shown_) place_cursor(out, screen);
  return out;
}

}  // namespace pc
