/*
 * Runs terminal byte strings through a KeyDecoder and compares the keys that come out with a table
 * of expected character and scan code pairs. A row's reads go one at a time to a decoder made for
 * that row, and the keys gather in one vector, so a row can cut a sequence wherever a read might
 * end. A flag in the row has time_passed() called after the last read, which settles an escape
 * still held back. A separate test checks the waiting state, which a list of keys can't show.
 */
#include "pc/host/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/bios_keys.h"

namespace pc {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// BiosKey. The int casts print the codes as numbers instead of raw characters, and std::dec is
// needed because std::hex would otherwise stay set on the stream.
void PrintTo(const BiosKey& k, std::ostream* os) {
  *os << "{char " << int(k.character) << ", scan 0x" << std::hex << int(k.scan) << std::dec
      << (k.alt ? ", alt" : "") << "}";
}
}  // namespace pc

namespace {

using pc::BiosKey;

BiosKey ch(uint8_t c, uint8_t scan) { return BiosKey{c, scan, false}; }
// Keys that stand for no character have 0 there, and the scan code tells which key it was.
BiosKey ext(uint8_t scan) { return BiosKey{0, scan, false}; }
BiosKey alt(uint8_t scan) { return BiosKey{0, scan, true}; }

struct DecoderCase {
  const char* name;
  std::vector<std::string> reads;  // the bytes of each read, in order
  bool time_passes;                // the escape wait runs out after the last read
  std::vector<BiosKey> keys;
};

// One decoder lives through the whole row, so bytes held from one read can join the next: "\x1b"
// followed by "[A" gives the single key ext(0x48), not Esc and two characters.
std::vector<BiosKey> decode(const DecoderCase& c) {
  pc::KeyDecoder decoder;
  std::vector<BiosKey> keys;
  for (const auto& r : c.reads) decoder.feed(r, keys);
  if (c.time_passes) decoder.time_passed(keys);
  return keys;
}

// Keep this above the table: globals in one file are initialised in order of definition, and the
// rows copy this value.
const BiosKey esc_key = ch(0x1B, 0x01);

// Some strings are split, as in "\x1b" "1", because a hex escape takes in every hex digit that
// follows it. A row with false and no keys shows that the bytes are still held.
const std::vector<DecoderCase> cases = {
    {"PrintableLettersCarryTheirScanCodes", {"aZ"}, false, {ch('a', 0x1E), ch('Z', 0x2C)}},
    {"DigitAndPunctuationCarryTheirKeys", {"1!/ "}, false, {ch('1', 0x02), ch('!', 0x02), ch('/', 0x35), ch(' ', 0x39)}},
    {"CarriageReturnIsEnter", {"\r"}, false, {ch(13, 0x1C)}},
    {"LineFeedIsEnterToo", {"\n"}, false, {ch(13, 0x1C)}},
    {"DeleteByteIsBackspace", {"\x7f"}, false, {ch(8, 0x0E)}},
    {"BackspaceByteIsBackspace", {"\x08"}, false, {ch(8, 0x0E)}},
    {"TabIsTab", {"\t"}, false, {ch(9, 0x0F)}},
    {"ControlLetterCarriesTheLetterKey", {"\x01"}, false, {ch(1, 0x1E)}},
    {"LoneEscapeWaitsForTheTimeToPass", {"\x1b"}, false, {}},
    {"LoneEscapeIsEscOnceTheWaitIsOver", {"\x1b"}, true, {esc_key}},
    {"EscapeThenEscapeIsEscAndAWaitingEscape", {"\x1b\x1b"}, true, {esc_key, esc_key}},
    {"AltXIsCharacterZeroScan2Dh", {"\x1bx"}, false, {alt(0x2D)}},
    {"AltShiftXIsAltXToo", {"\x1bX"}, false, {alt(0x2D)}},
    {"AltEqualsIsScan83h", {"\x1b="}, false, {alt(0x83)}},
    {"AltMinusIsScan82h", {"\x1b-"}, false, {alt(0x82)}},
    {"AltDigitsRunFrom78h", {"\x1b" "1", "\x1b" "9", "\x1b" "0"}, false, {alt(0x78), alt(0x80), alt(0x81)}},
    {"AltHAndAltJ", {"\x1bh\x1bj"}, false, {alt(0x23), alt(0x24)}},
    {"EscapeBeforeACharacterWithoutAltCodeIsBothKeys", {"\x1b,"}, false, {esc_key, ch(',', 0x33)}},
    {"ArrowsInCsiForm", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
    {"ArrowsInSs3Form", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, false, {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
    {"ArrowWithModifierGivesThePlainKey", {"\x1b[1;5C"}, false, {ext(0x4D)}},
    {"HomeAndEndInEveryForm", {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, false,
     {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F), ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
    {"InsertDeletePageUpPageDown", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, false, {ext(0x52), ext(0x53), ext(0x49), ext(0x51)}},
    {"F1ToF4InSs3Form", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
    {"F1ToF5InVt220Form", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, false,
     {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
    {"F6ToF10InVt220Form", {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, false,
     {ext(0x40), ext(0x41), ext(0x42), ext(0x43), ext(0x44)}},
    {"F1ToF5InLinuxConsoleForm", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, false,
     {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
    {"SequenceSplitAfterTheEscape", {"\x1b", "[A"}, false, {ext(0x48)}},
    {"SequenceSplitInsideTheParameters", {"\x1b[1", "5~"}, false, {ext(0x3F)}},
    {"AltKeySplitAcrossTwoReads", {"\x1b", "x"}, false, {alt(0x2D)}},
    {"UnknownSequenceIsDropped", {"\x1b[99~a"}, false, {ch('a', 0x1E)}},
    {"OverlongSequenceIsDropped", {"\x1b[" + std::string(100, '1') + "~b"}, false, {ch('b', 0x30)}},
    {"EscapeBracketAloneIsEscAndBracket", {"\x1b["}, true, {esc_key, ch('[', 0x1A)}},
    {"EscapeOAloneIsAltO", {"\x1bO"}, true, {alt(0x18)}},
    {"Utf8TextBecomesCodePage437", {"\xc3\xa9\xe2\x96\x91"}, false, {ch(0x82, 0), ch(0xB0, 0)}},
    {"Utf8CharacterSplitAcrossReads", {"\xc3", "\xbc"}, false, {ch(0x81, 0)}},
    {"Utf8WithoutCodePage437GlyphIsDropped", {"\xe2\x82\xacq"}, false, {ch('q', 0x10)}},
    {"StrayHighByteIsDropped", {"\xff" "a"}, false, {ch('a', 0x1E)}},
};

class KeyDecoderTable : public testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoderTable, GivenTerminalBytesWhenDecodedThenBiosKeys) {
  EXPECT_EQ(decode(GetParam()), GetParam().keys);
}

// Row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(TerminalInput, KeyDecoderTable, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<DecoderCase>& p) { return p.param.name; });

TEST(KeyDecoder, GivenHeldEscapeWhenReportedThenItWaitsForMoreUntilTimePasses) {
  pc::KeyDecoder decoder;
  std::vector<BiosKey> keys;
  decoder.feed("\x1b", keys);
  // The escape may still be the start of a longer sequence, so the decoder reports that it is
  // waiting; time_passed() then both gives the key and ends the wait.
  EXPECT_TRUE(decoder.waiting_for_more());
  decoder.time_passed(keys);
  EXPECT_FALSE(decoder.waiting_for_more());
  EXPECT_EQ(keys, std::vector<BiosKey>{esc_key});
}

}  // namespace
