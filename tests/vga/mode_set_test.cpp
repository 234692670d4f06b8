/*
 * Checks the state a mode set leaves behind, what happens when it is refused, and how it is
 * reached through the BIOS video interrupt. The palette tests start from the fixture's mode 12h
 * and compare registers and DAC entries with the standard values. Two tests build an adapter by
 * hand, because they need one on which no mode has been set. The last group fits the adapter to a
 * scripted machine, so that interrupts and port accesses reach it through the machine.
 */
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "vga_fixture.h"

namespace vga_test {
namespace {

using vga::DacEntry;
using StandardPaletteTest = AdapterTest;

TEST_F(StandardPaletteTest, GivenModeSetThenColoursShowTheModesStandardEntries) {
  struct Case {
    int colour;
    uint8_t dac_entry;
    DacEntry shows;
  };
  // Lookup takes two steps: the colour picks a palette register, whose value picks the DAC entry.
  // The two numbers can differ, as for colour 6, which shows entry 0x14.
  const Case cases[] {
      {0, 0x00, {0, 0, 0}},     {1, 0x01, {0, 0, 42}},    {3, 0x03, {0, 42, 42}},
      {6, 0x14, {42, 21, 0}},   {7, 0x07, {42, 42, 42}},  {8, 0x38, {21, 21, 21}},
      {11, 0x3B, {21, 63, 63}}, {12, 0x3C, {63, 21, 21}}, {15, 0x3F, {63, 63, 63}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adapter.palette_register(c.colour), c.dac_entry) << "colour " << c.colour;
    EXPECT_EQ(adapter.dac(c.dac_entry), c.shows) << "colour " << c.colour;
  }
}

TEST_F(StandardPaletteTest, GivenModeSetThenTheFirst64EntriesAreTheRgbRGBSet) {
  for (int i = 0; i < 64; ++i) {
    // Bits 2, 1 and 0 of the entry number add 42 to red, green and blue, and bits 5, 4 and 3 add
    // 21. Entry 0x14 has bits 4 and 2 set, which gives red 42, green 21 and blue 0.
    const auto level = [i](int high_bit, int low_bit) {
      return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    EXPECT_EQ(adapter.dac(i), (DacEntry {level(2, 5), level(1, 4), level(0, 3)})) << "entry " << i;
  }
}

TEST_F(StandardPaletteTest, GivenModeSetThenUpperEntriesHoldTheDefault256ColourTable) {
  struct Case {
    int entry;
    DacEntry shows;
  };
  // The hues come in runs of 24 that start at blue: 104 starts one, and 116, twelve further on, is
  // the opposite hue, yellow. Entry 79 ends a run, and the run from 80 to 103 lies between it and
  // 104.
  const Case cases[] {
      {64, {63, 31, 31}},  // bright, half saturated: red
      {79, {31, 39, 63}},  // its last hue, back towards blue
      {100, {45, 63, 63}}, // bright, pale: cyan
      {104, {0, 0, 28}},   // medium intensity, full saturation: blue
      {116, {28, 28, 0}},  // yellow
      {175, {20, 22, 28}},
      {200, {8, 8, 16}},   // dim, half saturated: blue
      {247, {11, 12, 16}},
      {248, {0, 0, 0}},    // the last eight are black
      {255, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(adapter.dac(c.entry), c.shows) << "entry " << c.entry;
}

TEST_F(StandardPaletteTest, GivenChangedStateWhenModeSetAgainThenAllIsAsAfterTheFirst) {
  adapter.print("xyz", 15);
  adapter.out(vga::pixel_mask_port, 0x07);
  write_entry(7, 1, 1, 1);
  (void)adapter.in(vga::input_status_port);
  adapter.out(vga::attribute_port, 7);
  adapter.out(vga::attribute_port, 0);

  ASSERT_TRUE(adapter.set_mode(vga::mode_12h));

  EXPECT_TRUE(row_blank(adapter, 1));
  EXPECT_EQ(adapter.pixel_mask(), 0xFF);
  EXPECT_EQ(adapter.palette_register(7), 0x07);
  EXPECT_EQ(adapter.dac(7), (DacEntry {42, 42, 42}));
  EXPECT_EQ(adapter.cursor_row(), 1);
  EXPECT_EQ(adapter.cursor_column(), 1);
  // One open comes from SetUp and one from the mode set above.
  EXPECT_EQ(display.opens, 2);
}

TEST(ModeSetTest, GivenDisplayThatCannotOpenWhenMode12hSetThenFalseAndNothingChanges) {
  support::RecordingDisplay display;
  display.can_open = false;
  support::StepClock clock;
  vga::Adapter adapter(display, clock.clock());
  // Ports accept writes before any mode is set. These values differ from what a mode set would
  // load, so they show whether the failed one touched the mask or the DAC.
  adapter.out(vga::pixel_mask_port, 0x0F);
  adapter.out(vga::write_index_port, 9);
  for (int i = 0; i < 3; ++i) adapter.out(vga::dac_data_port, 33);

  EXPECT_FALSE(adapter.set_mode(vga::mode_12h));

  // A failed attempt is counted too, so this shows that the display was asked.
  EXPECT_EQ(display.opens, 1);
  EXPECT_FALSE(adapter.active());
  EXPECT_EQ(adapter.pixel_mask(), 0x0F);
  EXPECT_EQ(adapter.dac(9), (DacEntry {33, 33, 33}));
  // Would be {42, 42, 42} had the standard table been loaded.
  EXPECT_EQ(adapter.dac(7), DacEntry {});
  adapter.print("A", 15);
  adapter.plot(0, 0, 15);
  adapter.present();
  (void)adapter.in(vga::input_status_port);
  EXPECT_TRUE(row_blank(adapter, 1));
  EXPECT_TRUE(display.frames.empty());
}

TEST(ModeSetTest, GivenAnyModeBut12hThenFalseWithoutOpeningTheDisplay) {
  support::RecordingDisplay display;
  support::StepClock clock;
  vga::Adapter adapter(display, clock.clock());
  const uint8_t modes[] {0x03, 0x07, 0x0D, 0x10, 0x11, 0x13};
  for (const uint8_t mode : modes) {
    EXPECT_FALSE(adapter.set_mode(mode)) << int {mode};
  }
  // An unsupported mode is refused before the display is asked, unlike the failed open above,
  // which counts as 1.
  EXPECT_EQ(display.opens, 0);
  EXPECT_FALSE(adapter.active());
}

// Member order matters: dir must exist before machine takes its path, and display and clock before
// the adapter is built on them.
class FittedCardTest : public ::testing::Test {
 protected:
  void SetUp() override { machine.fit_card(&adapter); }

  // Returns the mode the machine reports afterwards, so a refused mode set shows up as the old
  // mode number.
  uint8_t set_mode_through_bios(uint8_t mode) {
    pc::Registers in, out;
    in.ax = mode;  // AH=00h
    machine.interrupt(0x10, in, out);
    return machine.video_mode();
  }

  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  support::RecordingDisplay display;
  support::StepClock clock;
  vga::Adapter adapter {display, clock.clock()};
};

TEST_F(FittedCardTest, GivenCardFittedWhenBiosSetsMode12hThenTheCardHoldsItAndAnswersItsPorts) {
  EXPECT_EQ(set_mode_through_bios(0x12), 0x12);
  EXPECT_TRUE(adapter.active());

  machine.out(vga::write_index_port, 3);
  machine.out(vga::dac_data_port, 1);
  machine.out(vga::dac_data_port, 2);
  machine.out(vga::dac_data_port, 3);
  machine.out(vga::read_index_port, 3);

  EXPECT_EQ(adapter.dac(3), (DacEntry {1, 2, 3}));
  EXPECT_EQ(machine.in(vga::dac_data_port), 1);
  // The read index was the last index written, so the DAC state reads 3, not 0.
  EXPECT_EQ(machine.in(vga::read_index_port), 0x03);
}

TEST_F(FittedCardTest, GivenDisplayThatCannotOpenWhenBiosSetsMode12hThenTheTextModeStays) {
  display.can_open = false;
  const uint8_t before = machine.video_mode();

  EXPECT_EQ(set_mode_through_bios(0x12), before);
  EXPECT_FALSE(adapter.active());
}

}  // namespace
}  // namespace vga_test
