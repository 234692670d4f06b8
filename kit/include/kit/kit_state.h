// The door kit's module-level state: its copies of the door's tables, the
// line it settled on, the fixed texts it sends, the call clock and the
// machine-level bookkeeping. Every field starts at its load value, 0 or empty;
// start_kit fills in the rest. The local terminal emulator keeps its own
// cursor, window and colour in its own class beside this record.
//
// The setters at the end are the only way single table entries change after
// the start; they take effect at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/kit_tables.h"
#include "pc/machine.h"
#include "portavex/serial_port.h"

namespace hatchtpl {

// The time-slice release that release_time_slice runs.
enum class ReleaseRoutine : uint8_t { none, windows, desqview, doubledos, pcmos, dos_idle };

struct KitState {
  KitTexts kit_texts;
  KitSettings kit_settings;

  // One register record serves every interrupt the kit issues through it; a
  // call loads only what it needs, so the rest holds what an earlier call left.
  pc::Registers interrupt_in;
  pc::Registers interrupt_out;

  int16_t port_number = 0;
  int16_t local_mode = 0;
  CommMethod comm_method = 0;
  int16_t emulation = 0;
  int16_t page_length = 0;
  int16_t local_avatar = 0;
  int16_t inactivity_limit = 0;  // seconds
  int16_t display_abortable = 0;
  uint16_t screen_segment = 0;  // segments and ports are unsigned words
  int16_t desqview_present = 0;

  // The fixed texts; load_kit_constants gives them their contents.
  std::string attention_text;
  std::string line_end;
  std::string form_feed_text;
  std::string backspace_text;
  std::string erase_text;
  std::string escape_text;
  std::string ansi_reset;
  std::string ansi_bright;
  std::array<std::string, 8> ansi_foreground;  // by PC colour 0 to 7
  std::array<std::string, 8> ansi_background;
  std::string key_up;
  std::string key_down;
  std::string key_right;
  std::string key_left;
  std::string key_home;
  std::string key_end;
  std::string key_delete;

  // The call clock, in clock seconds of 18 ticks.
  int32_t seconds_allowed = 0;
  int32_t call_start = 0;
  int16_t time_warning_given = 0;
  int32_t inactivity_start = 0;
  int16_t in_dos_shell = 0;

  ReleaseRoutine release_routine = ReleaseRoutine::none;
  int16_t adapter_code = 0;  // 0 until detect_adapter has run
  uint16_t write_segment = 0;
  uint16_t retrace_port = 0;  // 0: direct_write does not wait for the retrace
};

// Stores the constant texts the kit sends and compares with: the attention
// bell, line end, form feed, backspace and its destructive form, Esc, the
// ANSI attribute sequences and the local keyboard's extended keys.
void load_kit_constants(KitState& state);

void set_carrier_watching(KitState& state, const int16_t& flag);
// 0 drops DTR, any other value raises it.
void set_dtr_level(portavex::SerialPort& line, const int16_t& flag);
// An index outside the table is ignored (see NumberedTable).
void set_kit_setting(KitState& state, const int16_t& index, const int16_t& value);
void set_kit_text(KitState& state, const int16_t& index, const std::string& text);
void set_exit_keys(KitState& state, const int16_t& flag);
void set_display_abortable(KitState& state, const int16_t& flag);
void set_time_keys(KitState& state, const int16_t& flag);

}  // namespace hatchtpl
