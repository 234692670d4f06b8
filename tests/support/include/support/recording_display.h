// What tests hand the VGA adapter in place of the host's window: it opens or
// refuses as the test sets, and records the palette side of every frame it is
// handed (the DAC, the palette registers, the pixel mask). The pixels of the
// last frame are read from the adapter when asked, which holds them still as
// long as it has not changed since that frame (else the read fails loudly).
//
// StepClock is a microsecond clock for the adapter's retrace: the test sets
// the time, or lets every read move it on by a fixed step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vga/adapter.h"

namespace support {

class StepClock {
 public:
  explicit StepClock(int64_t step = 0, int64_t start = 0) : now_us(start), step_us(step) {}

  int64_t now_us;   // what the next read answers
  int64_t step_us;  // how far each read moves it on
  int reads = 0;

  int64_t operator()();
  // The adapter's clock, reading this one (which must outlive the adapter).
  vga::Adapter::Clock clock();
};

struct RecordedFrame {
  std::array<vga::DacEntry, 256> dac {};
  std::array<uint8_t, 16> palette_registers {};
  uint8_t pixel_mask = 0;
};

class RecordingDisplay : public vga::Display {
 public:
  bool can_open = true;  // what open() answers
  int opens = 0;         // how often the adapter tried to open it
  std::vector<RecordedFrame> frames;

  bool open() override;
  void frame(const vga::Adapter& adapter) override;

  // The last frame: a pixel's colour (0 to 15) and what it showed (0xRRGGBB).
  // Throws std::logic_error before the first frame, or when the adapter has
  // changed since its last frame.
  uint8_t last_pixel(int x, int y) const;
  uint32_t last_rgb(int x, int y) const;

 private:
  const vga::Adapter& shown() const;

  const vga::Adapter* adapter_ = nullptr;
};

}  // namespace support
