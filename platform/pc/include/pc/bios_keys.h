// The BIOS keyboard's codes for the keys the programs know: the scan codes of
// the keys without a character (cursor, editing and function keys), and the
// scan codes the BIOS reports with character 0 for an Alt combination.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine_base.h"

namespace pc::scan {
constexpr uint8_t escape = 0x01;
constexpr uint8_t backspace = 0x0E;
constexpr uint8_t tab = 0x0F;
constexpr uint8_t enter = 0x1C;
constexpr uint8_t space = 0x39;
constexpr uint8_t f1 = 0x3B;  // F1 to F10 are 3Bh to 44h
constexpr uint8_t f10 = 0x44;
constexpr uint8_t home = 0x47;
constexpr uint8_t up = 0x48;
constexpr uint8_t page_up = 0x49;
constexpr uint8_t left = 0x4B;
constexpr uint8_t right = 0x4D;
constexpr uint8_t end = 0x4F;
constexpr uint8_t down = 0x50;
constexpr uint8_t page_down = 0x51;
constexpr uint8_t insert = 0x52;
constexpr uint8_t del = 0x53;
}  // namespace pc::scan

namespace pc {

// The key that types `character` on a US keyboard: the character with the
// scan code of its key (0 for a character no key of that layout gives).
BiosKey typed_key(uint8_t character);

// A key without a character: character 0 and the scan code.
constexpr BiosKey extended_key(uint8_t scan_code) { return BiosKey{0, scan_code, false}; }

// The BIOS scan code of Alt with a letter, a digit, "-" or "=" (letters in
// either case); nothing for other characters.
std::optional<uint8_t> alt_scan_code(uint8_t character);

// Alt with that character, as the BIOS buffers it: character 0, the Alt scan
// code, typed with Alt held. Nothing for a character without an Alt code.
std::optional<BiosKey> alt_key(uint8_t character);

}  // namespace pc
