// The small line editor: the user types a few lines of text, each from a
// fixed column, with word wrap at the last blank; the last line ends the
// editing as soon as it is full. Keys come from wait_key, so the caller's
// cursor sequences arrive as their plain characters.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "kit/kit.h"

namespace hatchtpl {

namespace {

constexpr char key_enter = 13;
constexpr char key_backspace = 8;
constexpr char key_escape = 27;
constexpr char blank = ' ';

int32_t length_of(const std::string& text) { return static_cast<int32_t>(text.size()); }

size_t count_of(int32_t n) { return static_cast<size_t>(std::max(n, int32_t {0})); }

// Where a line of width + 1 characters breaks: for each start from 1 to
// width - 1 the first blank at or after it, the last one so found; 0 when
// none is. That is the first blank from width - 1 on, else the last blank
// before it.
int32_t break_candidate(const std::string& line, int32_t width) {
  if (width < 2) return 0;
  const size_t from_end = line.find(blank, static_cast<size_t>(width - 2));
  if (from_end != std::string::npos) return static_cast<int32_t>(from_end) + 1;
  const size_t last = line.rfind(blank);
  return last == std::string::npos ? 0 : static_cast<int32_t>(last) + 1;
}

class Editor {
 public:
  Editor(Kit& kit, std::span<std::string> lines, int16_t max_lines, int16_t left_col, int16_t width)
      : kit_(kit), lines_(lines), max_lines_(max_lines), left_col_(left_col), width_(width) {}

  bool done() const { return finished_ >= max_lines_; }

  void enter() {
    finish_line(current_);
    current_.clear();
    next_row();
  }

  void back_space() {
    if (current_.empty()) return;
    current_.pop_back();
    kit_.write_text(kit_.state().backspace_text);
  }

  // Esc ends the editing with what stands on the current line.
  void escape() { finish_line(current_); }

  // True when the character filled the last line and so ended the editing.
  bool type(char c) {
    current_ += c;
    if (length_of(current_) > width_ && finished_ < max_lines_ - 1)
      wrap(c);
    else
      kit_.write_text(std::string(1, c));
    if (length_of(current_) >= width_ && finished_ == max_lines_ - 1) {
      finish_line(current_);
      return true;
    }
    return false;
  }

 private:
  void finish_line(const std::string& text) {
    ++finished_;
    lines_[static_cast<size_t>(finished_ - 1)] = text;
  }

  void next_row() { kit_.move_cursor(static_cast<int16_t>(kit_.local().cursor_row + 1), left_col_); }

  // The first width characters are on the screen and c is not yet shown.
  void wrap(char c) {
    const int32_t b = break_candidate(current_, width_);
    if (b != 0 && b < width_) {
      finish_line(current_.substr(0, static_cast<size_t>(b)));
      kit_.send_backspaces(static_cast<int16_t>(width_ - b));  // the unfinished word
      next_row();
      current_.erase(0, static_cast<size_t>(b));
    } else {
      finish_line(current_.substr(0, count_of(width_)));
      next_row();
      current_ = std::string(1, c);
    }
    kit_.write_text(current_);
  }

  Kit& kit_;
  std::span<std::string> lines_;
  int16_t max_lines_;
  int16_t left_col_;
  int16_t width_;
  int16_t finished_ = 0;
  std::string current_;
};

// Never more lines than the caller's array holds.
int16_t lines_that_fit(std::span<std::string> lines, int16_t max_lines) {
  const size_t room = std::min(lines.size(), static_cast<size_t>(std::numeric_limits<int16_t>::max()));
  return static_cast<int16_t>(std::min(static_cast<int32_t>(max_lines), static_cast<int32_t>(room)));
}

}  // namespace

void Kit::edit_text(std::span<std::string> lines, const int16_t& max_lines, const int16_t& left_col,
                    const int16_t& width, const int16_t& esc_ignored) {
  for (std::string& line : lines) line.clear();
  Editor editor(*this, lines, lines_that_fit(lines, max_lines), left_col, width);
  move_cursor(local_.cursor_row, left_col);

  while (!editor.done()) {
    std::string k = wait_key();
    while (k.size() == 2) k = wait_key();  // a local key without a character
    const char c = k[0];
    if (c == key_enter) {
      editor.enter();
    } else if (c == key_backspace) {
      editor.back_space();
    } else if (c == key_escape) {
      if (esc_ignored == 0) {
        editor.escape();
        return;
      }
    } else if (editor.type(c)) {
      return;
    }
  }
}

}  // namespace hatchtpl
