// Caller output and colour: every byte the kit sends goes to the caller and,
// through the local terminal emulator, to the local screen, in the byte forms
// of the caller's emulation (ASCII, ANSI or AVATAR). The colour and the cursor
// the caller now has are read back from the emulator, which has seen every
// byte the caller has.
#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "kit/text_routines.h"

namespace hatchtpl {

namespace {

enum class Form : uint8_t { ascii, ansi, avatar };

// Every value below 1 takes the ASCII forms, every value above 1 AVATAR's.
Form form_of(int16_t emulation) {
  if (emulation > 1) return Form::avatar;
  if (emulation == 1) return Form::ansi;
  return Form::ascii;
}

const std::string esc = "\x1b";
const std::string ansi_clear = esc + "[0m" + esc + "[2J";
const std::string ansi_attribute_reset = esc + "[0m";

constexpr char avatar_lead = 22;
constexpr char avatar_set_attribute = 1;
constexpr char avatar_goto = 8;

// AVATAR carries a row, column or attribute in one byte.
char low_byte(int32_t n) { return static_cast<char>(static_cast<uint8_t>(n & 0xFF)); }

std::string avatar_command(char command, int32_t a) { return {avatar_lead, command, low_byte(a)}; }

std::string avatar_position(int32_t row, int32_t col) {
  return {avatar_lead, avatar_goto, low_byte(row), low_byte(col)};
}

std::string csi(int32_t n, char final) { return esc + "[" + int_to_text(static_cast<int16_t>(n)) + final; }

std::string repeated(int32_t count, char c) { return std::string(static_cast<size_t>(std::max(count, 0)), c); }

// The six characters of a box: top-left, horizontal, top-right, bottom-right,
// bottom-left, vertical.
struct BoxCharacters {
  char top_left, horizontal, top_right, bottom_right, bottom_left, vertical;
};

BoxCharacters box_characters(int16_t style) {
  auto c = [](int v) { return static_cast<char>(v); };
  switch (style) {
    case 2: return {c(0xD5), c(0xCD), c(0xB8), c(0xBE), c(0xD4), c(0xB3)};
    case 3: return {c(0xD6), c(0xC4), c(0xB7), c(0xBD), c(0xD3), c(0xBA)};
    case 4: return {c(0xC9), c(0xCD), c(0xBB), c(0xBC), c(0xC8), c(0xBA)};
    default: return {c(0xDA), c(0xC4), c(0xBF), c(0xD9), c(0xC0), c(0xB3)};
  }
}

constexpr char shadow_block = static_cast<char>(0xDB);
constexpr int16_t shadow_fg = 8;
constexpr int16_t shadow_bg = 0;

int16_t narrow(int32_t n) { return static_cast<int16_t>(n); }

}  // namespace

// ------------------------------------------------------------ sending

void Kit::write_text(const std::string& text) {
  line_.serial_send_text(text);
  local_.write_local(text);
  update_status(0);
}

void Kit::write_line(const std::string& text) { write_text(text + state_.line_end); }

// Used inside the status update, which must not start itself again, and by
// a file display, which makes the status update itself.
void Kit::send_and_show(const std::string& text) {
  line_.serial_send_text(text);
  local_.write_local(text);
}

void Kit::send_to_caller(const std::string& text) { line_.serial_send_text(text); }

void Kit::send_attention() { send_to_caller(state_.attention_text); }

void Kit::set_attention_text(const int16_t& flag) { state_.attention_text = flag == 0 ? "" : "\a"; }

void Kit::send_backspaces(const int16_t& n) {
  for (int32_t i = 1; i <= n; ++i) write_text(state_.erase_text);
}

void Kit::send_new_lines(const int16_t& n) {
  for (int32_t i = 1; i <= n; ++i) write_text(state_.line_end);
}

// ------------------------------------------------------------ screen and colour

void Kit::clear_display() {
  write_text(form_of(state_.emulation) == Form::ansi ? ansi_clear : state_.form_feed_text);
  update_status(0);
  update_status(1);
}

void Kit::set_text_colour(const int16_t& fg, const int16_t& bg) {
  switch (form_of(state_.emulation)) {
    case Form::avatar: {
      const int16_t a = narrow(bg * 16 + fg);
      if (a != local_.current_attribute) write_text(avatar_command(avatar_set_attribute, a));
      break;
    }
    case Form::ansi: {
      const int16_t cf = narrow(local_.current_attribute % 16);
      if (cf != fg) {
        if (fg > 7 && cf <= 7)
          write_text(state_.ansi_bright);
        else if (cf > 7 && fg <= 7)
          write_text(state_.ansi_reset);
        write_text(state_.ansi_foreground[static_cast<size_t>(fg & 7)]);
      }
      // Read again: a reset sent above left the emulator on background 0.
      const int16_t cb = narrow(local_.current_attribute / 16);
      if (cb != bg) write_text(state_.ansi_background[static_cast<size_t>(bg & 7)]);
      break;
    }
    case Form::ascii: break;
  }
}

void Kit::reset_colour() {
  if (form_of(state_.emulation) != Form::ascii) write_text(ansi_attribute_reset);
}

void Kit::move_cursor(const int16_t& row, const int16_t& col) {
  switch (form_of(state_.emulation)) {
    case Form::avatar: write_text(avatar_position(row, col)); break;
    case Form::ansi:
      write_text(esc + "[" + int_to_text(row) + ";" + int_to_text(col) + "H");
      break;
    case Form::ascii: {
      // A plain terminal cannot go up or left: line ends, then blanks.
      send_new_lines(narrow(row - local_.cursor_row));
      const int32_t blanks = col - local_.cursor_col + 1;
      if (blanks > 0) write_text(repeated(blanks, ' '));
      break;
    }
  }
}

// A text of 79 characters or more leaves no room to centre in: then no
// positioning goes out that a terminal could misread (a negative ANSI count,
// an AVATAR column 0 or a negative blank count). ANSI sends no cursor-forward,
// AVATAR goes to column 1 at the least, ASCII sends its carriage return and no
// blanks. Shorter texts get their prefix as it is, an ANSI count of 0 included.
std::string Kit::centred_text(const std::string& text) {
  const int32_t c = (80 - static_cast<int32_t>(text.size())) / 2;
  switch (form_of(state_.emulation)) {
    case Form::avatar: return avatar_position(local_.cursor_row, std::max(c, int32_t {1})) + text;
    case Form::ansi: return (c - 1 < 0 ? std::string() : csi(c - 1, 'C')) + text;
    case Form::ascii: break;
  }
  return "\r" + repeated(c, ' ') + text;
}

void Kit::cursor_left(const int16_t& n) { write_text(csi(n, 'D')); }

void Kit::cursor_right(const int16_t& n) { write_text(csi(n, 'C')); }

// ------------------------------------------------------------ boxes

void Kit::draw_box(const int16_t& left, const int16_t& top, const int16_t& right, const int16_t& bottom,
                   const int16_t& style, const int16_t& shadow) {
  if (form_of(state_.emulation) == Form::ascii) return;
  move_cursor(top, left);
  const int16_t fg0 = narrow(local_.current_attribute % 16);
  const int16_t bg0 = narrow(local_.current_attribute / 16);
  const BoxCharacters b = box_characters(style);
  const int32_t inner_width = right - left - 1;

  write_line(b.top_left + repeated(inner_width, b.horizontal) + b.top_right);
  // Each inner row starts in column 1, after the previous line end.
  const std::string indent = left > 1 ? csi(left - 1, 'C') : std::string();
  const std::string inner_row = indent + b.vertical + repeated(inner_width, ' ') + b.vertical;
  for (int32_t i = 1; i <= bottom - top - 1; ++i) write_line(inner_row);
  move_cursor(bottom, left);
  write_line(b.bottom_left + repeated(inner_width, b.horizontal) + b.bottom_right);

  if (shadow != 0) {
    set_text_colour(shadow_fg, shadow_bg);
    for (int32_t r = top + 1; r <= bottom; ++r) {
      move_cursor(narrow(r), narrow(right + 1));
      write_text(repeated(2, shadow_block));
    }
    move_cursor(narrow(bottom + 1), narrow(left + 2));
    write_line(repeated(right - left + 1, shadow_block));
    write_text(ansi_attribute_reset);
  }
  set_text_colour(fg0, bg0);
}

// ------------------------------------------------------------ emulation

int16_t Kit::current_emulation() { return state_.emulation; }

void Kit::set_emulation(const int16_t& n) { state_.emulation = n; }

}  // namespace hatchtpl
