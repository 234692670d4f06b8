// The sysop's hot keys, read only while Alt is held, and the carrier watch:
// one poll of both, made inside every key wait, the chat and the kit's start.
#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

// read_local_key's values: minus the BIOS scan code of each Alt key.
constexpr int16_t alt_r = -19;
constexpr int16_t alt_x = -45;
constexpr int16_t alt_h = -35;
constexpr int16_t alt_j = -36;
constexpr int16_t alt_minus = -130;
constexpr int16_t alt_equals = -131;
constexpr int16_t alt_c = -46;

constexpr int32_t one_minute = 60;

bool time_keys_allowed(const KitState& state) {
  return state.kit_settings[14] == 1 && state.kit_settings[9] != 0;
}

void move_call_start(KitState& state, int32_t seconds) {
  state.call_start = static_cast<int32_t>(static_cast<uint32_t>(state.call_start) + static_cast<uint32_t>(seconds));
}

// The time-left warning is armed again only when the extra minute lifts the
// time left to the threshold or above, so it comes again when the time next
// falls below it, not straight after the key.
void one_minute_more(Kit& kit) {
  KitState& state = kit.state();
  move_call_start(state, one_minute);
  if (time_left_seconds(kit) >= state.kit_settings[13]) state.time_warning_given = 0;
}

[[noreturn]] void hang_up_and_leave(Kit& kit) {
  kit.hang_up();
  kit.exit_to_bbs();
}

// A key not in the table, or whose condition fails, is dropped.
void act_on_hot_key(Kit& kit, int16_t key) {
  KitState& state = kit.state();
  switch (key) {
    case alt_r:
    case alt_x:
      if (state.kit_settings[12] == 1) kit.exit_to_bbs();
      break;
    case alt_h: hang_up_and_leave(kit);
    case alt_j: run_dos_shell(kit); break;
    case alt_minus:
      if (time_keys_allowed(state)) move_call_start(state, -one_minute);
      break;
    case alt_equals:
      if (time_keys_allowed(state)) one_minute_more(kit);
      break;
    case alt_c:
      if (state.kit_settings[16] == 0) kit.sysop_chat();
      break;
    default: break;
  }
}

}  // namespace

// A lost carrier ends the call only after the hot key of the same poll has
// been served, a whole chat or DOS shell included.
void Kit::poll_sysop_keys() {
  const bool carrier_lost = state_.kit_settings[7] == 1 && line_.serial_carrier_lost() != 0;
  if (alt_released(machine_) == 0 && state_.in_dos_shell == 0) {
    const int16_t key = read_local_key(machine_);
    if (key != 0) ++hot_keys_taken_;
    act_on_hot_key(*this, key);
  }
  if (carrier_lost) carrier_lost_exit();
}

}  // namespace hatchtpl
