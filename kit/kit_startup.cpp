// The kit's start: its own copies of the door's tables, where the local screen
// is, the local terminal emulator, the port and emulation read from the texts,
// the caller's line (through a FOSSIL driver when one answers, else the UART,
// or none for port 0), the call clock and the first status area. Also the
// call clock's reading and the door's network test.
#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

constexpr uint8_t dos_interrupt = 0x21;
constexpr uint8_t fossil_interrupt = 0x14;
constexpr uint16_t desqview_signature_cx = 0x4445;  // "DE"
constexpr uint16_t desqview_signature_dx = 0x5351;  // "SQ"
constexpr uint16_t desqview_present_call = 0x2B01;
constexpr uint16_t desqview_buffer_call = 0x2B02;
constexpr uint16_t fossil_answer = 0x1954;
constexpr uint16_t fossil_init = 0x0400;  // AH = 04h, AL = 0
constexpr uint16_t network_station_call = 0xDC00;

// The tick counter restarts at 0 at midnight: a day of it is this many clock seconds.
constexpr int32_t clock_seconds_per_day = 87391;
constexpr int16_t ticks_per_clock_second = 18;

void call_dos(Kit& kit) {
  kit.machine().interrupt(dos_interrupt, kit.state().interrupt_in, kit.state().interrupt_out);
}

void load_desqview_call(KitState& state, uint16_t ax) {
  state.interrupt_in.ax = ax;
  state.interrupt_in.cx = desqview_signature_cx;
  state.interrupt_in.dx = desqview_signature_dx;
}

// DESQview's answer in BX: version 2.00 or later (0200h and up), or 2 as
// some releases give it.
bool desqview_runs(Kit& kit) {
  KitState& state = kit.state();
  load_desqview_call(state, desqview_present_call);
  state.interrupt_in.bx = 0;  // nothing before this call has loaded BX
  call_dos(kit);
  const auto version = static_cast<int16_t>(state.interrupt_out.bx);
  return version >= 0x0200 || version == 2;
}

// The adapters that run the monochrome display controller.
bool monochrome_adapter(int16_t code) { return code == 1 || code == 2 || code == 4 || code == 6; }

void find_local_screen(Kit& kit) {
  KitState& state = kit.state();
  uint16_t segment = 0;
  if (desqview_runs(kit)) {
    load_desqview_call(state, desqview_buffer_call);
    call_dos(kit);
    segment = state.interrupt_out.dx;
    state.desqview_present = 1;
  } else {
    segment = monochrome_adapter(detect_adapter(kit.machine(), state)) ? pc::mono_text_segment
                                                                        : pc::colour_text_segment;
  }
  state.screen_segment = segment;
  set_video_segment(state, segment);
}

void prepare_local_terminal(Kit& kit) {
  KitState& state = kit.state();
  LocalTerminal& local = kit.local();
  local.screen_segment = state.screen_segment;
  local.page_length = state.page_length;
  local.local_avatar = state.kit_settings[19];
  local.reset_local_screen();
}

bool fossil_answers(Kit& kit) {
  KitState& state = kit.state();
  state.interrupt_in.ax = fossil_init;  // all of AX, not AH alone over what the DESQview call left
  state.interrupt_in.dx = static_cast<uint16_t>(state.port_number - 1);  // the driver counts from 0
  kit.machine().interrupt(fossil_interrupt, state.interrupt_in, state.interrupt_out);
  return state.interrupt_out.ax == fossil_answer;
}

// Data bits, parity and baud 0 keep the line as the board left it; the
// open's result is not examined.
void open_line(Kit& kit, int16_t& method, const int16_t& handshake, uint16_t& irq) {
  KitState& state = kit.state();
  portavex::SerialPort& line = kit.line();
  state.local_mode = static_cast<int16_t>(state.port_number == 0 ? 1 : 0);
  if (state.port_number == 0) method = comm_local;

  if (method == comm_fossil) {
    const bool driver = fossil_answers(kit);
    clear_whole_local_screen(kit.machine());
    if (!driver) method = comm_uart;
  }

  if (method == comm_uart) {
    line.serial_open(state.port_number, irq, 0, 0, 0, handshake, 0);
    line.serial_set_carrier_watch(1);
  } else if (method == comm_fossil) {
    line.serial_open(state.port_number, irq, 0, 0, 0, handshake, 1);
    clear_whole_local_screen(kit.machine());
    line.serial_set_carrier_watch(1);
    state.kit_texts.set(32, state.kit_texts[32] + " (Fossil)");
  } else {
    uint16_t no_irq = 0;
    line.serial_open(0, no_irq, 0, 0, 0, 0, 0);
  }
  state.comm_method = method;
}

}  // namespace

// The raw clock (ticks / 18) restarts at midnight; a reading below the last
// one means the tick counter wrapped, and each such day adds 87391 seconds.
// So the call clock keeps growing for the length of the call, the time limit
// holds past midnight, and call_start (on the same scale) can still be moved
// by the sysop's time keys, elapsed time turning negative as it should when
// more minutes are given than have passed.
int32_t Kit::call_clock_now() {
  const int32_t raw = tick_count(machine_) / ticks_per_clock_second;
  if (supervisor_.last_clock_seconds >= 0 && raw < supervisor_.last_clock_seconds) ++supervisor_.clock_days;
  supervisor_.last_clock_seconds = raw;
  const auto days_seconds =
      static_cast<uint32_t>(supervisor_.clock_days) * static_cast<uint32_t>(clock_seconds_per_day);
  return static_cast<int32_t>(static_cast<uint32_t>(raw) + days_seconds);
}

void Kit::start_kit(const KitTexts& texts, const KitSettings& settings, int16_t& method,
                    const int16_t& handshake, uint16_t& irq) {
  clear_whole_local_screen(machine_);
  for (int16_t i = 1; i <= KitTexts::size; ++i) state_.kit_texts.set(i, texts[i]);
  for (int16_t i = 1; i <= KitSettings::size; ++i) state_.kit_settings.set(i, settings[i]);
  state_.page_length = state_.kit_settings[6];
  load_kit_constants(state_);  // the ANSI texts, the line texts and the key texts at once
  detect_multitasker(machine_, state_);  // selects the time-slice release
  find_local_screen(*this);
  prepare_local_terminal(*this);
  state_.inactivity_limit = state_.kit_settings[3];
  state_.display_abortable = 1;
  state_.port_number = static_cast<int16_t>(text_to_long(state_.kit_texts[33]));
  state_.emulation = static_cast<int16_t>(text_to_long(state_.kit_texts[34]));
  state_.local_avatar = state_.kit_settings[19];
  open_line(*this, method, handshake, irq);
  start_call_clock();
  update_status(1);
  poll_sysop_keys();
  clear_display();
}

// No answer of the station-number call counts as a network, so the door
// gives up its time slices in every key wait.
int16_t Kit::detect_network() {
  state_.interrupt_in.ax = network_station_call;
  call_dos(*this);
  return 0;
}

}  // namespace hatchtpl
