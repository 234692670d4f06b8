/*
 * Sets the clock by hand to check how input status follows the time within a frame, and how
 * reading it presents a pending change. A program that polls for the retrace therefore updates the
 * display without calling present.
 */
#include <gtest/gtest.h>

#include "vga_fixture.h"

namespace vga_test {
namespace {

using RetraceTest = AdapterTest;

TEST_F(RetraceTest, InputStatusShowsRetraceAndDisplayDisabledOnlyInEachFramesFirst500Microseconds) {
  struct Case {
    int64_t now_us;
    uint8_t status;
  };
  constexpr int64_t frame = vga::Adapter::frame_us;
  // Status follows the time modulo frame_us: 3 * frame + 250 is 250 us into a frame, hence 0x09,
  // retrace (0x08) plus display disabled (0x01). The rows at 59'940 frames would expose drift.
  const Case cases[] {
      {0, 0x09},           {499, 0x09},           {500, 0x00},
      {frame - 1, 0x00},   {frame, 0x09},         {3 * frame + 250, 0x09},
      {2 * frame + 500, 0x00}, {59'940 * frame + 100, 0x09}, {59'940 * frame + 9'000, 0x00},
  };
  for (const auto& c : cases) {
    clock.now_us = c.now_us;
    EXPECT_EQ(adapter.in(vga::input_status_port), c.status) << "at " << c.now_us << " us";
  }
}

TEST_F(RetraceTest, GivenAStepClockThenAWaitForTheRetraceToEndReadsUntilItIsOver) {
  clock.now_us = 0;
  clock.step_us = 100;
  // Starts at 1 to count the read that ends the loop, which never reaches the body.
  int reads = 1;
  while (adapter.in(vga::input_status_port) & 0x08) ++reads;
  EXPECT_EQ(reads, 6);  // 0, 100, ..., 400 in the retrace; 500 past it
}

TEST_F(RetraceTest, GivenAPendingChangeWhenInputStatusReadThenTheDisplayGetsOneFrameFirst) {
  adapter.plot(1, 1, 9);
  (void)adapter.in(vga::input_status_port);
  (void)adapter.in(vga::input_status_port);

  // The second read finds nothing pending and adds no frame.
  ASSERT_EQ(display.frames.size(), 1u);
  EXPECT_EQ(display.last_pixel(1, 1), 9);
  EXPECT_FALSE(adapter.changed());
}

TEST_F(RetraceTest, GivenAFadeStepPerRetraceWaitThenTheDisplaySeesEveryStep) {
  clock.now_us = 1'000;  // past the retrace: each wait reads once
  (void)adapter.in(vga::input_status_port);  // the mode set's frame
  for (uint8_t level = 10; level < 13; ++level) {
    while (adapter.in(vga::input_status_port) & 0x08) {
    }
    write_entry(1, level, level, level);
  }
  (void)adapter.in(vga::input_status_port);

  // A step is presented by the status read that follows it; with the mode set's frame that makes 1
  // + 3.
  ASSERT_EQ(display.frames.size(), 4u);
  for (size_t step = 1; step < 4; ++step) {
    const auto level = static_cast<uint8_t>(9 + step);
    EXPECT_EQ(display.frames[step].dac[1], (vga::DacEntry {level, level, level})) << step;
  }
}

}  // namespace
}  // namespace vga_test
