/*
 * Checks how a requested line format and a baud number turn into termios flags and speed
 * constants, on plain values with no device opened.
 */
#include "portavex/line_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(LineSettings, GivenSevenBitsAndParityAskedThenTheFormatChanges) {
  termios found {};
  found.c_cflag = CS8 | CREAD;
  termios t = portavex::raw_line_settings(found, {7, 2, 0, 0});
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_TRUE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & PARODD);
  // Zeros ask for no change, so the seven bits with even parity set above must survive.
  termios kept = portavex::raw_line_settings(t, {0, 0, 0, 0});
  EXPECT_EQ(kept.c_cflag & (CSIZE | PARENB | PARODD), t.c_cflag & (CSIZE | PARENB | PARODD));
}

TEST(LineSettings, BaudTakesTheHighestStandardSpeedNotAboveIt) {
  EXPECT_EQ(portavex::speed_for_baud(0), B0);
  EXPECT_EQ(portavex::speed_for_baud(-5), B0);
  EXPECT_EQ(portavex::speed_for_baud(2400), B2400);
  // 28800 falls between 19200 and 38400, so it rounds down.
  EXPECT_EQ(portavex::speed_for_baud(28800), B19200);
  EXPECT_EQ(portavex::speed_for_baud(115200), B115200);
  EXPECT_EQ(portavex::speed_for_baud(1000000), B230400);
}

}  // namespace
