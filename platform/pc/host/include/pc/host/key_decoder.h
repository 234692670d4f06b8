// Turns what a terminal sends for its keys into BIOS keys: printable and
// control characters, the escape sequences of the cursor, editing and
// function keys (xterm, vt220 and Linux console forms), Alt combinations
// (ESC and the character), and UTF-8 text in code page 437. An ESC with
// nothing after it is the Esc key, decided when the caller reports that the
// wait for a following byte is over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine_base.h"

namespace pc {

class KeyDecoder {
 public:
  // How long a terminal may take between the bytes of one key's sequence.
  static constexpr int escape_wait_ms = 50;

  // Decodes `bytes`, appending each complete key to `keys`. A sequence cut
  // between two reads is kept and finished by the next call.
  void feed(std::string_view bytes, std::vector<BiosKey>& keys);
  // No byte followed within the escape wait: what is held is decided now
  // (a lone ESC is the Esc key).
  void time_passed(std::vector<BiosKey>& keys);
  // True while part of a sequence is held, waiting for more bytes.
  bool waiting_for_more() const { return state_ != State::ground; }
  void reset();

 private:
  enum class State { ground, escape, csi, csi_bracket, ss3, utf8 };
  // A control sequence longer than this is no key: it is dropped.
  static constexpr size_t max_sequence = 16;

  void ground_byte(uint8_t b, std::vector<BiosKey>& keys);
  void escape_byte(uint8_t b, std::vector<BiosKey>& keys);
  void csi_byte(uint8_t b, std::vector<BiosKey>& keys);
  void csi_final(uint8_t final_byte, std::vector<BiosKey>& keys);
  void ss3_byte(uint8_t b, std::vector<BiosKey>& keys);
  void utf8_byte(uint8_t b, std::vector<BiosKey>& keys);

  State state_ = State::ground;
  std::string parameters_;  // the parameter bytes of a control sequence
  bool overlong_ = false;   // the sequence outgrew max_sequence: drop it at its end
  uint32_t codepoint_ = 0;
  int continuation_left_ = 0;
};

}  // namespace pc
