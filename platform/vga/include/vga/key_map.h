// The window's keys as the BIOS keyboard buffers them: a key press, named by
// its SDL keycode (the layout's unshifted symbol) and the modifier state at
// the press, becomes the character and US-layout scan code a PC keyboard
// would have put in the buffer.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine_base.h"

namespace vga {

// `keycode` is an SDL_Keycode, `modifiers` the SDL_Keymod bits. Shift and
// Caps Lock choose the character; Ctrl with a letter gives its control
// character, Alt with a letter, a digit, "-" or "=" its Alt code. Nothing for
// a key with no code here (a modifier alone, F11, Ctrl or Alt with any other
// key).
std::optional<pc::BiosKey> bios_key(int32_t keycode, uint16_t modifiers);

}  // namespace vga
