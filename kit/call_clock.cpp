// The call clock (how long the caller may stay and when the call started),
// the inactivity limit, and the idle loop every key wait of the kit runs while
// nothing has been typed.
#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

int32_t wrapping_difference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrapping_product(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The inactivity warning comes this many seconds before the hang-up.
constexpr int32_t warning_lead_seconds = 30;
constexpr int16_t hang_up_pause_ticks = 54;

}  // namespace

int32_t time_left_seconds(Kit& kit) {
  KitState& state = kit.state();
  const int32_t elapsed = wrapping_difference(kit.call_clock_now(), state.call_start);
  return wrapping_difference(state.seconds_allowed, elapsed);
}

void Kit::start_call_clock() {
  const int32_t minutes = text_to_long(state_.kit_texts[35]);
  state_.seconds_allowed = wrapping_product(minutes, 60);
  state_.call_start = wrapping_difference(call_clock_now(), 1);
}

// The time already used still counts against the new allowance.
void Kit::set_minutes_allowed(const int16_t& n) {
  state_.seconds_allowed = wrapping_difference(wrapping_product(n, 60), 1);
  update_status(0);
}

int16_t Kit::minutes_left() {
  update_status(0);
  return static_cast<int16_t>(time_left_seconds(*this) / 60 + 1);
}

// A limit of 0 or less would warn and hang up at once in the next key wait,
// so anything below one minute becomes one minute, in the caller's variable too.
void Kit::set_inactivity_minutes(int16_t& n) {
  if (n < 1) n = 1;
  state_.inactivity_limit = static_cast<int16_t>(n * 60);
}

// The idle count is taken on the call clock, which keeps growing across
// midnight, so a wait that spans midnight needs no correction.
void Kit::wait_for_input() {
  state_.inactivity_start = call_clock_now();
  bool warned = false;
  for (;;) {
    if (input_waiting() != 0) return;
    if (state_.kit_settings[20] == 1) release_time_slice(machine_, state_);
    poll_sysop_keys();
    const int32_t now = call_clock_now();
    update_status(0);
    const int32_t idle = wrapping_difference(now, state_.inactivity_start);
    const int32_t limit = state_.inactivity_limit;
    if (idle > limit - warning_lead_seconds && !warned) {
      send_attention();
      write_line(state_.kit_texts[7]);
      warned = true;
    }
    if (idle > limit) {
      write_line(state_.kit_texts[8]);
      wait_ticks(machine_, hang_up_pause_ticks);
      hang_up();
      exit_to_bbs();
    }
  }
}

}  // namespace hatchtpl
