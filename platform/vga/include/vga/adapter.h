// The VGA in mode 12h, as the literature doors see it: 640 x 480 pixels of
// 4-bit colours behind the 16 palette registers and the 256-entry DAC of
// 6-bit components, reached through ports 3C6h to 3C9h; port 3DAh bit 3 is the
// vertical retrace, worked out from a clock. Text is drawn as the language
// runtime draws it in this mode: 80 x 30 cells of the 8 x 16 code page 437
// font, from a cursor that waits after the last column of a full row.
//
// The adapter itself is headless; what shows its frames is a Display: the
// host's window, or a recording one in tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "pc/machine_base.h"

namespace vga {

constexpr int width = 640;
constexpr int height = 480;
constexpr int text_columns = 80;
constexpr int text_rows = 30;
constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr uint8_t mode_12h = 0x12;

// The adapter's ports.
constexpr uint16_t attribute_port = 0x3C0;       // attribute controller: index, then data
constexpr uint16_t attribute_read_port = 0x3C1;  // attribute controller: data read back
constexpr uint16_t pixel_mask_port = 0x3C6;
constexpr uint16_t read_index_port = 0x3C7;      // written: the entry to read; read: the DAC state
constexpr uint16_t write_index_port = 0x3C8;
constexpr uint16_t dac_data_port = 0x3C9;        // red, green, blue, one access each
constexpr uint16_t input_status_port = 0x3DA;    // bit 3: vertical retrace

// One DAC entry: 6-bit intensities, 0 to 63.
struct DacEntry {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DacEntry&) const = default;
};

class Adapter;

// What shows the adapter's frames.
class Display {
 public:
  virtual ~Display() = default;
  // Called by the mode set: false when there is nothing to show frames on.
  virtual bool open() = 0;
  // The adapter changed since the last frame: show it as it stands now. The
  // host's window waits here for its next frame slot, so a program that
  // steps the palette once per retrace is seen step by step.
  virtual void frame(const Adapter& adapter) = 0;
};

class Adapter : public pc::VideoCard {
 public:
  // A steady clock in microseconds, for the retrace.
  using Clock = std::function<int64_t()>;
  // The frame period (about 60 Hz) and the part of it the retrace takes.
  static constexpr int64_t frame_us = 16'683;
  static constexpr int64_t retrace_us = 500;

  Adapter(Display& display, Clock clock);

  // --- pc::VideoCard
  // Ports 3C0h to 3CFh and 3DAh.
  bool owns_port(uint16_t port) const override;
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  // Mode 12h only: opens the display (false when it cannot), clears the
  // screen, loads the mode's standard palette registers and DAC, sets the
  // pixel mask to FFh and the cursor to row 1, column 1.
  bool set_mode(uint8_t mode) override;
  bool active() const { return active_; }

  // --- drawing, as the runtime does in mode 12h (all of it ignored before the mode set)
  // Every pixel to colour 0, the cursor to row 1, column 1.
  void clear_screen();
  // Row 1 to 30, column 1 to 80; values outside are clamped.
  void locate(int row, int column);
  // Draws each character at the cursor in `colour` (its cell's other pixels
  // colour 0) and moves the cursor on. After column 80 the cursor waits past
  // the row's end; the next character first moves it to column 1 of the next
  // row. Moving below row 30 scrolls the screen up one text row.
  void print(std::string_view text, uint8_t colour);
  // Column 1 of the next row; a cursor waiting past a full row's end moves
  // down once only.
  void line_end();
  // One pixel; outside the screen nothing is drawn.
  void plot(int x, int y, uint8_t colour);
  // The cursor, 1-based; column 81 while it waits past a full row's end.
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }

  // --- reading back (tests, the display)
  uint8_t pixel(int x, int y) const;               // 0 to 15; 0 outside the screen
  uint8_t palette_register(int index) const;       // 0 to 15: the DAC entry of a colour
  DacEntry dac(int index) const;                   // 0 to 255
  uint8_t pixel_mask() const { return pixel_mask_; }
  // The colour a pixel shows: through the pixel mask, the palette register
  // and the DAC, each 6-bit component widened to 8 bits; 0xRRGGBB.
  uint32_t rgb(int x, int y) const;
  // The whole screen as rgb() gives it, row by row.
  void render(std::vector<uint32_t>& out) const;

  // Whether anything that shows changed since the display last got a frame.
  bool changed() const { return changed_; }
  // Hands the display a frame when anything changed since the last one.
  void present();

 private:
  void draw_cell(uint8_t character, uint8_t colour);
  void scroll_up();
  // Moves the cursor to column 1 of the next row, scrolling below row 30.
  void next_row();
  uint8_t read_dac_component();
  void write_dac_component(uint8_t value);
  uint8_t read_input_status();
  uint8_t read_attribute_data() const;
  void write_attribute(uint8_t value);
  // The DAC entry a colour shows, as 0xRRGGBB.
  uint32_t rgb_of_colour(uint8_t colour) const;

  Display& display_;
  Clock clock_;
  bool active_ = false;
  bool changed_ = false;
  std::vector<uint8_t> pixels_;  // width * height, one colour a byte
  std::array<uint8_t, 16> palette_registers_ {};
  std::array<DacEntry, 256> dac_ {};
  uint8_t pixel_mask_ = 0xFF;
  uint8_t read_index_ = 0, write_index_ = 0;
  int read_component_ = 0, write_component_ = 0;
  DacEntry write_latch_ {};
  bool dac_reading_ = false;  // the last index written was the read index (3C7h)
  uint8_t attribute_index_ = 0;
  bool attribute_flip_flop_ = false;  // false: the next 3C0h write is an index
  int cursor_row_ = 1, cursor_column_ = 1;
};

// The 8 x 16 font, 16 bytes a character (bit 7 the leftmost pixel), code page 437 order.
const std::array<uint8_t, 256 * 16>& font();

// Writes what the screen shows as an 8-bit RGB PNG; false when the file cannot be written.
bool write_png(const Adapter& adapter, const char* path);

}  // namespace vga
