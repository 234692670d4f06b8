// The door library's timed pause: about n whole seconds on the time of day,
// the local keys typed meanwhile read and dropped.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace trelkin {

// The time at the call is rounded to the nearest second; the pause ends when
// the time of day has gone n seconds past that, counting across midnight.
void pause_seconds(pc::Machine& machine, int16_t& n);

}  // namespace trelkin
