// The bytes received from the line and not yet read: a fixed ring, so a
// caller who floods the line costs no memory beyond it (the rest waits in the
// device until there is room).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace portavex {

class ReceiveBuffer {
 public:
  static constexpr size_t capacity = 4096;

  size_t size() const { return count_; }
  size_t free_space() const { return capacity - count_; }
  bool empty() const { return count_ == 0; }

  // Keeps at most free_space() of the bytes; the rest are dropped.
  void push(const uint8_t* bytes, size_t n);
  // The oldest byte, 0 to 255; -1 when none waits.
  int16_t pop();
  void clear() { head_ = count_ = 0; }

 private:
  std::array<uint8_t, capacity> bytes_ {};
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace portavex
