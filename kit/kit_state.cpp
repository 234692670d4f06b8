/*
 * Fills KitState with the byte sequences the output routines send and the local key texts, and
 * offers setters for single values. start_kit copies in every setting and text and sets
 * display_abortable to 1, so a value set before it is lost.
 */
#include "kit/kit_state.h"

namespace hatchtpl {

namespace {

// The local keyboard's extended keys: character 0, then the scan code as a character.
std::string extended_key(char scan) { return std::string(1, '\0') + scan; }

// ANSI numbers its colours red-first, the PC blue-first: index by PC colour.
constexpr std::array<char, 8> ansi_digit_of_pc_colour {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

void load_kit_constants(KitState& state) {
  const std::string esc(1, '\x1B');
  state.attention_text = "\x07";
  state.line_end = "\r\n";
  state.form_feed_text = "\x0C";
  state.backspace_text = "\x08";
  state.erase_text = "\x08 \x08";
  state.escape_text = esc;

  state.ansi_reset = esc + "[0m";
  state.ansi_bright = esc + "[1m";
  // PC colour 1, blue, takes digit 4: ESC[34m as foreground, ESC[44m as background. Foregrounds 8
  // to 15 reuse these entries through fg & 7, with ansi_bright for the intensity.
  for (size_t colour = 0; colour < ansi_digit_of_pc_colour.size(); ++colour) {
    const char digit = ansi_digit_of_pc_colour[colour];
    state.ansi_foreground[colour] = esc + "[3" + digit + "m";
    state.ansi_background[colour] = esc + "[4" + digit + "m";
  }

  // The first character is NUL, so a key text must be handled by length, not as a C string.
  state.key_up = extended_key('H');
  state.key_down = extended_key('P');
  state.key_right = extended_key('M');
  state.key_left = extended_key('K');
  state.key_home = extended_key('G');
  state.key_end = extended_key('O');
  state.key_delete = extended_key('S');
}

void set_carrier_watching(KitState& state, const int16_t& flag) { state.kit_settings.set(7, flag); }

// Nothing is kept in KitState; hang_up on an open port leaves DTR raised whatever was set here.
void set_dtr_level(portavex::SerialPort& line, const int16_t& flag) { line.serial_set_dtr(flag); }

void set_kit_setting(KitState& state, const int16_t& index, const int16_t& value) {
  state.kit_settings.set(index, value);
}

void set_kit_text(KitState& state, const int16_t& index, const std::string& text) {
  state.kit_texts.set(index, text);
}

void set_exit_keys(KitState& state, const int16_t& flag) { state.kit_settings.set(12, flag); }

void set_display_abortable(KitState& state, const int16_t& flag) { state.display_abortable = flag; }

void set_time_keys(KitState& state, const int16_t& flag) { state.kit_settings.set(14, flag); }

}  // namespace hatchtpl
