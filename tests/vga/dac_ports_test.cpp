/*
 * Drives the adapter's DAC, pixel mask and attribute ports with single byte accesses and checks
 * both the stored state and what reads back. A DAC write sends an index and then red, green and
 * blue; the third component stores the entry and moves the index on by one, from 255 to 0. The
 * attribute port takes index and data in turn, so a sequence there begins with a read of input
 * status, which makes the next write an index. The fixture sets the mode beforehand, so the
 * palette, the DAC and a pending frame are already in place when a test body starts.
 */
#include <gtest/gtest.h>

#include <array>

#include "vga_fixture.h"

namespace vga_test {
namespace {

using vga::DacEntry;
using DacPortsTest = AdapterTest;

TEST_F(DacPortsTest, GivenWriteIndexWhenTwoEntriesWrittenThenEachStoredAndIndexAdvances) {
  write_entry(10, 1, 2, 3);
  // No new index is written here: these components reach entry 11 because the third write to entry
  // 10 stepped the index.
  adapter.out(vga::dac_data_port, 4);
  adapter.out(vga::dac_data_port, 5);
  adapter.out(vga::dac_data_port, 6);

  EXPECT_EQ(adapter.dac(10), (DacEntry {1, 2, 3}));
  EXPECT_EQ(adapter.dac(11), (DacEntry {4, 5, 6}));
  EXPECT_EQ(adapter.in(vga::write_index_port), 12);
}

TEST_F(DacPortsTest, GivenTwoComponentsWrittenThenEntryNotYetChanged) {
  const DacEntry before = adapter.dac(20);
  adapter.out(vga::write_index_port, 20);
  adapter.out(vga::dac_data_port, 9);
  adapter.out(vga::dac_data_port, 9);

  // Two components are held back until the third arrives, so a program never shows an entry with a
  // mixture of old and new parts.
  EXPECT_EQ(adapter.dac(20), before);
  EXPECT_EQ(adapter.in(vga::write_index_port), 20);
}

TEST_F(DacPortsTest, GivenWriteAtEntry255ThenIndexWrapsToZero) {
  write_entry(255, 7, 8, 9);
  adapter.out(vga::dac_data_port, 10);
  adapter.out(vga::dac_data_port, 11);
  adapter.out(vga::dac_data_port, 12);

  EXPECT_EQ(adapter.dac(255), (DacEntry {7, 8, 9}));
  EXPECT_EQ(adapter.dac(0), (DacEntry {10, 11, 12}));
  EXPECT_EQ(adapter.in(vga::write_index_port), 1);
}

TEST_F(DacPortsTest, GivenComponentsAbove63ThenOnlyLowSixBitsKept) {
  // Components are masked, not clamped: 0x40 & 0x3F is 0, while 0xFF and 0x7F both give 63.
  write_entry(5, 0xFF, 0x40, 0x7F);

  EXPECT_EQ(adapter.dac(5), (DacEntry {63, 0, 63}));
  EXPECT_EQ(read_entry(5), (DacEntry {63, 0, 63}));
}

TEST_F(DacPortsTest, GivenReadIndexWhenSixComponentsReadThenTwoEntriesInTurnAndIndexWraps) {
  write_entry(255, 1, 2, 3);
  write_entry(0, 4, 5, 6);

  adapter.out(vga::read_index_port, 255);
  EXPECT_EQ(read_next(), (DacEntry {1, 2, 3}));
  EXPECT_EQ(read_next(), (DacEntry {4, 5, 6}));
  // The read index has gone from 255 through 0 to 1, an entry still holding its value from the
  // mode set.
  EXPECT_EQ(read_next(), adapter.dac(1));
}

TEST_F(DacPortsTest, GivenHalfWrittenEntryWhenWriteIndexSetAgainThenComponentsStartOver) {
  const DacEntry entry_30 = adapter.dac(30);
  adapter.out(vga::write_index_port, 30);
  adapter.out(vga::dac_data_port, 50);
  adapter.out(vga::dac_data_port, 51);

  // Setting the index drops the pending 50 and 51. If they were kept, the first component written
  // here would complete an entry as {50, 51, 1}.
  write_entry(31, 1, 2, 3);

  EXPECT_EQ(adapter.dac(30), entry_30);
  EXPECT_EQ(adapter.dac(31), (DacEntry {1, 2, 3}));
}

TEST_F(DacPortsTest, GivenHalfReadEntryWhenReadIndexSetAgainThenReadStartsWithRed) {
  write_entry(40, 11, 22, 33);
  adapter.out(vga::read_index_port, 40);
  (void)adapter.in(vga::dac_data_port);

  // Red was consumed by the single read above; without the restart the first value read here would
  // be 22.
  EXPECT_EQ(read_entry(40), (DacEntry {11, 22, 33}));
}

TEST_F(DacPortsTest, DacStateReadsThreeAfterReadIndexAndZeroAfterWriteIndex) {
  EXPECT_EQ(adapter.in(vga::read_index_port), 0x00);  // the mode set loaded the DAC by writing
  adapter.out(vga::read_index_port, 4);
  EXPECT_EQ(adapter.in(vga::read_index_port), 0x03);
  adapter.out(vga::write_index_port, 4);
  EXPECT_EQ(adapter.in(vga::read_index_port), 0x00);
}

TEST_F(DacPortsTest, GivenPixelMaskWrittenThenItReadsBackAndGatesTheDacAddress) {
  adapter.plot(0, 0, 8);  // colour 8: palette register 38h, DAC 38h = 21,21,21
  ASSERT_EQ(adapter.rgb(0, 0), 0x555555u);

  adapter.out(vga::pixel_mask_port, 0x0F);  // 38h & 0Fh = 08h: 0,0,21

  EXPECT_EQ(adapter.in(vga::pixel_mask_port), 0x0F);
  EXPECT_EQ(adapter.pixel_mask(), 0x0F);
  EXPECT_EQ(adapter.rgb(0, 0), 0x000055u);
}

TEST_F(DacPortsTest, GivenAttributeIndexThenDataThenPaletteRegisterChanges) {
  (void)adapter.in(vga::input_status_port);  // the index/data flip-flop to index
  adapter.out(vga::attribute_port, 2);
  // Palette registers keep six bits, so 0xFF is stored as 0x3F and colour 2 then shows DAC entry
  // 63, white after the mode set.
  adapter.out(vga::attribute_port, 0xFF);
  adapter.plot(3, 3, 2);

  EXPECT_EQ(adapter.palette_register(2), 0x3F);
  EXPECT_EQ(adapter.in(0x3C1), 0x3F);
  EXPECT_EQ(adapter.rgb(3, 3), 0xFFFFFFu);
}

TEST_F(DacPortsTest, GivenIndexWrittenWhenInputStatusReadThenNextWriteIsAnIndexAgain) {
  (void)adapter.in(vga::input_status_port);
  adapter.out(vga::attribute_port, 1);
  (void)adapter.in(vga::input_status_port);
  // The status read dropped the unfinished pair, so 4 is an index. Without it, 4 would be stored
  // as data in register 1 and 0x10 taken as the next index.
  adapter.out(vga::attribute_port, 4);
  adapter.out(vga::attribute_port, 0x10);

  EXPECT_EQ(adapter.palette_register(1), 0x01);
  EXPECT_EQ(adapter.palette_register(4), 0x10);
  EXPECT_EQ(adapter.in(vga::attribute_port), 4);  // the index as written
}

TEST_F(DacPortsTest, GivenAttributeIndexBeyondThePaletteThenDataChangesNoRegister) {
  std::array<uint8_t, 16> before {};
  for (int i = 0; i < 16; ++i) before[static_cast<size_t>(i)] = adapter.palette_register(i);
  (void)adapter.in(vga::input_status_port);  // also hands over the mode set's frame
  // The low five bits select the register: 0x30 & 0x1F = 0x10, one past the last palette register.
  adapter.out(vga::attribute_port, 0x30);  // index 10h, the mode control register
  adapter.out(vga::attribute_port, 0x3F);

  for (int i = 0; i < 16; ++i) EXPECT_EQ(adapter.palette_register(i), before[static_cast<size_t>(i)]) << i;
  EXPECT_FALSE(adapter.changed());
}

TEST_F(DacPortsTest, OwnsTheAttributeToGraphicsPortsAndInputStatusOnly) {
  struct Case {
    uint16_t port;
    bool owned;
  };
  // Both edges of the range are probed from either side, 0x3BF/0x3C0 and 0x3CF/0x3D0, as are the
  // neighbours of 0x3DA that must stay unowned.
  const Case cases[] {{0x3BF, false}, {0x3C0, true}, {0x3C6, true}, {0x3C9, true}, {0x3CF, true},
                      {0x3D0, false}, {0x3D4, false}, {0x3DA, true}, {0x3BA, false}, {0x3DB, false}};
  for (const auto& c : cases) EXPECT_EQ(adapter.owns_port(c.port), c.owned) << std::hex << c.port;
}

TEST_F(DacPortsTest, GivenAnUnmodelledOwnedPortThenItReadsFFAndIgnoresWrites) {
  // Uses up the change left by the mode set, so the last check sees just the effect of the writes
  // in the loop.
  adapter.present();
  const uint16_t ports[] {0x3C2, 0x3C4, 0x3C5, 0x3CA, 0x3CC, 0x3CE, 0x3CF};
  for (const uint16_t port : ports) {
    adapter.out(port, 0x12);
    EXPECT_EQ(adapter.in(port), 0xFF) << std::hex << port;
  }
  EXPECT_FALSE(adapter.changed());
}

}  // namespace
}  // namespace vga_test
