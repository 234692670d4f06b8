/*
 * Checks that the buffer returns bytes in order, stops at its capacity and answers -1 when empty.
 */
#include "portavex/receive_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReceiveBuffer, KeepsOrderAcrossTheWrapAndNeverGrowsBeyondItsCapacity) {
  portavex::ReceiveBuffer buffer;
  std::vector<uint8_t> bytes(portavex::ReceiveBuffer::capacity + 10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  // Moving the start 100 places in makes the full push below wrap.
  buffer.push(bytes.data(), 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(buffer.pop(), bytes[i]);
  // Ten bytes too many: the newest are dropped.
  buffer.push(bytes.data(), bytes.size());
  EXPECT_EQ(buffer.size(), portavex::ReceiveBuffer::capacity);
  EXPECT_EQ(buffer.free_space(), 0u);
  for (size_t i = 0; i < portavex::ReceiveBuffer::capacity; ++i) ASSERT_EQ(buffer.pop(), bytes[i]) << i;
  EXPECT_EQ(buffer.pop(), -1);
}

}  // namespace
