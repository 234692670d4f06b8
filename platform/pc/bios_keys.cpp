#include "pc/bios_keys.h"

#include <array>
#include <cstring>

namespace pc {
namespace {

// The three letter rows of the US keyboard begin at these scan codes.
struct LetterRow {
  const char* letters;
  uint8_t first_scan;
};
constexpr std::array<LetterRow, 3> letter_rows {{{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}}};

std::optional<uint8_t> letter_scan(uint8_t lower) {
  for (const auto& row : letter_rows)
    if (const char* p = std::strchr(row.letters, lower); p && lower != 0)
      return static_cast<uint8_t>(row.first_scan + (p - row.letters));
  return std::nullopt;
}

// The other printable characters of the US layout and their keys: each pair
// is the unshifted and the shifted character of one key.
struct SymbolKey {
  char plain, shifted;
  uint8_t scan;
};
constexpr std::array<SymbolKey, 21> symbol_keys {{
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35},
}};

uint8_t lower_case(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// Control characters as Ctrl with a key: Ctrl-A to Ctrl-Z, then Ctrl-[ \ ] 6 -.
uint8_t control_scan(uint8_t c) {
  if (c >= 1 && c <= 26) return letter_scan(static_cast<uint8_t>('a' + c - 1)).value_or(0);
  switch (c) {
    case 0x00: return 0x03;  // Ctrl-2
    case 0x1B: return scan::escape;
    case 0x1C: return 0x2B;  // Ctrl-backslash
    case 0x1D: return 0x1B;  // Ctrl-]
    case 0x1E: return 0x07;  // Ctrl-6
    case 0x1F: return 0x0C;  // Ctrl-minus
    default: return 0;
  }
}

}  // namespace

BiosKey typed_key(uint8_t character) {
  switch (character) {
    case 0x08: return BiosKey{0x08, scan::backspace, false};
    case 0x09: return BiosKey{0x09, scan::tab, false};
    case 0x0D: return BiosKey{0x0D, scan::enter, false};
    case 0x7F: return BiosKey{0x08, scan::backspace, false};  // the Backspace key of most terminals
    case ' ': return BiosKey{' ', scan::space, false};
    default: break;
  }
  if (character < 0x20) return BiosKey{character, control_scan(character), false};
  if (auto s = letter_scan(lower_case(character))) return BiosKey{character, *s, false};
  for (const auto& k : symbol_keys)
    if (static_cast<uint8_t>(k.plain) == character || static_cast<uint8_t>(k.shifted) == character)
      return BiosKey{character, k.scan, false};
  return BiosKey{character, 0, false};
}

std::optional<uint8_t> alt_scan_code(uint8_t character) {
  const uint8_t c = lower_case(character);
  if (c >= 'a' && c <= 'z') return letter_scan(c);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  if (c == '0') return static_cast<uint8_t>(0x81);
  if (c == '-') return static_cast<uint8_t>(0x82);
  if (c == '=') return static_cast<uint8_t>(0x83);
  return std::nullopt;
}

std::optional<BiosKey> alt_key(uint8_t character) {
  if (auto s = alt_scan_code(character)) return BiosKey{0, *s, true};
  return std::nullopt;
}

}  // namespace pc
