#include "pc/host/key_decoder.h"

#include <optional>

#include "pc/bios_keys.h"
#include "pc/host/cp437.h"

namespace pc {
namespace {

constexpr uint8_t esc = 0x1B;

BiosKey escape_key() { return BiosKey{esc, scan::escape, false}; }

// The cursor and editing keys by the final letter of ESC [ x or ESC O x.
std::optional<uint8_t> letter_key_scan(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return scan::up;
    case 'B': return scan::down;
    case 'C': return scan::right;
    case 'D': return scan::left;
    case 'H': return scan::home;
    case 'F': return scan::end;
    case 'P': return static_cast<uint8_t>(scan::f1);
    case 'Q': return static_cast<uint8_t>(scan::f1 + 1);
    case 'R': return static_cast<uint8_t>(scan::f1 + 2);
    case 'S': return static_cast<uint8_t>(scan::f1 + 3);
    default: return std::nullopt;
  }
}

// The keys of the vt220 form ESC [ n ~.
std::optional<uint8_t> tilde_key_scan(int n) {
  switch (n) {
    case 1: case 7: return scan::home;
    case 2: return scan::insert;
    case 3: return scan::del;
    case 4: case 8: return scan::end;
    case 5: return scan::page_up;
    case 6: return scan::page_down;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(scan::f1 + (n - 11));
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(scan::f1 + 5 + (n - 17));
    default: return std::nullopt;
  }
}

// The first number of a parameter string ("1;5" gives 1), 0 when there is none.
int first_parameter(const std::string& parameters) {
  int n = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    if (n < 1000) n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void KeyDecoder::reset() {
  state_ = State::ground;
  parameters_.clear();
  overlong_ = false;
  continuation_left_ = 0;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<BiosKey>& keys) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    switch (state_) {
      case State::ground: ground_byte(b, keys); break;
      case State::escape: escape_byte(b, keys); break;
      case State::csi: csi_byte(b, keys); break;
      case State::csi_bracket:  // Linux console F1 to F5: ESC [ [ A to E
        state_ = State::ground;
        if (b >= 'A' && b <= 'E') keys.push_back(extended_key(static_cast<uint8_t>(scan::f1 + (b - 'A'))));
        break;
      case State::ss3: ss3_byte(b, keys); break;
      case State::utf8: utf8_byte(b, keys); break;
    }
  }
}

void KeyDecoder::time_passed(std::vector<BiosKey>& keys) {
  switch (state_) {
    case State::escape: keys.push_back(escape_key()); break;
    case State::csi:  // ESC [ and nothing more: Esc, then a typed "["
      if (parameters_.empty() && !overlong_) {
        keys.push_back(escape_key());
        keys.push_back(typed_key('['));
      }
      break;
    case State::ss3: keys.push_back(*alt_key('O')); break;  // ESC O alone is Alt-O
    default: break;  // an unfinished sequence or character is dropped
  }
  reset();
}

void KeyDecoder::ground_byte(uint8_t b, std::vector<BiosKey>& keys) {
  if (b == esc) {
    state_ = State::escape;
  } else if (b == '\n') {
    keys.push_back(typed_key('\r'));  // a terminal that sends LF for Enter
  } else if (b < 0x80) {
    keys.push_back(typed_key(b));
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::utf8;
    continuation_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    codepoint_ = b & (b >= 0xF0 ? 0x07u : b >= 0xE0 ? 0x0Fu : 0x1Fu);
  }
  // Any other byte of 80h and above begins no UTF-8 character: dropped.
}

void KeyDecoder::escape_byte(uint8_t b, std::vector<BiosKey>& keys) {
  state_ = State::ground;
  if (b == '[') {
    state_ = State::csi;
    parameters_.clear();
    overlong_ = false;
  } else if (b == 'O') {
    state_ = State::ss3;
  } else if (auto alt = alt_key(b)) {
    keys.push_back(*alt);
  } else {
    // ESC and a character without an Alt code: both keys as typed.
    keys.push_back(escape_key());
    ground_byte(b, keys);
  }
}

void KeyDecoder::csi_byte(uint8_t b, std::vector<BiosKey>& keys) {
  if (b == '[' && parameters_.empty()) {
    state_ = State::csi_bracket;
  } else if (b >= 0x20 && b <= 0x3F) {  // parameter and intermediate bytes
    if (parameters_.size() < max_sequence) parameters_ += static_cast<char>(b);
    else overlong_ = true;
  } else if (b >= 0x40 && b <= 0x7E) {
    state_ = State::ground;
    if (!overlong_) csi_final(b, keys);
    parameters_.clear();
    overlong_ = false;
  } else {
    // A control byte inside the sequence breaks it off; the byte counts anew.
    reset();
    ground_byte(b, keys);
  }
}

void KeyDecoder::csi_final(uint8_t final_byte, std::vector<BiosKey>& keys) {
  // Modifier parameters (ESC [ 1 ; 5 A) are read past: the plain key is given.
  if (final_byte == '~') {
    if (auto s = tilde_key_scan(first_parameter(parameters_))) keys.push_back(extended_key(*s));
  } else if (final_byte == 'Z') {
    keys.push_back(extended_key(scan::tab));  // Shift-Tab
  } else if (auto s = letter_key_scan(final_byte)) {
    keys.push_back(extended_key(*s));
  }
}

void KeyDecoder::ss3_byte(uint8_t b, std::vector<BiosKey>& keys) {
  if (b >= '0' && b <= '9') return;  // a modifier digit (ESC O 5 A); the key follows
  state_ = State::ground;
  if (b == 'M') keys.push_back(typed_key('\r'));  // the keypad's Enter
  else if (auto s = letter_key_scan(b)) keys.push_back(extended_key(*s));
}

void KeyDecoder::utf8_byte(uint8_t b, std::vector<BiosKey>& keys) {
  if ((b & 0xC0) != 0x80) {  // not a continuation: the character is broken off
    reset();
    ground_byte(b, keys);
    return;
  }
  codepoint_ = (codepoint_ << 6) | (b & 0x3Fu);
  if (--continuation_left_ > 0) return;
  state_ = State::ground;
  if (auto code = cp437_from_unicode(codepoint_)) keys.push_back(BiosKey{*code, 0, false});
}

}  // namespace pc
