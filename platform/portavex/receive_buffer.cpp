/*
 * Keeps bytes in arrival order in a ring, where head_ marks the oldest and count_ fixes where the
 * next lands.
 */
#include "portavex/receive_buffer.h"

namespace portavex {

void ReceiveBuffer::push(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n && count_ < capacity; ++i) {
    // With head_ 4095 and count_ 2, the byte lands at index 1.
    bytes_[(head_ + count_) % capacity] = bytes[i];
    ++count_;
  }
}

int16_t ReceiveBuffer::pop() {
  if (count_ == 0) return -1;
  uint8_t b = bytes_[head_];
  head_ = (head_ + 1) % capacity;
  --count_;
  return static_cast<int16_t>(b);
}

}  // namespace portavex
