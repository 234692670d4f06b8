// An adapter in mode 12h on a recording display, with a clock the test sets,
// and the port sequences the tests write through.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/recording_display.h"
#include "vga/adapter.h"

namespace vga_test {

// Public, so that tables of cases can reach it from their lambdas.
class AdapterTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(adapter.set_mode(vga::mode_12h)); }

  void write_entry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    adapter.out(vga::write_index_port, index);
    adapter.out(vga::dac_data_port, red);
    adapter.out(vga::dac_data_port, green);
    adapter.out(vga::dac_data_port, blue);
  }
  vga::DacEntry read_entry(uint8_t index) {
    adapter.out(vga::read_index_port, index);
    return read_next();
  }
  vga::DacEntry read_next() {
    vga::DacEntry entry;
    entry.red = adapter.in(vga::dac_data_port);
    entry.green = adapter.in(vga::dac_data_port);
    entry.blue = adapter.in(vga::dac_data_port);
    return entry;
  }

  support::RecordingDisplay display;
  support::StepClock clock;
  vga::Adapter adapter {display, clock.clock()};
};

// Whether the text cell at row, column (1-based) shows `character` in
// `colour`, its other pixels colour 0.
inline ::testing::AssertionResult cell_shows(const vga::Adapter& adapter, int row, int column,
                                             char character, uint8_t colour) {
  const uint8_t* glyph = vga::font().data() + static_cast<uint8_t>(character) * vga::cell_height;
  for (int line = 0; line < vga::cell_height; ++line)
    for (int bit = 0; bit < vga::cell_width; ++bit) {
      const int x = (column - 1) * vga::cell_width + bit;
      const int y = (row - 1) * vga::cell_height + line;
      const uint8_t expected = (glyph[line] & (0x80 >> bit)) ? colour : 0;
      if (adapter.pixel(x, y) != expected)
        return ::testing::AssertionFailure()
               << "cell " << row << "," << column << " pixel (" << x << "," << y << ") is "
               << int {adapter.pixel(x, y)} << ", not " << int {expected} << " of '" << character << "'";
    }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult row_blank(const vga::Adapter& adapter, int row) {
  for (int y = (row - 1) * vga::cell_height; y < row * vga::cell_height; ++y)
    for (int x = 0; x < vga::width; ++x)
      if (adapter.pixel(x, y) != 0)
        return ::testing::AssertionFailure() << "text row " << row << " has colour "
                                             << int {adapter.pixel(x, y)} << " at (" << x << "," << y << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace vga_test
