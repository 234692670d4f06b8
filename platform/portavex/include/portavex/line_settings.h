// The settings a line gets when the door takes it: raw in both directions
// (no echo, no line editing, no CR/LF translation, no signal characters, no
// output processing), reads that never wait, and the flow control asked for.
// Data bits, parity and speed given as 0 keep what the board left.
#pragma once

#include <termios.h>

#include <cstdint>

namespace portavex {

enum Handshake : int16_t {
  handshake_none = 0,
  handshake_xon_xoff = 1,
  handshake_rts_cts = 2,
  handshake_both = 3,
};

struct LineFormat {
  int16_t data_bits = 0;  // 5 to 8; anything else keeps the found size
  int16_t parity = 0;     // 0 keeps the found parity; 1 odd, 2 even, other values none
  int32_t baud = 0;       // 0 keeps the found speed
  int16_t handshake = handshake_none;
};

termios raw_line_settings(const termios& found, const LineFormat& format);

// The standard speed for a rate in bits per second: the highest one not
// above it; B0 for a rate below the slowest.
speed_t speed_for_baud(int32_t baud);

}  // namespace portavex
