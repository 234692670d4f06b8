#include "standard_palette.h"

namespace vga {
namespace {

// An EGA colour number is rgbRGB: the upper-case bits weigh 42, the
// lower-case ones 21, so every component is 0, 21, 42 or 63.
constexpr uint8_t ega_component(int number, int high_bit, int low_bit) {
  return static_cast<uint8_t>(((number >> high_bit) & 1) * 42 + ((number >> low_bit) & 1) * 21);
}

constexpr DacEntry ega_colour(int number) {
  return {ega_component(number, 2, 5), ega_component(number, 1, 4), ega_component(number, 0, 3)};
}

// The default 256-colour table from entry 32 on is nine wheels of 24 hues
// (three intensities, each at three saturations), each wheel built from five
// levels, least to most; entries 248 to 255 are black.
using Levels = std::array<uint8_t, 5>;
constexpr std::array<Levels, 9> wheel_levels {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};
constexpr int wheel_size = 24;
constexpr int first_wheel_entry = 32;

// Hue h of a wheel: blue, up through magenta, red, yellow, green and cyan,
// back towards blue; each side of the hexagon is four steps.
constexpr DacEntry wheel_colour(const Levels& level, int hue) {
  const int side = hue / 4, step = hue % 4;
  const uint8_t low = level[0], high = level[4];
  const uint8_t rising = level[static_cast<size_t>(step)];
  const uint8_t falling = level[static_cast<size_t>(4 - step)];
  switch (side) {
    case 0: return {rising, low, high};    // blue to magenta
    case 1: return {high, low, falling};   // magenta to red
    case 2: return {high, rising, low};    // red to yellow
    case 3: return {falling, high, low};   // yellow to green
    case 4: return {low, high, rising};    // green to cyan
    default: return {low, falling, high};  // cyan to blue
  }
}

std::array<DacEntry, 256> make_standard_dac() {
  std::array<DacEntry, 256> dac {};
  for (int i = 0; i < 64; ++i) dac[static_cast<size_t>(i)] = ega_colour(i);
  for (size_t w = 0; w < wheel_levels.size(); ++w)
    for (int hue = 0; hue < wheel_size; ++hue) {
      const int entry = first_wheel_entry + static_cast<int>(w) * wheel_size + hue;
      if (entry >= 64) dac[static_cast<size_t>(entry)] = wheel_colour(wheel_levels[w], hue);
    }
  return dac;
}

}  // namespace

const std::array<uint8_t, 16>& standard_palette_registers() {
  static const std::array<uint8_t, 16> registers {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  return registers;
}

const std::array<DacEntry, 256>& standard_dac() {
  static const std::array<DacEntry, 256> dac = make_standard_dac();
  return dac;
}

}  // namespace vga
