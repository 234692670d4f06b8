/*
 * Follows pixels from plotting through colour lookup to the frames handed to the display. A
 * plotted pixel is stored as a four-bit colour, which rgb and render turn into 24-bit colour
 * through the palette registers and the DAC. A frame is handed over by present while a change is
 * pending, and that clears the change. The mode set in the fixture leaves one pending, so tests
 * that look for later changes call present first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "vga_fixture.h"

namespace vga_test {
namespace {

using DrawingTest = AdapterTest;

TEST_F(DrawingTest, GivenPointOnScreenWhenPlottedThenThatPixelOnlyTakesTheColour) {
  adapter.plot(639, 479, 12);
  adapter.plot(100, 200, 0x1A);  // four bits of colour

  EXPECT_EQ(adapter.pixel(639, 479), 12);
  EXPECT_EQ(adapter.pixel(100, 200), 0x0A);
  EXPECT_EQ(adapter.pixel(638, 479), 0);
  EXPECT_EQ(adapter.pixel(639, 478), 0);
}

TEST_F(DrawingTest, GivenPointOffScreenWhenPlottedThenNothingIsDrawn) {
  adapter.present();
  struct Case {
    int x, y;
  };
  const Case cases[] {{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-1000, 100000}};
  for (const auto& c : cases) {
    adapter.plot(c.x, c.y, 15);
    EXPECT_EQ(adapter.pixel(c.x, c.y), 0) << c.x << "," << c.y;
  }
  EXPECT_FALSE(adapter.changed());
  // Reads off screen give 0 anyway, so this sweep is what catches a plot that lands elsewhere:
  // unchecked, (640, 0) would fall on (0, 1).
  for (int row = 1; row <= vga::text_rows; ++row) EXPECT_TRUE(row_blank(adapter, row));
}

TEST_F(DrawingTest, GivenDacEntryThenRgbWidensEachComponentToEightBits) {
  write_entry(1, 63, 32, 1);  // colour 1 shows entry 1
  adapter.plot(5, 5, 1);

  // Six bits widen by repeating the top two at the bottom: 63 gives 0xFF, 32 gives 128 + 2 = 0x82,
  // and 1 gives 4 + 0 = 0x04.
  EXPECT_EQ(adapter.rgb(5, 5), 0xFF8204u);
  EXPECT_EQ(adapter.rgb(6, 5), 0x000000u);
}

TEST_F(DrawingTest, GivenDrawnScreenWhenRenderedThenEveryPixelAsRgbGivesIt) {
  adapter.plot(0, 0, 15);
  adapter.plot(320, 240, 3);
  adapter.plot(639, 479, 11);
  std::vector<uint32_t> screen;

  adapter.render(screen);

  ASSERT_EQ(screen.size(), 640u * 480u);
  EXPECT_EQ(screen[0], 0xFFFFFFu);
  // Pixels lie row by row from the top, at y * 640 + x, which is 153920 for this one.
  EXPECT_EQ(screen[240 * 640 + 320], 0x00AAAAu);
  EXPECT_EQ(screen[479 * 640 + 639], 0x55FFFFu);
  EXPECT_EQ(screen[1], 0x000000u);
}

TEST_F(DrawingTest, GivenNothingChangedSinceTheLastFrameThenPresentHandsNoFrame) {
  EXPECT_TRUE(adapter.changed());  // the mode set
  adapter.present();
  adapter.present();
  EXPECT_EQ(display.frames.size(), 1u);
  EXPECT_FALSE(adapter.changed());

  write_entry(4, 42, 0, 0);       // the value the entry holds
  adapter.out(vga::pixel_mask_port, 0xFF);
  adapter.plot(0, 0, 0);
  (void)adapter.in(vga::input_status_port);
  // Register 1 already holds 1, so like the writes above this stores an equal value and must not
  // mark a change.
  adapter.out(vga::attribute_port, 1);
  adapter.out(vga::attribute_port, 1);
  adapter.present();

  EXPECT_EQ(display.frames.size(), 1u);
}

TEST_F(DrawingTest, GivenEachKindOfVisibleChangeThenPresentHandsOneFrame) {
  struct Change {
    const char* what;
    void (*make)(DrawingTest&);
  };
  // The cases share one adapter, so their order counts. The space blanks the cell with the pixel
  // just plotted, and the clear then finds an empty screen yet still counts as a change. DAC entry
  // 200 counts too, although no pixel on the screen uses it.
  const Change changes[] {
      {"pixel", [](DrawingTest& t) { t.adapter.plot(1, 1, 2); }},
      {"text", [](DrawingTest& t) { t.adapter.print(" ", 2); }},
      {"clear", [](DrawingTest& t) { t.adapter.clear_screen(); }},
      {"mask", [](DrawingTest& t) { t.adapter.out(vga::pixel_mask_port, 0x0F); }},
      {"dac", [](DrawingTest& t) { t.write_entry(200, 1, 2, 3); }},
      {"palette register", [](DrawingTest& t) {
         (void)t.adapter.in(vga::input_status_port);
         t.adapter.out(vga::attribute_port, 5);
         t.adapter.out(vga::attribute_port, 0x3F);
       }},
  };
  adapter.present();
  size_t frames = display.frames.size();
  for (const auto& change : changes) {
    change.make(*this);
    EXPECT_TRUE(adapter.changed()) << change.what;
    adapter.present();
    EXPECT_EQ(display.frames.size(), ++frames) << change.what;
    EXPECT_FALSE(adapter.changed()) << change.what;
  }
}

TEST_F(DrawingTest, GivenFrameThenTheDisplayRecordsItsPaletteSide) {
  write_entry(9, 3, 4, 5);
  adapter.out(vga::pixel_mask_port, 0x3F);
  adapter.plot(2, 2, 9);
  adapter.present();

  ASSERT_EQ(display.frames.size(), 1u);
  EXPECT_EQ(display.frames.back().dac[9], (vga::DacEntry {3, 4, 5}));
  // Colour 9 goes through this register to DAC entry 0x39, not to the entry 9 written above.
  EXPECT_EQ(display.frames.back().palette_registers[9], 0x39);
  EXPECT_EQ(display.frames.back().pixel_mask, 0x3F);
  EXPECT_EQ(display.last_pixel(2, 2), 9);
  EXPECT_EQ(display.last_rgb(2, 2), adapter.rgb(2, 2));
}

TEST_F(DrawingTest, GivenChangeAfterTheLastFrameThenTheRecordingRefusesToReadItsPixels) {
  support::RecordingDisplay unused;
  // A display that has received no frame has no pixel to give, so it throws as well.
  EXPECT_THROW((void)unused.last_pixel(0, 0), std::logic_error);

  adapter.present();
  adapter.plot(0, 0, 1);

  // The plot has not been presented, so the recorded frame is out of date and reading it throws
  // instead of returning the old colour.
  EXPECT_THROW((void)display.last_pixel(0, 0), std::logic_error);
}

}  // namespace
}  // namespace vga_test
