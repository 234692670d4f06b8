// Bookkeeping of the call's supervision that the kit keeps beside KitState:
// what the call clock needs to stay right across midnight, and how the
// program is to end.
#pragma once

#include <cstdint>

namespace hatchtpl {

struct SupervisorState {
  // The last raw clock-seconds reading and the whole days the tick counter
  // has wrapped since the call started, so that elapsed time keeps growing
  // across midnight.
  int32_t last_clock_seconds = -1;
  int32_t clock_days = 0;
  // Set by fatal_exit in a local call: the error lines stay on the screen.
  bool keep_local_screen = false;
};

}  // namespace hatchtpl
