// Code page 437, the PC's character set, as Unicode: the glyph each of the
// 256 character codes shows on the text screen, control range included.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// The UTF-8 form of the glyph of `code` (code 0 shows as a blank).
std::string_view cp437_to_utf8(uint8_t code);

// The character code 80h to FFh whose glyph is `codepoint`, for text typed on
// a UTF-8 terminal; nothing when code page 437 has no such character there.
std::optional<uint8_t> cp437_from_unicode(uint32_t codepoint);

}  // namespace pc
