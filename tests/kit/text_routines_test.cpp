/*
 * Runs tables of given and expected texts through small string helpers. The proper-case and
 * backslash routines change the caller's string as well as returning the result, so their loops
 * pass a copy and check both. Counted text puts the length in the first character, which limits it
 * to 255 characters; each direction is tested alone and then both as a round trip.
 */
#include "kit/text_routines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using hatchtpl::add_trailing_backslash;
using hatchtpl::first_char_code;
using hatchtpl::from_counted_text;
using hatchtpl::int_to_text;
using hatchtpl::proper_case_name;
using hatchtpl::to_counted_text;

struct TextCase {
  std::string given;
  std::string expected;
};

TEST(ProperCaseName, GivenANameWhenPutIntoProperCaseThenTheNameItselfChangesAndIsReturned) {
  // A letter is made a capital at the start and after a blank, hyphen, period or apostrophe, and a
  // small letter elsewhere. In "2PAC" the digit takes the first place, so the "P" becomes small.
  const TextCase cases[] = {
      {"JOHN O'BRIEN-SMITH", "John O'Brien-Smith"},
      {"mary ann", "Mary Ann"},
      {"j.r. ewing", "J.R. Ewing"},
      {"ANN ", "Ann "},
      {"BOB-", "Bob-"},
      {"", ""},
      {"x", "X"},
      {"2PAC SHAKUR", "2pac Shakur"},
      {"\x8E" "BERG \x99ZAL", "\x8E" "berg \x99zal"},  // code page 437 letters keep their case
      {"o''neil", "O''Neil"},
      {"  lead", "  Lead"},
  };
  for (const auto& c : cases) {
    std::string name = c.given;
    const std::string result = proper_case_name(name);
    EXPECT_EQ(result, c.expected) << c.given;
    EXPECT_EQ(name, c.expected) << c.given;
    EXPECT_EQ(name.size(), c.given.size()) << c.given;
  }
}

TEST(IntToText, GivenAnIntegerWhenWrittenThenItsDecimalDigitsWithNoBlank) {
  struct Case {
    int16_t n;
    const char* text;
  };
  // Both ends of the 16-bit range are here; -32768 matters because its positive counterpart does
  // not fit in int16_t.
  const Case cases[] = {
      {0, "0"}, {7, "7"}, {-5, "-5"}, {300, "300"}, {std::numeric_limits<int16_t>::max(), "32767"},
      {std::numeric_limits<int16_t>::min(), "-32768"},
  };
  for (const auto& c : cases) EXPECT_EQ(int_to_text(c.n), c.text) << c.n;
}

TEST(AddTrailingBackslash, GivenAPathWhenItLacksABackslashThenOneIsAppendedToTheCallersVariable) {
  // Only a backslash at the end counts: "DIR/" still gets one, and an empty path becomes a lone
  // backslash.
  const TextCase cases[] = {
      {"C:\\BBS", "C:\\BBS\\"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"", "\\"},
      {"\\", "\\"},
      {"DIR/", "DIR/\\"},
  };
  for (const auto& c : cases) {
    std::string path = c.given;
    EXPECT_EQ(add_trailing_backslash(path), c.expected) << c.given;
    EXPECT_EQ(path, c.expected) << c.given;
  }
}

TEST(CountedText, GivenATextWhenCountedThenItsLengthCharacterLeadsIt) {
  // The count is split from the text because a hex escape would also swallow the "abc" as digits.
  // The zero count needs the sized constructor, since a plain literal would stop at its zero byte.
  const TextCase cases[] = {
      {"", std::string(1, '\0')},
      {"abc", "\x03" "abc"},
      {std::string(255, 'x'), "\xFF" + std::string(255, 'x')},
      {std::string(300, 'y'), "\xFF" + std::string(255, 'y')},  // over 255: cut to 255
  };
  for (const auto& c : cases) EXPECT_EQ(to_counted_text(c.given), c.expected) << c.given.size();
}

TEST(CountedText, GivenACountedTextWhenUncountedThenAsManyCharactersAsCountedOrAsThereAre) {
  // The smaller of the count and the characters present wins: count 2 before "abcdef" gives "ab",
  // count 5 before "abc" gives "abc".
  const TextCase cases[] = {
      {std::string(1, '\0'), ""},
      {"\x03" "abc", "abc"},
      {"\x02" "abcdef", "ab"},
      {"\x05" "abc", "abc"},
      {"", ""},
      {"\xFF" + std::string(255, 'z'), std::string(255, 'z')},
  };
  for (const auto& c : cases) EXPECT_EQ(from_counted_text(c.given), c.expected) << c.given.size();
}

TEST(CountedText, GivenAnyShortTextWhenCountedAndUncountedThenItComesBack) {
  for (const std::string& t : {std::string(), std::string("a"), std::string("Hello, World"),
                               std::string("\x01\x00\xFF", 3)})
    EXPECT_EQ(from_counted_text(to_counted_text(t)), t);
}

TEST(FirstCharCode, GivenATextWhenAskedThenTheCodeOfItsFirstCharacterOrZero) {
  struct Case {
    std::string text;
    int16_t code;
  };
  // Codes run from 0 to 255, so "\xFF" must give 255 and not -1. An empty text and a leading zero
  // byte both give 0 and cannot be told apart by the result.
  const Case cases[] = {{"", 0}, {" x", 32}, {"A", 65}, {"\xFF", 255}, {std::string(1, '\0'), 0}, {"\x80z", 128}};
  for (const auto& c : cases) EXPECT_EQ(first_char_code(c.text), c.code) << c.text;
}

TEST(KitReady, GivenTheKitWhenAskedThenAlwaysReadyAndTheWaitReturns) {
  EXPECT_EQ(hatchtpl::kit_ready(), 1);
  hatchtpl::wait_kit_ready();
  EXPECT_EQ(hatchtpl::kit_ready(), 1);
}

}  // namespace
