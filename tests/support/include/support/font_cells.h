// Reading text back from pixels drawn in the VGA's 8 x 16 font: the
// character whose glyph a cell shows.
#pragma once

#include <functional>
#include <string>

namespace support {

// `lit(x, y)` tells whether the pixel at x, y of a cell (x 0 to 7 from the
// left, y 0 to 15 from the top) is drawn. The character whose glyph has
// exactly those pixels ('?' for none); where glyphs look alike, the printable
// ASCII one (a blank for a cell with nothing drawn).
char character_of_cell(const std::function<bool(int x, int y)>& lit);

}  // namespace support
