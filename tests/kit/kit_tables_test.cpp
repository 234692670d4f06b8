/*
 * Checks the kit's two numbered tables, the working state that holds them and the small setters
 * that change either. The tables count from 1 and ignore writes outside their range, and the
 * setters rely on that for stray indexes. A new state is zero or empty until load_kit_constants
 * fills in the control texts, colours and keys, so the tests of those call it first. Some settings
 * also live as copies in the state, and the setters differ in which of the two they change.
 */
#include "kit/kit_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit_state.h"
#include "support/recording_line.h"

namespace {

using hatchtpl::KitSettings;
using hatchtpl::KitState;
using hatchtpl::KitTexts;

// Gives each entry a text of its own, so a read or write that is off by one shows up as a wrong
// number.
KitTexts numbered_texts() {
  KitTexts texts;
  for (int16_t i = 1; i <= KitTexts::size; ++i) texts.set(i, "text " + std::to_string(i));
  return texts;
}

TEST(KitTables, GivenEveryEntrySetWhenReadBackThenEachIndexFromOneHoldsItsOwnValue) {
  const KitTexts texts = numbered_texts();
  KitSettings settings;
  // The bound is inclusive because the first index is 1 and the last is size. The values reach
  // -100 * 20 = -2000, well within 16 bits.
  for (int16_t i = 1; i <= KitSettings::size; ++i) settings.set(i, static_cast<int16_t>(-100 * i));

  EXPECT_EQ(KitTexts::size, 37);
  EXPECT_EQ(KitSettings::size, 20);
  for (int16_t i = 1; i <= KitTexts::size; ++i) EXPECT_EQ(texts[i], "text " + std::to_string(i));
  for (int16_t i = 1; i <= KitSettings::size; ++i) EXPECT_EQ(settings[i], -100 * i);
}

TEST(KitTables, GivenAnIndexOutsideTheTableWhenWrittenThenNothingChangesAndItReadsEmpty) {
  // Covers 0, the first index past the end and both limits of 16 bits, where index arithmetic is
  // most likely to wrap.
  for (int16_t index : {int16_t {0}, int16_t {-1}, int16_t {38}, int16_t {-32768}, int16_t {32767}}) {
    SCOPED_TRACE(index);
    KitTexts texts = numbered_texts();
    const KitTexts before = texts;
    texts.set(index, "stray");
    EXPECT_EQ(texts, before);
    EXPECT_EQ(texts[index], "");
  }
  for (int16_t index : {int16_t {0}, int16_t {-1}, int16_t {21}, int16_t {-32768}}) {
    SCOPED_TRACE(index);
    KitSettings settings;
    // A value in the last entry lets the comparison notice a stray index that was pulled back to
    // the end of the table.
    settings.set(20, 5);
    const KitSettings before = settings;
    settings.set(index, 99);
    EXPECT_EQ(settings, before);
    EXPECT_EQ(settings[index], 0);
  }
}

TEST(KitTables, LineParametersAndMultitaskerAnswersCarryTheirNumbers) {
  EXPECT_EQ(hatchtpl::comm_local, -1);
  EXPECT_EQ(hatchtpl::comm_fossil, 0);
  EXPECT_EQ(hatchtpl::comm_uart, 1);
  EXPECT_EQ(hatchtpl::handshake_none, 0);
  EXPECT_EQ(hatchtpl::handshake_xon_xoff, 1);
  EXPECT_EQ(hatchtpl::handshake_rts_cts, 2);
  EXPECT_EQ(hatchtpl::handshake_both, 3);
  const std::vector<hatchtpl::MultitaskerKind> kinds {
      hatchtpl::multitasker_dos,       hatchtpl::multitasker_windows, hatchtpl::multitasker_desqview,
      hatchtpl::multitasker_doubledos, hatchtpl::multitasker_pcmos,   hatchtpl::multitasker_os2};
  // The list stands in the order of the numbers, so position i must hold the value i; a new kind
  // has to be added at its own number.
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], static_cast<int16_t>(i));
}

TEST(KitState, GivenAFreshlyLoadedKitThenEveryFieldIsZeroOrEmpty) {
  const KitState state;
  EXPECT_EQ(state.kit_texts, KitTexts {});
  EXPECT_EQ(state.kit_settings, KitSettings {});
  EXPECT_EQ(state.interrupt_in.ax, 0);
  EXPECT_EQ(state.interrupt_out.es, 0);
  EXPECT_EQ(state.port_number, 0);
  EXPECT_EQ(state.comm_method, 0);
  EXPECT_EQ(state.page_length, 0);
  EXPECT_EQ(state.display_abortable, 0);
  EXPECT_EQ(state.screen_segment, 0);
  EXPECT_EQ(state.seconds_allowed, 0);
  EXPECT_EQ(state.call_start, 0);
  EXPECT_EQ(state.release_routine, hatchtpl::ReleaseRoutine::none);
  EXPECT_EQ(state.adapter_code, 0);
  EXPECT_EQ(state.write_segment, 0);
  EXPECT_EQ(state.retrace_port, 0);
  for (const std::string* text : {&state.line_end, &state.attention_text, &state.escape_text, &state.ansi_reset,
                                  &state.key_up, &state.key_delete, &state.ansi_foreground[0]})
    EXPECT_EQ(*text, "");
}

TEST(KitState, WhenConstantsAreLoadedThenTheControlTextsHoldTheirBytes) {
  KitState state;
  hatchtpl::load_kit_constants(state);
  EXPECT_EQ(state.attention_text, std::string("\x07"));
  EXPECT_EQ(state.line_end, std::string("\x0D\x0A"));
  EXPECT_EQ(state.form_feed_text, std::string("\x0C"));
  EXPECT_EQ(state.backspace_text, std::string("\x08"));
  // Erasing takes three bytes: back, a blank over the character, and back again.
  EXPECT_EQ(state.erase_text, std::string("\x08\x20\x08"));
  EXPECT_EQ(state.escape_text, std::string("\x1B"));
  EXPECT_EQ(state.ansi_reset, std::string("\x1B[0m"));
  EXPECT_EQ(state.ansi_bright, std::string("\x1B[1m"));
}

TEST(KitState, WhenConstantsAreLoadedThenTheAnsiColoursFollowThePcColourOrder) {
  KitState state;
  hatchtpl::load_kit_constants(state);
  // The PC counts blue as 1 and red as 4, ANSI the other way round, so colour 1 maps to 34 and 4
  // to 31, and likewise 3 to 36 and 6 to 33. Green is 2 in both.
  const char* foreground[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
  const char* background[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  for (size_t colour = 0; colour < 8; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(state.ansi_foreground[colour], "\x1B[" + std::string(foreground[colour]) + "m");
    EXPECT_EQ(state.ansi_background[colour], "\x1B[" + std::string(background[colour]) + "m");
  }
}

TEST(KitState, WhenConstantsAreLoadedThenTheExtendedKeysAreZeroAndTheirScanCharacter) {
  KitState state;
  hatchtpl::load_kit_constants(state);
  const struct {
    const std::string* key;
    char scan;
  } keys[] = {{&state.key_up, 'H'},  {&state.key_down, 'P'}, {&state.key_right, 'M'},  {&state.key_left, 'K'},
              {&state.key_home, 'G'}, {&state.key_end, 'O'},  {&state.key_delete, 'S'}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.scan);
    // An assertion, so that a key text cut off at its zero byte stops the test before the second
    // character is read.
    ASSERT_EQ(k.key->size(), 2u);
    EXPECT_EQ((*k.key)[0], '\0');
    EXPECT_EQ((*k.key)[1], k.scan);
  }
}

TEST(KitSetters, GivenAStartedKitWhenACopiedSettingIsChangedThenTheTableChangesButNotTheCopy) {
  struct Case {
    int16_t index;
    int16_t KitState::*copy;
  };
  for (const Case& c : {Case {6, &KitState::page_length}, Case {3, &KitState::inactivity_limit},
                        Case {19, &KitState::local_avatar}}) {
    SCOPED_TRACE(c.index);
    KitState state;
    state.kit_settings.set(c.index, 23);
    // Table and copy now agree, as a start leaves them. The setter writes only the table, so the
    // copy goes on holding 23 while the table says 10.
    state.*c.copy = 23;
    hatchtpl::set_kit_setting(state, c.index, 10);
    EXPECT_EQ(state.kit_settings[c.index], 10);
    EXPECT_EQ(state.*c.copy, 23);
  }
}

TEST(KitSetters, EachFlagSetterWritesItsOwnSettingOnly) {
  struct Case {
    void (*setter)(KitState&, const int16_t&);
    int16_t index;
  };
  for (const Case& c : {Case {hatchtpl::set_carrier_watching, 7}, Case {hatchtpl::set_exit_keys, 12},
                        Case {hatchtpl::set_time_keys, 14}}) {
    SCOPED_TRACE(c.index);
    KitState state;
    // The flag is stored as given, -3 and not 1, and the other 19 settings must stay 0.
    c.setter(state, -3);
    for (int16_t i = 1; i <= KitSettings::size; ++i) EXPECT_EQ(state.kit_settings[i], i == c.index ? -3 : 0) << i;
    EXPECT_EQ(state.display_abortable, 0);
  }
}

TEST(KitSetters, DisplayAbortableAndKitTextTakeEffectAtOnce) {
  KitState state;
  state.display_abortable = 1;
  // Here the working field changes and the table does not, the reverse of the copied settings
  // above.
  hatchtpl::set_display_abortable(state, 0);
  EXPECT_EQ(state.display_abortable, 0);
  EXPECT_EQ(state.kit_settings, KitSettings {});

  state.kit_texts = numbered_texts();
  hatchtpl::set_kit_text(state, 20, "More? ");
  EXPECT_EQ(state.kit_texts[20], "More? ");
  EXPECT_EQ(state.kit_texts[21], "text 21");
  // The setters hand a stray index on to the tables, which drop the write.
  hatchtpl::set_kit_text(state, 38, "stray");
  hatchtpl::set_kit_setting(state, 0, 9);
  EXPECT_EQ(state.kit_texts[38], "");
  EXPECT_EQ(state.kit_settings, KitSettings {});
}

TEST(KitSetters, DtrLevelPassesTheFlagToTheLineAtOnce) {
  support::RecordingLine line;
  // The setter works on the line alone, without any kit state, and passes -7 on unchanged, not
  // reduced to 1.
  for (int16_t flag : {int16_t {0}, int16_t {1}, int16_t {0}, int16_t {-7}}) hatchtpl::set_dtr_level(line, flag);
  std::vector<int16_t> flags;
  for (const auto& change : line.dtr_changes) flags.push_back(change.flag);
  EXPECT_EQ(flags, (std::vector<int16_t> {0, 1, 0, -7}));
  EXPECT_EQ(line.calls, std::vector<std::string>(4, "serial_set_dtr"));
}

}  // namespace
