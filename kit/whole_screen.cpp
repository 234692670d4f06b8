#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

constexpr uint8_t video_interrupt = 0x10;
constexpr uint16_t scroll_up_whole_window = 0x0600;  // AL = 0 blanks the window
constexpr uint16_t set_cursor_position = 0x0200;
constexpr uint16_t blank_attribute_in_bh = 0x0700;
constexpr uint16_t bottom_right_corner = 0x184F;  // row 24, column 79, 0-based

}  // namespace

// Private register records: this runs before the kit's first DESQview call,
// which relies on the shared record's BX still holding 0.
void clear_whole_local_screen(pc::Machine& machine) {
  pc::Registers in;
  pc::Registers out;
  in.ax = scroll_up_whole_window;
  in.bx = blank_attribute_in_bh;
  in.cx = 0;
  in.dx = bottom_right_corner;
  machine.interrupt(video_interrupt, in, out);

  in = pc::Registers {};
  in.ax = set_cursor_position;  // page 0, row 0, column 0
  machine.interrupt(video_interrupt, in, out);
}

}  // namespace hatchtpl
