/*
 * Emulates a VGA's registers and a 16-colour pixel buffer, and turns them into RGB frames for a
 * display. Port writes and the text and pixel drawing calls change the state and raise one shared
 * changed flag; present() hands over a frame only while that flag is up. Reading the input status
 * port calls present(), so a program's own retrace polling paces its output. A successful mode set
 * must come first: until then drawing is ignored and no frame is sent, though the ports already
 * respond.
 */
#include "vga/adapter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "standard_palette.h"

namespace vga {
namespace {


constexpr uint8_t retrace_bits = 0x09;   // bit 3 vertical retrace, bit 0 display disabled
constexpr uint8_t dac_state_reading = 0x03;
constexpr uint8_t dac_state_writing = 0x00;
constexpr uint8_t palette_address_source = 0x20;  // the BIOS leaves it set: the palette shows
constexpr uint8_t component_mask = 0x3F;
constexpr uint8_t colour_mask = 0x0F;

constexpr size_t row_bytes = width;
constexpr size_t screen_bytes = static_cast<size_t>(width) * height;
constexpr size_t text_row_bytes = row_bytes * cell_height;

// Repeats the top two of the six bits at the bottom, so the range ends map exactly: 0 gives 0, 42
// gives 168 | 2 = 170, and 63 gives 252 | 3 = 255.
uint32_t widen(uint8_t component) {
  return static_cast<uint32_t>((component << 2) | (component >> 4));
}

uint8_t& component(DacEntry& entry, int which) {
  return which == 0 ? entry.red : which == 1 ? entry.green : entry.blue;
}

}  // namespace

Adapter::Adapter(Display& display, Clock clock)
    : display_(display), clock_(std::move(clock)), pixels_(screen_bytes, 0) {}

bool Adapter::owns_port(uint16_t port) const {
  return (port >= 0x3C0 && port <= 0x3CF) || port == input_status_port;
}

uint8_t Adapter::in(uint16_t port) {
  switch (port) {
    case attribute_port: return attribute_index_;
    case attribute_read_port: return read_attribute_data();
    case pixel_mask_port: return pixel_mask_;
    case read_index_port: return dac_reading_ ? dac_state_reading : dac_state_writing;
    case write_index_port: return write_index_;
    case dac_data_port: return read_dac_component();
    case input_status_port:
      // A program polls here once per frame: the display gets what it drew.
      present();
      // The clock is read after present(), so time the display spends waiting in frame() is
      // already counted in the retrace phase.
      return read_input_status();
    // Ports that owns_port() claims but that have no case here read as FFh, and out() ignores
    // writes to them.
    default: return 0xFF;
  }
}

void Adapter::out(uint16_t port, uint8_t value) {
  switch (port) {
    case attribute_port: write_attribute(value); break;
    case pixel_mask_port:
      if (value != pixel_mask_) changed_ = true;
      pixel_mask_ = value;
      break;
    case read_index_port:
      read_index_ = value;
      read_component_ = 0;
      dac_reading_ = true;
      break;
    case write_index_port:
      write_index_ = value;
      // Restarting at red abandons an entry of which only one or two components had arrived; the
      // DAC still holds its old value.
      write_component_ = 0;
      dac_reading_ = false;
      break;
    case dac_data_port: write_dac_component(value); break;
    default: break;
  }
}

uint8_t Adapter::read_dac_component() {
  const uint8_t value = component(dac_[read_index_], read_component_);
  if (++read_component_ == 3) {
    read_component_ = 0;
    // The cast wraps entry 255 to 0, so a long read runs round the table and the index stays
    // within dac_.
    read_index_ = static_cast<uint8_t>(read_index_ + 1);
  }
  return value;
}

// The DAC takes an entry whole, once its third component has come.
void Adapter::write_dac_component(uint8_t value) {
  component(write_latch_, write_component_) = static_cast<uint8_t>(value & component_mask);
  if (++write_component_ < 3) return;
  write_component_ = 0;
  if (dac_[write_index_] != write_latch_) changed_ = true;
  dac_[write_index_] = write_latch_;
  write_index_ = static_cast<uint8_t>(write_index_ + 1);
}

uint8_t Adapter::read_input_status() {
  attribute_flip_flop_ = false;  // the next 3C0h write is an index again
  // % keeps the sign of its left operand, so the second step brings a negative clock into range:
  // -1 becomes 16682, outside the retrace.
  const int64_t phase = ((clock_() % frame_us) + frame_us) % frame_us;
  return phase < retrace_us ? retrace_bits : 0;
}

uint8_t Adapter::read_attribute_data() const {
  // Bit 5 of the stored index is not part of the register number: 26h selects register 6.
  const int index = attribute_index_ & 0x1F;
  return index < 16 ? palette_registers_[static_cast<size_t>(index)] : 0;
}

// Index and data alternate on one port; only the palette registers are kept.
void Adapter::write_attribute(uint8_t value) {
  if (!attribute_flip_flop_) {
    attribute_index_ = static_cast<uint8_t>(value & 0x3F);
    attribute_flip_flop_ = true;
    return;
  }
  // Cleared before the range test, so data for an ignored register still completes the pair and
  // the next write is an index.
  attribute_flip_flop_ = false;
  const int index = attribute_index_ & 0x1F;
  if (index >= 16) return;
  const auto entry = static_cast<uint8_t>(value & component_mask);
  if (palette_registers_[static_cast<size_t>(index)] != entry) changed_ = true;
  palette_registers_[static_cast<size_t>(index)] = entry;
}

bool Adapter::set_mode(uint8_t mode) {
  // The mode is tested first, so another mode never opens the display; on either failure the
  // adapter's state is left as it was.
  if (mode != mode_12h || !display_.open()) return false;
  std::memset(pixels_.data(), 0, screen_bytes);
  palette_registers_ = standard_palette_registers();
  dac_ = standard_dac();
  pixel_mask_ = 0xFF;
  read_index_ = write_index_ = 0;
  read_component_ = write_component_ = 0;
  dac_reading_ = false;
  attribute_index_ = palette_address_source;
  attribute_flip_flop_ = false;
  cursor_row_ = cursor_column_ = 1;
  active_ = true;
  changed_ = true;
  return true;
}

void Adapter::clear_screen() {
  if (!active_) return;
  std::memset(pixels_.data(), 0, screen_bytes);
  cursor_row_ = cursor_column_ = 1;
  changed_ = true;
}

void Adapter::locate(int row, int column) {
  if (!active_) return;
  cursor_row_ = std::clamp(row, 1, text_rows);
  cursor_column_ = std::clamp(column, 1, text_columns);
}

void Adapter::print(std::string_view text, uint8_t colour) {
  if (!active_) return;
  for (const char c : text) {
    // The wrap waits for another character, so text that exactly fills row 30 does not scroll.
    // Control codes get no special handling: they are drawn as glyphs.
    if (cursor_column_ > text_columns) next_row();
    draw_cell(static_cast<uint8_t>(c), colour);
    ++cursor_column_;
  }
}

void Adapter::line_end() {
  if (!active_) return;
  next_row();
}

void Adapter::next_row() {
  cursor_column_ = 1;
  if (cursor_row_ < text_rows)
    ++cursor_row_;
  else
    scroll_up();
}

// Needs a cursor column of 80 or less, which print() ensures by wrapping first. Row 2, column 3
// starts at byte 10240 + 16 = 10256.
void Adapter::draw_cell(uint8_t character, uint8_t colour) {
  const auto ink = static_cast<uint8_t>(colour & colour_mask);
  const uint8_t* glyph = font().data() + static_cast<size_t>(character) * cell_height;
  uint8_t* cell = pixels_.data() + static_cast<size_t>(cursor_row_ - 1) * text_row_bytes +
                  static_cast<size_t>(cursor_column_ - 1) * cell_width;
  for (int line = 0; line < cell_height; ++line, cell += row_bytes) {
    const uint8_t bits = glyph[line];
    for (int x = 0; x < cell_width; ++x) cell[x] = (bits & (0x80 >> x)) ? ink : 0;
  }
  changed_ = true;
}

void Adapter::scroll_up() {
  // Source and destination overlap, hence memmove. The top text row is lost, and the cursor stays
  // on row 30, now blank.
  std::memmove(pixels_.data(), pixels_.data() + text_row_bytes, screen_bytes - text_row_bytes);
  std::memset(pixels_.data() + screen_bytes - text_row_bytes, 0, text_row_bytes);
  changed_ = true;
}

void Adapter::plot(int x, int y, uint8_t colour) {
  if (!active_ || x < 0 || x >= width || y < 0 || y >= height) return;
  uint8_t& at = pixels_[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x)];
  const auto ink = static_cast<uint8_t>(colour & colour_mask);
  // Redrawing a pixel in its present colour does not cause a new frame.
  if (at != ink) changed_ = true;
  at = ink;
}

uint8_t Adapter::pixel(int x, int y) const {
  if (x < 0 || x >= width || y < 0 || y >= height) return 0;
  return pixels_[static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x)];
}

uint8_t Adapter::palette_register(int index) const {
  return index >= 0 && index < 16 ? palette_registers_[static_cast<size_t>(index)] : 0;
}

DacEntry Adapter::dac(int index) const {
  return index >= 0 && index < 256 ? dac_[static_cast<size_t>(index)] : DacEntry {};
}

// The pixel mask gates the DAC address the palette register makes.
uint32_t Adapter::rgb_of_colour(uint8_t colour) const {
  // Registers hold six bits, so only DAC entries 0 to 63 can show. After a mode set colour 6 goes
  // through register value 14h to entry 20, (42, 21, 0), giving AA5500h.
  const uint8_t address = palette_registers_[colour & colour_mask] & pixel_mask_;
  const DacEntry& entry = dac_[address];
  return (widen(entry.red) << 16) | (widen(entry.green) << 8) | widen(entry.blue);
}

uint32_t Adapter::rgb(int x, int y) const { return rgb_of_colour(pixel(x, y)); }

void Adapter::render(std::vector<uint32_t>& out) const {
  std::array<uint32_t, 16> shows {};
  // The registers cannot change during a render, so resolving the 16 colours once replaces a
  // palette and DAC lookup per pixel.
  for (size_t c = 0; c < shows.size(); ++c) shows[c] = rgb_of_colour(static_cast<uint8_t>(c));
  out.resize(screen_bytes);
  const uint8_t* from = pixels_.data();
  uint32_t* to = out.data();
  for (size_t i = 0; i < screen_bytes; ++i) to[i] = shows[from[i] & colour_mask];
}

void Adapter::present() {
  if (!active_ || !changed_) return;
  changed_ = false;  // first: a display that ends the program leaves no frame pending
  display_.frame(*this);
}

}  // namespace vga
