/*
 * Checks the lookup from a letter to its Alt scan code, and the support helpers that build the key
 * records other tests feed to the scripted machine.
 */
#include "pc/bios_keys.h"

#include <gtest/gtest.h>

#include "support/scripted_machine.h"

namespace {

TEST(BiosKeys, GivenAltLettersWhenLookedUpThenTheirBiosScanCodesInEitherCase) {
  const struct {
    char c;
    uint8_t scan;
  } table[] = {{'q', 0x10}, {'p', 0x19}, {'a', 0x1E}, {'l', 0x26}, {'z', 0x2C}, {'m', 0x32},
               {'R', 0x13}, {'X', 0x2D}, {'H', 0x23}, {'J', 0x24}, {'C', 0x2E}};
  for (const auto& row : table) EXPECT_EQ(pc::alt_scan_code(static_cast<uint8_t>(row.c)), row.scan) << row.c;
  EXPECT_FALSE(pc::alt_scan_code('/').has_value());
}

TEST(BiosKeys, GivenScriptHelpersWhenBuildingKeysThenAltIsHeldOnlyForAltKeys) {
  EXPECT_EQ(support::alt_key('x'), (pc::BiosKey{0, 0x2D, true}));
  EXPECT_EQ(support::extended_key(pc::scan::up), (pc::BiosKey{0, 0x48, false}));
  EXPECT_EQ(support::typed_key('a'), (pc::BiosKey{'a', 0x1E, false}));
  // The lookup reports a character without an Alt code as an empty optional, while the helper
  // throws, so a mistyped script fails at once.
  EXPECT_THROW(support::alt_key('/'), std::invalid_argument);
}

}  // namespace
