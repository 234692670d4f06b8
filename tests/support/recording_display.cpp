#include "support/recording_display.h"

#include <stdexcept>

namespace support {

int64_t StepClock::operator()() {
  ++reads;
  const int64_t now = now_us;
  now_us += step_us;
  return now;
}

vga::Adapter::Clock StepClock::clock() {
  return [this] { return (*this)(); };
}

bool RecordingDisplay::open() {
  ++opens;
  return can_open;
}

void RecordingDisplay::frame(const vga::Adapter& adapter) {
  adapter_ = &adapter;
  RecordedFrame recorded;
  for (int i = 0; i < 256; ++i) recorded.dac[static_cast<size_t>(i)] = adapter.dac(i);
  for (int i = 0; i < 16; ++i) recorded.palette_registers[static_cast<size_t>(i)] = adapter.palette_register(i);
  recorded.pixel_mask = adapter.pixel_mask();
  frames.push_back(recorded);
}

// Copying 300 000 pixels a frame would slow every fade to a crawl; the
// adapter keeps them as they were for as long as it reports no change.
const vga::Adapter& RecordingDisplay::shown() const {
  if (adapter_ == nullptr) throw std::logic_error("no frame was shown");
  if (adapter_->changed()) throw std::logic_error("the screen changed after its last frame");
  return *adapter_;
}

uint8_t RecordingDisplay::last_pixel(int x, int y) const { return shown().pixel(x, y); }

uint32_t RecordingDisplay::last_rgb(int x, int y) const { return shown().rgb(x, y); }

}  // namespace support
