#include "trelkin/pause.h"

#include <cmath>

namespace trelkin {
namespace {

// The tick counter's day is 1800B0h ticks, 86400 seconds.
constexpr double seconds_per_day = 86400.0;
constexpr double ticks_per_second = static_cast<double>(pc::ticks_per_day) / seconds_per_day;

double time_of_day(pc::Machine& machine) {
  return static_cast<double>(machine.peek32(pc::bios_data_segment, pc::bios_tick_count_offset)) / ticks_per_second;
}

void drop_waiting_keys(pc::Machine& machine) {
  pc::Registers in, out;
  for (;;) {
    in.ax = 0x0100;  // key status: ZF set when none waits
    machine.interrupt(0x16, in, out);
    if (out.zero()) return;
    in.ax = 0x0000;  // read it, and drop it
    machine.interrupt(0x16, in, out);
  }
}

}  // namespace

void pause_seconds(pc::Machine& machine, int16_t& n) {
  const double start = time_of_day(machine);
  const double end = std::round(start) + n;
  // The time of day starts again at 0 at midnight: a reading below the last
  // one means a day has passed, so it counts on from the day's end.
  double day_offset = 0.0;
  double last = start;
  for (;;) {
    drop_waiting_keys(machine);
    const double now = time_of_day(machine);
    if (now < last) day_offset += seconds_per_day;
    last = now;
    if (now + day_offset >= end) return;
  }
}

}  // namespace trelkin
