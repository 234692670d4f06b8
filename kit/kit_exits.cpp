// The hang-up and every way out of the program once the kit runs: the caller's
// attributes reset, DESQview told, the local screen put in order, the line
// closed, and the program ended with exit code 0.
#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/supervisor_routines.h"
#include "pc/program_end.h"

namespace hatchtpl {

namespace {

constexpr uint16_t desqview_end_call = 0x2B05;
const std::string attribute_reset = "\x1B[0m";

bool port_open(const KitState& state) {
  return state.comm_method == comm_fossil || state.comm_method == comm_uart;
}

void tell_desqview(Kit& kit) {
  KitState& state = kit.state();
  state.interrupt_in.ax = desqview_end_call;
  state.interrupt_in.cx = 0x4445;  // "DE"
  state.interrupt_in.dx = 0x5351;  // "SQ"
  kit.machine().interrupt(0x21, state.interrupt_in, state.interrupt_out);
}

}  // namespace

void Kit::hang_up() {
  status_message(state_.kit_texts[14]);
  if (!port_open(state_)) return;
  line_.serial_set_dtr(0);
  wait_ticks(machine_, state_.kit_settings[1]);
  line_.serial_set_dtr(1);
}

void Kit::carrier_lost_exit() {
  status_message(state_.kit_texts[15]);
  wait_ticks(machine_, state_.kit_settings[4]);
  exit_to_bbs();
}

// Every emulation above 0 is ANSI or AVATAR and gets the attribute reset; a
// drop file may carry a negative value, which is ASCII like 0.
void Kit::exit_to_bbs() {
  if (state_.emulation > 0) {
    line_.serial_send_text(attribute_reset);
    local_.write_local(attribute_reset);
  }
  if (state_.desqview_present == 1) tell_desqview(*this);
  if (state_.local_mode != 0) {
    if (!supervisor_.keep_local_screen) clear_whole_local_screen(machine_);
  } else {
    status_message(state_.kit_texts[17]);
  }
  if (port_open(state_)) line_.serial_close();
  throw pc::ProgramEnd {0};
}

// In a local call the error lines must still stand when the program has
// ended, so the exit's clear of the local screen is skipped then.
void Kit::fatal_exit(const std::string& message) {
  clear_whole_local_screen(machine_);
  machine_.console_write("\r\n" + state_.kit_texts[9] + message + "\r\n\r\n");
  clear_status_area();
  if (state_.local_mode != 0) supervisor_.keep_local_screen = true;
  exit_to_bbs();
}

}  // namespace hatchtpl
