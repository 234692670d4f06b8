// The palette module: one DAC entry written or read through the VGA's ports,
// and the whole 256-entry table faded to black (after saving it) and back up
// to what was saved, one step per retrace, 64 steps each.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace literature {

// One DAC entry: red, green, blue. Read back as 0 to 63; written, only the
// low 8 bits of each reach the port.
struct DacColour {
  int16_t red = 0, green = 0, blue = 0;
};

class Palette {
 public:
  explicit Palette(pc::Machine& machine) : machine_(machine) {}

  void set_dac_entry(int16_t& index, DacColour& colour);
  void get_dac_entry(int16_t& index, DacColour& colour);
  // Saves the whole palette, then fades it to black.
  void fade_palette_out();
  // Fades the palette from what the DAC holds up to the one last saved.
  void fade_palette_in();

  int16_t saved_red(int index) const { return saved_red_[index]; }
  int16_t saved_green(int index) const { return saved_green_[index]; }
  int16_t saved_blue(int index) const { return saved_blue_[index]; }

 private:
  void wait_retrace_end();
  template <typename Adjust>
  void fade_step(Adjust adjust);

  pc::Machine& machine_;
  std::array<int16_t, 256> saved_red_ {};
  std::array<int16_t, 256> saved_green_ {};
  std::array<int16_t, 256> saved_blue_ {};
  DacColour transfer_ {};  // the record both fades read and write every entry through
};

}  // namespace literature
