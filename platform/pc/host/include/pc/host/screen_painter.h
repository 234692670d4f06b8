// Brings a terminal up to date with the PC's text screen: it keeps a shadow
// copy of what the terminal shows and, given the text screen now, produces
// the bytes that redraw only the cells that changed (UTF-8 glyphs, SGR
// colours, cursor moves), then place the hardware cursor and show or hide it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace pc {

struct ScreenView {
  const uint8_t* cells = nullptr;  // 80 x 25 cells: character, then attribute
  int cursor_row = 0;              // the hardware cursor, 0-based
  int cursor_column = 0;
  bool cursor_visible = true;
};

// The SGR sequence that shows a PC attribute: foreground (bit 3 bright),
// background in bits 4 to 6, bit 7 blink.
std::string attribute_sgr(uint8_t attribute);

class ScreenPainter {
 public:
  // The bytes that turn what the terminal shows into `screen`; empty when
  // nothing changed. The first paint, and the first after forget(), clears
  // the terminal and draws every cell.
  std::string paint(const ScreenView& screen);
  // Whether paint(screen) would send anything: a compare, no bytes made.
  bool differs(const ScreenView& screen) const;
  // What the terminal shows is no longer known (another program wrote on it).
  void forget() { known_ = false; }

 private:
  void draw_cell(std::string& out, int row, int column, uint8_t character, uint8_t attribute);
  void place_cursor(std::string& out, const ScreenView& screen);

  std::array<uint8_t, screen_bytes> shadow_ {};
  bool known_ = false;
  // What the terminal is known to be in: -1 for unknown.
  int pen_row_ = -1, pen_column_ = -1;
  int attribute_ = -1;
  int cursor_row_ = -1, cursor_column_ = -1;
  int cursor_shown_ = -1;
};

}  // namespace pc
