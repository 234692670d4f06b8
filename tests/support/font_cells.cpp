/*
 * Recognises a character from its pixels by comparing a screen cell with the font's glyphs.
 */
#include "support/font_cells.h"

#include <map>

#include "vga/adapter.h"

namespace support {

char character_of_cell(const std::function<bool(int x, int y)>& lit) {
  static const std::map<std::string, char> glyphs = [] {
    std::map<std::string, char> table;
    auto add = [&](int code) {
      const auto* g = vga::font().data() + code * vga::cell_height;
      table[std::string(g, g + vga::cell_height)] = static_cast<char>(code);
    };
    // Counting down lets the lowest code win among equal glyphs.
    for (int code = 255; code >= 0; --code) add(code);
    for (int code = 126; code >= 32; --code) add(code);  // printable ones win a tie
    return table;
  }();
  // One byte per row, leftmost pixel in the top bit: pixels 0 and 7 lit give 0x81.
  std::string bits(vga::cell_height, '\0');
  for (int y = 0; y < vga::cell_height; ++y)
    for (int x = 0; x < vga::cell_width; ++x)
      if (lit(x, y)) bits[static_cast<size_t>(y)] = static_cast<char>(bits[static_cast<size_t>(y)] | (0x80 >> x));
  auto it = glyphs.find(bits);
  return it == glyphs.end() ? '?' : it->second;
}

}  // namespace support
