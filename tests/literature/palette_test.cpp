// The palette fades against the adapter's DAC, through the machine's ports.
#include "literature/palette.h"

#include <gtest/gtest.h>

#include "literature_rig.h"

namespace {

class PaletteFades : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.screen.set_mode(vga::mode_12h)); }

  void set(int index, int red, int green, int blue) {
    int16_t i = static_cast<int16_t>(index);
    literature::DacColour c {static_cast<int16_t>(red), static_cast<int16_t>(green), static_cast<int16_t>(blue)};
    palette.set_dac_entry(i, c);
  }
  literature::DacColour get(int index) {
    int16_t i = static_cast<int16_t>(index);
    literature::DacColour c;
    palette.get_dac_entry(i, c);
    return c;
  }
  // Every entry its own colour, 0 and 63 among them.
  void fill_distinct() {
    for (int i = 0; i < 256; ++i) set(i, i % 64, (i * 7) % 64, 63 - i % 64);
  }
  std::vector<vga::DacEntry> dac() const {
    std::vector<vga::DacEntry> all;
    for (int i = 0; i < 256; ++i) all.push_back(rig.screen.dac(i));
    return all;
  }

  literature_test::DoorRig rig;
  literature::Palette palette {rig.machine};
};

TEST_F(PaletteFades, AnEntryWrittenReadsBackAndOnlyTheLowBitsReachThePorts) {
  set(0x105, 0x141, 0x07, 0xFF3F);  // index 105h is entry 5; 141h reaches the DAC as 41h, kept as 1
  EXPECT_EQ(rig.screen.dac(5), (vga::DacEntry {1, 7, 63}));
  const auto c = get(0x305);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.green, 7);
  EXPECT_EQ(c.blue, 63);
}

TEST_F(PaletteFades, EveryEntryReadOrWrittenFirstSetsThePixelMaskToFF) {
  rig.screen.out(0x3C6, 0x0F);
  get(7);
  EXPECT_EQ(rig.screen.pixel_mask(), 0xFF);
  rig.screen.out(0x3C6, 0x00);
  set(7, 1, 2, 3);
  EXPECT_EQ(rig.screen.pixel_mask(), 0xFF);
}

TEST_F(PaletteFades, BothFadesRunAll64StepsReadingTheStatusOnceAStepOutsideARetrace) {
  struct Case {
    const char* name;
    void (literature::Palette::*fade)();
  };
  const Case cases[] {{"fade in with nothing to raise", &literature::Palette::fade_palette_in},
                      {"fade out", &literature::Palette::fade_palette_out},
                      {"fade out of a black palette", &literature::Palette::fade_palette_out}};
  for (const auto& c : cases) {
    rig.clock.now_us = 1'000;  // past the retrace, and never reaching the next one
    rig.clock.step_us = 1;
    rig.clock.reads = 0;
    (palette.*c.fade)();
    EXPECT_EQ(rig.clock.reads, 64) << c.name;
  }
}

TEST_F(PaletteFades, AFadeInBeforeAnyFadeOutChangesNothing) {
  fill_distinct();
  const auto before = dac();
  palette.fade_palette_in();
  EXPECT_EQ(dac(), before);
}

TEST_F(PaletteFades, OutThenInBringsBackEveryEntryExactly) {
  fill_distinct();
  const auto before = dac();
  palette.fade_palette_out();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(rig.screen.dac(i), (vga::DacEntry {0, 0, 0})) << "entry " << i;
  EXPECT_EQ(palette.saved_red(63), 63);
  EXPECT_EQ(palette.saved_blue(63), 0);
  palette.fade_palette_in();
  EXPECT_EQ(dac(), before);
}

TEST_F(PaletteFades, EachStepMovesEveryComponentByOneAndZeroStaysZero) {
  set(1, 63, 0, 10);
  palette.fade_palette_out();
  // The display got the state before the fade and after each of the first
  // 63 steps (the 64th shows at the next look); entry 1 in each.
  const auto& frames = rig.display.frames;
  ASSERT_GE(frames.size(), 64u);
  const size_t first = frames.size() - 64;
  for (size_t step = 0; step < 64; ++step) {
    const auto& e = frames[first + step].dac[1];
    EXPECT_EQ(e.red, 63 - step) << "step " << step;
    EXPECT_EQ(e.green, 0) << "step " << step;
    EXPECT_EQ(e.blue, step < 10 ? 10 - step : 0) << "step " << step;
  }
}

TEST_F(PaletteFades, AFadeInRaisesWhatIsBelowTheSavedValueAndLowersNothing) {
  set(2, 30, 30, 30);
  palette.fade_palette_out();
  set(2, 63, 10, 30);  // above, below and at the saved value
  palette.fade_palette_in();
  EXPECT_EQ(rig.screen.dac(2), (vga::DacEntry {63, 30, 30}));
}

TEST_F(PaletteFades, TwoFadesOutThenOneInLeaveEveryEntryBlack) {
  fill_distinct();
  palette.fade_palette_out();
  palette.fade_palette_out();
  palette.fade_palette_in();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(rig.screen.dac(i), (vga::DacEntry {0, 0, 0})) << "entry " << i;
}

TEST_F(PaletteFades, EveryStepWaitsOutARetraceInProgress) {
  // The clock stands in the retrace for the first reads of every step, then
  // moves past it: the fade still ends, having read the status more than once a step.
  rig.clock.now_us = 0;
  rig.clock.step_us = 250;  // two reads inside each 500 us retrace
  palette.fade_palette_out();
  EXPECT_GT(rig.clock.reads, 64);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(rig.screen.dac(i), (vga::DacEntry {0, 0, 0}));
}

}  // namespace
