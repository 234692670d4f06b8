/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions: a byte to its
 * UTF-8 text, and a code point back to a byte, with an empty result where the lookup has no byte
 * to give.
 */
#include "pc/host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Cp437, GivenCodesWhenConvertedThenTheirGlyphsInUtf8) {
  const struct {
    uint8_t code;
    const char* glyph;
  } table[] = {{0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x1A, "→"}, {0x20, " "},  {'A', "A"},
               {0x7F, "⌂"}, {0x80, "Ç"}, {0xB0, "░"}, {0xC4, "─"}, {0xC9, "╔"}, {0xDB, "█"},
               {0xE1, "ß"}, {0xE3, "π"}, {0xFB, "√"}, {0xFE, "■"}, {0x00, " "}};
  for (const auto& row : table) EXPECT_EQ(pc::cp437_to_utf8(row.code), row.glyph) << int(row.code);
}

TEST(Cp437, GivenTheWholeTableWhenListedThenEveryCodeAboveBlankHasItsOwnGlyph) {
  std::set<std::string> seen;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. Code
  // 0 stays out: it converts to a blank, as 0x20 does.
  for (int code = 0x01; code <= 0xFF; ++code) {
    const auto glyph = pc::cp437_to_utf8(static_cast<uint8_t>(code));
    ASSERT_FALSE(glyph.empty()) << code;
    // insert reports false for a string already held, so a shared glyph fails at the later code.
    if (code != 0x20) {
      EXPECT_TRUE(seen.insert(std::string(glyph)).second) << "duplicate glyph at " << code;
    }
  }
}

TEST(Cp437, GivenUnicodeOfTheUpperHalfWhenLookedUpThenTheCodeComesBack) {
  EXPECT_EQ(pc::cp437_from_unicode(0x00E9), 0x82);  // é
  EXPECT_EQ(pc::cp437_from_unicode(0x2591), 0xB0);  // ░
  EXPECT_EQ(pc::cp437_from_unicode(0x25A0), 0xFE);  // ■
  EXPECT_FALSE(pc::cp437_from_unicode(0x20AC).has_value());  // € is not in the code page
  EXPECT_FALSE(pc::cp437_from_unicode(0x263A).has_value());  // ☺ stands for a control code
}

}  // namespace
