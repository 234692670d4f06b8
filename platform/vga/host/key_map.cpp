#include "vga/key_map.h"

#include <SDL_keycode.h>

#include <array>
#include <string_view>
#include <utility>

#include "pc/bios_keys.h"

namespace vga {
namespace {

// The keys that give no character: the BIOS buffers character 0 and the scan code.
constexpr std::array<std::pair<SDL_Keycode, uint8_t>, 20> extended_keys {{
    {SDLK_UP, pc::scan::up},         {SDLK_DOWN, pc::scan::down},
    {SDLK_LEFT, pc::scan::left},     {SDLK_RIGHT, pc::scan::right},
    {SDLK_HOME, pc::scan::home},     {SDLK_END, pc::scan::end},
    {SDLK_PAGEUP, pc::scan::page_up}, {SDLK_PAGEDOWN, pc::scan::page_down},
    {SDLK_INSERT, pc::scan::insert}, {SDLK_DELETE, pc::scan::del},
    {SDLK_F1, 0x3B}, {SDLK_F2, 0x3C}, {SDLK_F3, 0x3D}, {SDLK_F4, 0x3E}, {SDLK_F5, 0x3F},
    {SDLK_F6, 0x40}, {SDLK_F7, 0x41}, {SDLK_F8, 0x42}, {SDLK_F9, 0x43}, {SDLK_F10, pc::scan::f10},
}};

// Each pair is a key's character without and with Shift on the US layout.
constexpr std::string_view shift_pairs = "1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\"`~,<.>/?";

bool is_letter(SDL_Keycode keycode) { return keycode >= SDLK_a && keycode <= SDLK_z; }
bool is_printable(SDL_Keycode keycode) { return keycode > ' ' && keycode < 0x7F; }

std::optional<uint8_t> extended_scan(SDL_Keycode keycode) {
  for (const auto& [key, scan] : extended_keys)
    if (key == keycode) return scan;
  return std::nullopt;
}

// The character a printable key types with the given Shift and Caps Lock.
uint8_t typed_character(SDL_Keycode keycode, bool shift, bool caps) {
  const auto plain = static_cast<uint8_t>(keycode);
  if (is_letter(keycode)) return shift != caps ? static_cast<uint8_t>(plain - 'a' + 'A') : plain;
  if (!shift) return plain;
  // A layout may give a shifted symbol as its own keycode: it stays as it is.
  for (size_t i = 0; i + 1 < shift_pairs.size(); i += 2)
    if (static_cast<uint8_t>(shift_pairs[i]) == plain) return static_cast<uint8_t>(shift_pairs[i + 1]);
  return plain;
}

std::optional<pc::BiosKey> plain_key(SDL_Keycode keycode, bool shift, bool caps) {
  switch (keycode) {
    case SDLK_ESCAPE: return pc::typed_key(0x1B);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return pc::typed_key(0x0D);
    case SDLK_BACKSPACE: return pc::typed_key(0x08);
    case SDLK_TAB: return shift ? pc::extended_key(pc::scan::tab) : pc::typed_key(0x09);
    case SDLK_SPACE: return pc::typed_key(' ');
    default: break;
  }
  if (auto scan = extended_scan(keycode)) return pc::extended_key(*scan);
  if (is_printable(keycode)) return pc::typed_key(typed_character(keycode, shift, caps));
  return std::nullopt;
}

}  // namespace

std::optional<pc::BiosKey> bios_key(int32_t keycode, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool caps = (modifiers & KMOD_CAPS) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  if (ctrl && alt) return std::nullopt;
  if (ctrl) {
    if (!is_letter(keycode)) return std::nullopt;
    return pc::typed_key(static_cast<uint8_t>(keycode - SDLK_a + 1));
  }
  if (alt) {
    if (!is_printable(keycode)) return std::nullopt;
    return pc::alt_key(static_cast<uint8_t>(keycode));
  }
  return plain_key(keycode, shift, caps);
}

}  // namespace vga
