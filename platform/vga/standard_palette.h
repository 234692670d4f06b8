// The palette a mode 12h set loads: the 16 palette registers and the 256 DAC
// entries, as the video BIOS of a VGA leaves them.
#pragma once

#include <array>
#include <cstdint>

#include "vga/adapter.h"

namespace vga {

// Colour n shows DAC entry standard_palette_registers()[n].
const std::array<uint8_t, 16>& standard_palette_registers();
// Entries 0 to 63 the 64 colours of the EGA set, 64 to 255 as the VGA's
// default 256-colour table has them.
const std::array<DacEntry, 256>& standard_dac();

}  // namespace vga
