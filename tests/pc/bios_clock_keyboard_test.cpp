// The BIOS tick count and keyboard buffer as the scripted machine serves them.
#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

class BiosData : public testing::Test {
 protected:
  // The machine is built on this directory's path, so the directory has to be declared first:
  // members are constructed in the order they are declared.
  support::ScratchDir dir;
  support::ScriptedMachine m {dir.path()};

  // Issues interrupt 16h with only AX set by the caller. The high byte picks the service: 00h
  // takes a key, 01h looks without taking, 02h reads the shift flags.
  pc::Registers keyboard(uint16_t ax) {
    pc::Registers in, out;
    in.ax = ax;
    m.interrupt(0x16, in, out);
    return out;
  }
};

TEST_F(BiosData, TickCountFollowsTheVirtualClock) {
  m.set_time(0x12345);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 0x12345u);
  // 18 is 12h, so 12345h becomes 12357h, whose low byte is 57h.
  m.advance(18);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 0x12345u + 18);
  EXPECT_EQ(m.peek8(0x40, 0x6C), 0x57);  // the low byte alone, as a tick wait reads it
}

TEST_F(BiosData, TickCountWrapsAtMidnight) {
  m.set_time(pc::ticks_per_day - 1);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 0x1800AFu);
  m.advance(1);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 0u);
  m.advance(5);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 5u);
}

TEST_F(BiosData, IdleReleaseLetsTheVirtualClockMove) {
  m.set_time(100);
  pc::Registers in, out;
  m.interrupt(0x28, in, out);
  EXPECT_EQ(m.peek32(0x40, 0x6C), 100u + m.idle_step);
  EXPECT_EQ(m.service_counts["int28"], 1);
}

TEST_F(BiosData, KeyStatusShowsTheHeadKeyAndReadTakesIt) {
  m.press(support::typed_key('a'));
  pc::Registers status = keyboard(0x0100);
  EXPECT_FALSE(status.zero());
  EXPECT_EQ(status.ax, 0x1E61);
  EXPECT_EQ(keyboard(0x0000).ax, 0x1E61);
  EXPECT_TRUE(keyboard(0x0100).zero());
}

// The Alt bit (08h) follows the key at the head of the queue, so it drops once Alt-X is taken,
// though 'y' was queued all along.
TEST_F(BiosData, ShiftFlagsReportAltWhileAnAltKeyWaitsFirst) {
  m.press(support::alt_key('x'));
  m.press(support::typed_key('y'));
  EXPECT_EQ(keyboard(0x0200).al() & 0x08, 0x08);
  EXPECT_EQ(keyboard(0x0000).ax, 0x2D00);  // Alt-X: character 0, scan 2Dh
  EXPECT_EQ(keyboard(0x0200).al() & 0x08, 0);
  EXPECT_EQ(keyboard(0x0000).ax, 0x1579);
}

TEST_F(BiosData, KeyDueAtAVirtualTickArrivesOnceTheClockGetsThere) {
  m.set_time(10);
  m.press(support::extended_key(pc::scan::f1), 15);
  // At tick 10 the key due at 15 is still hidden from the status call. The read then waits for it,
  // which moves the virtual clock to 15 or later.
  EXPECT_TRUE(keyboard(0x0100).zero());
  EXPECT_EQ(keyboard(0x0000).ax, 0x3B00);
  EXPECT_GE(m.now(), 15u);
}

}  // namespace
