/*
 * Checks vga::bios_key, which turns an SDL keycode and modifier mask into the character and scan
 * code for the BIOS keyboard buffer, or into nothing when the key has no code. Two parameterised
 * suites split the outcomes: one compares the fields of a mapped key, the other expects an empty
 * optional. A table row becomes a test of its own, so a new case needs just one more row.
 */
#include "vga/key_map.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/bios_keys.h"

namespace {

struct KeyCase {
  // Becomes the suffix of the test name, so it must be unique within its table and hold only
  // characters googletest accepts there: letters, digits and underscores.
  std::string name;
  SDL_Keycode keycode;
  // Combining KMOD flags with | gives an int, so the rows can hold combinations without a cast;
  // the test body narrows the value to the 16 bits that bios_key takes.
  int modifiers;
  pc::BiosKey expected;
};

class KeyMapGivesBiosKey : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapGivesBiosKey, WhenKeyIsPressedThenBufferGetsCharacterAndScanCode) {
  const auto& c = GetParam();
  const auto key = vga::bios_key(c.keycode, static_cast<uint16_t>(c.modifiers));
  // This must be an ASSERT: it ends the test on an empty result, before the lines below
  // dereference it.
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->character, c.expected.character);
  EXPECT_EQ(key->scan, c.expected.scan);
  EXPECT_EQ(key->alt, c.expected.alt);
}

// Expected values are character, scan code and alt flag. Keys without a character give 0 and are
// told apart by scan code, such as Up with 0x48. Shift and Caps Lock cancel out on a letter, and
// Caps Lock leaves digits alone. Ctrl turns a letter into its place in the alphabet, so Z gives 26
// = 0x1A, even with Shift held. Alt zeroes the character and sets the flag; X still has its own
// scan code 0x2D, but the digit 1 changes from 0x02 to 0x78.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapGivesBiosKey,
    testing::Values(
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, {0x1B, 0x01, false}},
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, {0x0D, 0x1C, false}},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NONE, {0x0D, 0x1C, false}},
        KeyCase{"Backspace", SDLK_BACKSPACE, KMOD_NONE, {0x08, 0x0E, false}},
        KeyCase{"Tab", SDLK_TAB, KMOD_NONE, {0x09, 0x0F, false}},
        KeyCase{"ShiftTab", SDLK_TAB, KMOD_LSHIFT, {0x00, 0x0F, false}},
        KeyCase{"Space", SDLK_SPACE, KMOD_NONE, {' ', 0x39, false}},
        KeyCase{"LetterA", SDLK_a, KMOD_NONE, {'a', 0x1E, false}},
        KeyCase{"ShiftA", SDLK_a, KMOD_LSHIFT, {'A', 0x1E, false}},
        KeyCase{"RightShiftM", SDLK_m, KMOD_RSHIFT, {'M', 0x32, false}},
        KeyCase{"CapsLockQ", SDLK_q, KMOD_CAPS, {'Q', 0x10, false}},
        KeyCase{"CapsLockAndShiftQ", SDLK_q, KMOD_CAPS | KMOD_LSHIFT, {'q', 0x10, false}},
        KeyCase{"NumLockIgnored", SDLK_z, KMOD_NUM, {'z', 0x2C, false}},
        KeyCase{"Digit1", SDLK_1, KMOD_NONE, {'1', 0x02, false}},
        KeyCase{"Shift1", SDLK_1, KMOD_LSHIFT, {'!', 0x02, false}},
        KeyCase{"CapsLockLeavesDigit", SDLK_1, KMOD_CAPS, {'1', 0x02, false}},
        KeyCase{"Digit0", SDLK_0, KMOD_NONE, {'0', 0x0B, false}},
        KeyCase{"ShiftSlash", SDLK_SLASH, KMOD_RSHIFT, {'?', 0x35, false}},
        KeyCase{"ShiftQuote", SDLK_QUOTE, KMOD_LSHIFT, {'"', 0x28, false}},
        KeyCase{"Backslash", SDLK_BACKSLASH, KMOD_NONE, {'\\', 0x2B, false}},
        KeyCase{"ExclaimOfItsOwn", SDLK_EXCLAIM, KMOD_LSHIFT, {'!', 0x02, false}},
        KeyCase{"Up", SDLK_UP, KMOD_NONE, {0x00, 0x48, false}},
        KeyCase{"ShiftDown", SDLK_DOWN, KMOD_LSHIFT, {0x00, 0x50, false}},
        KeyCase{"Left", SDLK_LEFT, KMOD_NONE, {0x00, 0x4B, false}},
        KeyCase{"Right", SDLK_RIGHT, KMOD_NONE, {0x00, 0x4D, false}},
        KeyCase{"Home", SDLK_HOME, KMOD_NONE, {0x00, 0x47, false}},
        KeyCase{"End", SDLK_END, KMOD_NONE, {0x00, 0x4F, false}},
        KeyCase{"PageUp", SDLK_PAGEUP, KMOD_NONE, {0x00, 0x49, false}},
        KeyCase{"PageDown", SDLK_PAGEDOWN, KMOD_NONE, {0x00, 0x51, false}},
        KeyCase{"Insert", SDLK_INSERT, KMOD_NONE, {0x00, 0x52, false}},
        KeyCase{"Delete", SDLK_DELETE, KMOD_NONE, {0x00, 0x53, false}},
        KeyCase{"F1", SDLK_F1, KMOD_NONE, {0x00, 0x3B, false}},
        KeyCase{"F5", SDLK_F5, KMOD_NONE, {0x00, 0x3F, false}},
        KeyCase{"F10", SDLK_F10, KMOD_NONE, {0x00, 0x44, false}},
        KeyCase{"CtrlA", SDLK_a, KMOD_LCTRL, {0x01, 0x1E, false}},
        KeyCase{"CtrlShiftZ", SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, {0x1A, 0x2C, false}},
        KeyCase{"AltX", SDLK_x, KMOD_LALT, {0x00, 0x2D, true}},
        KeyCase{"Alt1", SDLK_1, KMOD_RALT, {0x00, 0x78, true}}),
    [](const testing::TestParamInfo<KeyCase>& param_info) { return param_info.param.name; });

// Has no expected key, because every row must give the same empty result.
struct UnmappedCase {
  std::string name;
  SDL_Keycode keycode;
  int modifiers;
};

class KeyMapGivesNothing : public testing::TestWithParam<UnmappedCase> {};

TEST_P(KeyMapGivesNothing, WhenKeyHasNoBiosCodeThenNothingIsBuffered) {
  const auto& c = GetParam();
  EXPECT_EQ(vga::bios_key(c.keycode, static_cast<uint16_t>(c.modifiers)), std::nullopt);
}

// Besides modifiers pressed alone and keys with no code, the rows cover combinations that lose
// one: 1 and Up are mapped when plain but not with Ctrl, and Escape is mapped when plain but not
// with Alt. Delete gives scan code 0x53 alone and nothing with Ctrl and Alt together. The keycode
// 0x00E9 lies above 0x7F, the end of ASCII.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapGivesNothing,
    testing::Values(UnmappedCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT},
                    UnmappedCase{"CtrlAlone", SDLK_RCTRL, KMOD_RCTRL},
                    UnmappedCase{"CapsLockKey", SDLK_CAPSLOCK, KMOD_NONE},
                    UnmappedCase{"F11", SDLK_F11, KMOD_NONE},
                    UnmappedCase{"F12", SDLK_F12, KMOD_NONE},
                    UnmappedCase{"PrintScreen", SDLK_PRINTSCREEN, KMOD_NONE},
                    UnmappedCase{"UnknownKey", SDLK_UNKNOWN, KMOD_NONE},
                    UnmappedCase{"KeycodeBeyondAscii", 0x00E9, KMOD_NONE},
                    UnmappedCase{"CtrlDigit", SDLK_1, KMOD_LCTRL},
                    UnmappedCase{"CtrlUp", SDLK_UP, KMOD_LCTRL},
                    UnmappedCase{"AltEscape", SDLK_ESCAPE, KMOD_LALT},
                    UnmappedCase{"AltComma", SDLK_COMMA, KMOD_LALT},
                    UnmappedCase{"CtrlAltDelete", SDLK_DELETE, KMOD_LCTRL | KMOD_LALT}),
    [](const testing::TestParamInfo<UnmappedCase>& param_info) { return param_info.param.name; });

}  // namespace
