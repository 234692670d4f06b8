// Masked input: a fixed-format entry (a date, a telephone number) typed into
// a mask whose literal characters are shown and stepped over. The cursor
// moves with the caller's cursor sequences, so the caller's terminal and the
// local screen show the entry the same way.
#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/kit.h"

namespace hatchtpl {

namespace {

constexpr char mask_digit = '9';
constexpr char mask_any = 'x';
constexpr char blank = ' ';
constexpr char key_enter = 13;
constexpr char key_backspace = 8;

// A position is a 16-bit number and the one just past the end must fit too,
// so a longer mask is taken up to this length.
constexpr size_t longest_mask = 32766;

// An "x" position takes the blank and every character with a glyph of its
// own: 32 to 126 and 128 to 255 of code page 437. Control characters and 127
// are refused, since a terminal acts on them rather than showing them. A blank
// typed there is stored, but an input position holding a blank counts as
// unfilled, so Enter is refused until something else stands there.
bool any_character_fits(char c) {
  const auto code = static_cast<uint8_t>(c);
  return code >= 32 && code != 127;
}

bool fits(char mask_char, const std::string& key) {
  if (key.size() != 1) return false;
  if (mask_char == mask_digit) return key[0] >= '0' && key[0] <= '9';
  if (mask_char == mask_any) return any_character_fits(key[0]);
  return false;
}

// One entry: the mask, the result being built and the current position.
class MaskEntry {
 public:
  MaskEntry(Kit& kit, const std::string& mask, std::string& result)
      : kit_(kit), mask_(mask), result_(result), length_(static_cast<int16_t>(mask.size())) {}

  void show() {
    result_.clear();
    for (int16_t i = 1; i <= length_; ++i) {
      const char shown = input_at(i) ? blank : at(mask_, i);
      result_ += shown;
      kit_.write_text(std::string(1, shown));
    }
    kit_.cursor_left(length_);
    pos_ = 1;
  }

  // The literals that follow are written over themselves, so the cursor
  // passes them: it stops on an input position or just past the end.
  void skip_literals() {
    while (!input_at(pos_)) {
      kit_.write_text(std::string(1, at(mask_, pos_)));
      ++pos_;
    }
  }

  // True when the key accepts the entry.
  bool act_on(const std::string& key) {
    const KitState& s = kit_.state();
    if (key == std::string(1, key_backspace))
      back_space();
    else if (key == s.key_right)
      step_right();
    else if (key == s.key_left)
      step_left();
    else if (key == std::string(1, key_enter))
      return all_filled();
    else if (key == s.key_home)
      go_home();
    else if (key == s.key_end)
      go_end();
    else
      type(key);
    return false;
  }

 private:
  static char& at(std::string& text, int16_t position) { return text[static_cast<size_t>(position - 1)]; }
  static char at(const std::string& text, int16_t position) { return text[static_cast<size_t>(position - 1)]; }

  bool input_at(int16_t position) const { return is_mask_position(mask_, position) != 0; }

  // Steps left over literals and clears the nearest input position on the left.
  void back_space() {
    while (pos_ > 1) {
      --pos_;
      if (input_at(pos_)) {
        kit_.send_backspaces(1);
        at(result_, pos_) = blank;
        return;
      }
      kit_.cursor_left(1);
    }
  }

  void step_right() {
    if (pos_ >= length_) return;
    ++pos_;
    kit_.cursor_right(1);
  }

  void step_left() {
    do {
      --pos_;
      if (pos_ < 1)
        pos_ = 1;
      else
        kit_.cursor_left(1);
    } while (pos_ > 1 && !input_at(pos_));
  }

  bool all_filled() const {
    for (int16_t i = 1; i <= length_; ++i)
      if (input_at(i) && at(result_, i) == blank) return false;
    return true;
  }

  void go_home() {
    if (pos_ > 1) kit_.cursor_left(static_cast<int16_t>(pos_ - 1));
    pos_ = 1;
  }

  void go_end() {
    if (length_ - pos_ <= 0) return;
    kit_.cursor_right(static_cast<int16_t>(length_ - pos_));
    pos_ = length_;
  }

  void type(const std::string& key) {
    if (pos_ > length_ || !fits(at(mask_, pos_), key)) return;
    kit_.write_text(key);
    at(result_, pos_) = key[0];
    ++pos_;
  }

  Kit& kit_;
  const std::string& mask_;
  std::string& result_;
  int16_t length_;
  int16_t pos_ = 1;
};

}  // namespace

int16_t is_mask_position(const std::string& mask, const int16_t& pos) {
  if (pos < 1) return 0;
  const auto index = static_cast<size_t>(pos - 1);
  if (index >= mask.size()) return 1;
  return mask[index] == mask_digit || mask[index] == mask_any ? 1 : 0;
}

void Kit::masked_input(const std::string& mask, std::string& result) {
  const std::string shape = mask.substr(0, std::min(mask.size(), longest_mask));
  MaskEntry entry(*this, shape, result);
  entry.show();
  for (;;) {
    entry.skip_literals();
    std::string key;
    do {
      wait_for_input();
      key = read_key_translated();
    } while (key.empty());
    if (entry.act_on(key)) return;
  }
}

}  // namespace hatchtpl
