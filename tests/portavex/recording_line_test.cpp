/*
 * Checks the scripted line that stands in for a real port in other tests. Input is queued with a
 * number of empty polls before it arrives, while calls, sent bytes and DTR changes are recorded
 * for later inspection.
 */
#include "support/recording_line.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingLine, QueuedBytesArriveAfterTheirPollsAndInOrder) {
  support::RecordingLine line;
  line.queue_input("ab");
  line.queue_input("c", 2);
  EXPECT_EQ(line.serial_bytes_waiting(), 2);
  EXPECT_EQ(line.serial_read_byte(), 'a');
  EXPECT_EQ(line.serial_read_byte(), 'b');
  // This empty read already uses up one of the two polls that hold back 'c'.
  EXPECT_EQ(line.serial_read_byte(), -1);
  EXPECT_EQ(line.serial_bytes_waiting(), 0);  // the second of the two polls that find nothing
  EXPECT_EQ(line.serial_bytes_waiting(), 1);
  EXPECT_EQ(line.serial_read_byte(), 'c');
  EXPECT_EQ(line.polls(), 3);
}

TEST(RecordingLine, RecordsCallsBytesDtrAndCarrier) {
  support::RecordingLine line;
  uint32_t now = 100;
  // The clock reads a variable of the test, so time moves only when the test says so.
  line.clock = [&] { return now; };
  line.irq_answer = 5;
  uint16_t irq = 0;
  line.serial_open(2, irq, 0, 0, 0, 2, 1);
  line.serial_set_carrier_watch(1);
  line.serial_send_text("\x1b[0m");
  line.serial_send_text("\xff");
  line.serial_set_dtr(0);
  now = 118;
  line.serial_set_dtr(1);
  EXPECT_EQ(line.serial_carrier_lost(), 0);
  line.set_carrier_lost();
  EXPECT_EQ(line.serial_carrier_lost(), 1);
  line.queue_input("junk");
  line.serial_discard_input();
  line.serial_close();

  EXPECT_EQ(irq, 5);
  ASSERT_EQ(line.opens.size(), 1u);
  EXPECT_EQ(line.opens[0].port, 2);
  // The record keeps the value passed in, 0, though the caller's variable now holds the answer, 5.
  EXPECT_EQ(line.opens[0].irq, 0);
  EXPECT_EQ(line.opens[0].handshake, 2);
  EXPECT_EQ(line.opens[0].use_fossil, 1);
  EXPECT_EQ(line.carrier_watch_modes, std::vector<int16_t>{1});
  EXPECT_EQ(line.sent, "\x1b[0m\xff");
  EXPECT_EQ(line.sends.size(), 2u);
  ASSERT_EQ(line.dtr_changes.size(), 2u);
  EXPECT_EQ(line.dtr_changes[0].flag, 0);
  // Dropped at 100 and raised at 118.
  EXPECT_EQ(line.dtr_changes[1].at - line.dtr_changes[0].at, 18u);
  EXPECT_EQ(line.waiting(), "");
  EXPECT_EQ(line.count("serial_set_dtr"), 2);
  EXPECT_EQ(line.calls.front(), "serial_open");
  EXPECT_EQ(line.calls.back(), "serial_close");
}

}  // namespace
