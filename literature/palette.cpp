/*
 * Fades the screen to black and back by stepping all 256 VGA DAC entries through the card's ports.
 * Fading out first copies the palette into the saved arrays, and fading in climbs back to those
 * values, so it needs an earlier fade out. Each step reads the colours back from the card, so the
 * DAC itself holds the progress of a fade and transfer_ is only scratch space.
 */
#include "literature/palette.h"

#include "vga/adapter.h"

namespace literature {
namespace {

using vga::dac_data_port;
using vga::input_status_port;
using vga::pixel_mask_port;
using vga::read_index_port;
using vga::write_index_port;

constexpr uint8_t retrace_bit = 0x08;
// A VGA DAC component has 6 bits, 0 to 63, so 64 steps are enough to bring the brightest one to
// zero.
constexpr int fade_steps = 64;
constexpr int16_t entries = 256;

uint8_t low_byte(int16_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

void Palette::set_dac_entry(int16_t& index, DacColour& colour) {
  machine_.out(pixel_mask_port, 0xFF);
  // One index write serves the three data writes after it, which the DAC takes in the order red,
  // green, blue.
  machine_.out(write_index_port, low_byte(index));
  machine_.out(dac_data_port, low_byte(colour.red));
  machine_.out(dac_data_port, low_byte(colour.green));
  machine_.out(dac_data_port, low_byte(colour.blue));
}

void Palette::get_dac_entry(int16_t& index, DacColour& colour) {
  machine_.out(pixel_mask_port, 0xFF);
  machine_.out(read_index_port, low_byte(index));
  colour.red = machine_.in(dac_data_port);
  colour.green = machine_.in(dac_data_port);
  colour.blue = machine_.in(dac_data_port);
}

// Holds a step back only while a retrace is in progress; it never waits for
// one to begin.
void Palette::wait_retrace_end() {
  while ((machine_.in(input_status_port) & retrace_bit) != 0) {
  }
}

// One step of a fade: every entry read, each component changed by `adjust`
// (given the component and its saved value), written back.
template <typename Adjust>
void Palette::fade_step(Adjust adjust) {
  wait_retrace_end();
  for (int16_t index = 0; index < entries; ++index) {
    get_dac_entry(index, transfer_);
    std::array<int16_t, 3> components {transfer_.red, transfer_.green, transfer_.blue};
    const std::array<int16_t, 3> saved {saved_red_[index], saved_green_[index], saved_blue_[index]};
    for (size_t c = 0; c < components.size(); ++c) components[c] = adjust(components[c], saved[c]);
    transfer_ = DacColour {components[0], components[1], components[2]};
    set_dac_entry(index, transfer_);
  }
}

void Palette::fade_palette_out() {
  for (int16_t index = 0; index < entries; ++index) {
    get_dac_entry(index, transfer_);
    saved_red_[index] = transfer_.red;
    saved_green_[index] = transfer_.green;
    saved_blue_[index] = transfer_.blue;
  }
  for (int step = 0; step < fade_steps; ++step)
    fade_step([](int16_t value, int16_t) { return value > 0 ? static_cast<int16_t>(value - 1) : value; });
}

// From black, a component saved as 40 is back after 40 steps and holds there for the other 24.
void Palette::fade_palette_in() {
  for (int step = 0; step < fade_steps; ++step)
    fade_step([](int16_t value, int16_t saved) { return value < saved ? static_cast<int16_t>(value + 1) : value; });
}

}  // namespace literature
