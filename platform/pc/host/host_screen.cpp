#include "pc/host/host_machine.h"

namespace pc {

ScreenView HostMachine::screen_view() {
  // Bit 5 of the cursor shape's start line hides the cursor (INT 10h 01h, CH = 20h).
  return ScreenView{text_screen(), cursor_row(), cursor_column(), (cursor_start_ & 0x20) == 0};
}

void HostMachine::present(bool force) {
  if (!terminal_.screen()) {
    // Nothing is drawn, so nothing waits to be: a wait must not cut itself
    // short for a paint that never comes.
    paint_pending_ = false;
    return;
  }
  const int64_t now = monotonic_ms();
  if (!force && now - last_paint_ms_ < paint_interval_ms) {
    // Only a screen that changed is worth a wake-up later.
    paint_pending_ = paint_pending_ || painter_.differs(screen_view());
    return;
  }
  terminal_.take();
  paint_pending_ = false;
  last_paint_ms_ = now;
  const std::string bytes = painter_.paint(screen_view());
  if (bytes.empty()) return;
  pacer_.activity();  // the program changed the screen: it is not idle
  terminal_.write(bytes);
}

}  // namespace pc
