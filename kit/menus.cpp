// The two ready-made menus: a vertical list centred in a box with markers at
// the selection and first-letter hot keys, and a horizontal bar at the cursor
// with the selection in brackets; and the splitting of a delimited text into
// items. Both menus draw through the ordinary output routines, so the caller
// and the local screen see the same, and make the same calls in every
// emulation.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "kit/kit.h"
#include "kit/text_routines.h"

namespace hatchtpl {

namespace {

constexpr char key_enter = 13;
const std::string enter_key(1, key_enter);
const std::string cursor_back = "\x1b[D";

int16_t narrow(int32_t n) { return static_cast<int16_t>(n); }

std::string blanks(int32_t n) { return std::string(static_cast<size_t>(std::max(n, int32_t {0})), ' '); }

int32_t length_of(const std::string& text) { return static_cast<int32_t>(text.size()); }

int16_t room_of(size_t size) {
  return narrow(static_cast<int32_t>(std::min(size, static_cast<size_t>(std::numeric_limits<int16_t>::max()))));
}

// Below the first item is the last one, past the last the first.
int16_t wrapped(int32_t selection, int16_t n) {
  if (selection < 1) return n;
  if (selection > n) return 1;
  return narrow(selection);
}

// ------------------------------------------------------------ the box menu

class BoxMenu {
 public:
  BoxMenu(Kit& kit, std::span<const std::string> items, int16_t n, int16_t fg, int16_t hot, int16_t bg,
          int16_t top)
      : kit_(kit), items_(items), n_(n), fg_(fg), hot_(hot), bg_(bg), top_(top) {
    for (int16_t i = 1; i <= n_; ++i) w_ = std::max(w_, length_of(item(i)));
    left_ = (80 - w_) / 2;
    right_ = left_ + w_;
  }

  void draw(const std::string& title, int16_t style, int16_t shadow) {
    kit_.set_text_colour(fg_, bg_);
    kit_.draw_box(narrow(left_ - 3), top_, narrow(right_ + 4), narrow(top_ + n_ + 3), style, shadow);
    kit_.move_cursor(top_, narrow(left_ - 1));
    kit_.write_text(title);
    blank_row(top_ + 1);
    for (int16_t i = 1; i <= n_; ++i) item_row(i);
    blank_row(top_ + n_ + 2);
    draw_markers();
  }

  // True when the key ends the menu.
  bool act_on(const std::string& key) {
    std::string upper = key;
    upper_case_letters(upper);
    const KitState& s = kit_.state();
    if (upper == s.key_up || upper == "8")
      selection_ = wrapped(selection_ - 1, n_);
    else if (upper == s.key_down || upper == "2")
      selection_ = wrapped(selection_ + 1, n_);
    else if (upper == s.key_home || upper == "7")
      selection_ = 1;
    else if (upper == s.key_end || upper == "1")
      selection_ = n_;
    draw_markers();
    // A hot letter picks its item at once; the markers stay where they are.
    for (int16_t i = 1; i <= n_; ++i)
      if (!item(i).empty() && key == item(i).substr(0, 1)) {
        selection_ = i;
        return true;
      }
    return key == enter_key;
  }

  int16_t selection() const { return selection_; }

 private:
  const std::string& item(int16_t i) const { return items_[static_cast<size_t>(i - 1)]; }

  void blank_row(int32_t row) {
    kit_.move_cursor(narrow(row), narrow(left_ - 2));
    kit_.write_text(blanks(w_ + 6));
  }

  // Every row is w + 6 columns wide: three blanks, the item, blanks to the
  // right border.
  void item_row(int16_t i) {
    const std::string& text = item(i);
    kit_.move_cursor(narrow(top_ + i + 1), narrow(left_ - 2));
    kit_.write_text(blanks(3));
    kit_.set_text_colour(hot_, bg_);
    kit_.write_text(text.substr(0, 1));
    kit_.set_text_colour(fg_, bg_);
    kit_.write_text(text.substr(std::min(text.size(), size_t {1})) + blanks(w_ - length_of(text) + 3));
  }

  // The cursor is left on the "<", whatever the emulation.
  void draw_markers() {
    if (selection_ == drawn_) return;
    marker(top_ + drawn_ + 1, left_ - 1, " ");
    marker(top_ + drawn_ + 1, right_ + 2, " ");
    marker(top_ + selection_ + 1, left_ - 1, ">");
    marker(top_ + selection_ + 1, right_ + 2, "<" + cursor_back);
    drawn_ = selection_;
  }

  void marker(int32_t row, int32_t col, const std::string& text) {
    kit_.move_cursor(narrow(row), narrow(col));
    kit_.write_text(text);
  }

  Kit& kit_;
  std::span<const std::string> items_;
  int16_t n_, fg_, hot_, bg_, top_;
  int32_t w_ = 0, left_ = 0, right_ = 0;
  int16_t selection_ = 1;
  int16_t drawn_ = 0;
};

// ------------------------------------------------------------ the bar menu

constexpr size_t bar_room = 10;

struct BarColour {
  int16_t fg, bg;
};
constexpr BarColour field_colour {7, 1};
constexpr BarColour gap_colour {7, 0};
constexpr BarColour bracket_colour {14, 1};
constexpr BarColour highlight_colour {15, 1};

class BarMenu {
 public:
  BarMenu(Kit& kit, const std::array<std::string, bar_room>& items, int16_t n)
      : kit_(kit), items_(items), n_(n) {}

  // Each field is two blanks, the item, two blanks, then one blank outside.
  void draw(int16_t start) {
    int32_t column = start;
    for (int16_t i = 1; i <= n_; ++i) {
      field_start_[slot(i)] = narrow(column);
      colour(field_colour);
      kit_.write_text("  " + item(i) + "  ");
      colour(gap_colour);
      kit_.write_text(" ");
      column += length_of(item(i)) + 5;
    }
    colour(highlight_colour);
  }

  void select(int16_t initial) { selection_ = std::clamp(initial, int16_t {1}, n_); }

  // The item that loses the highlight gets its plain look again.
  void draw_highlight() {
    if (selection_ == drawn_) return;
    if (drawn_ != 0) {
      colour(field_colour);
      move_to(highlight_column_);
      kit_.write_text(" " + item(drawn_) + " ");
    }
    highlight_column_ = narrow(field_start_[slot(selection_)] + 1);
    move_to(highlight_column_);
    colour(bracket_colour);
    kit_.write_text("[");
    colour(highlight_colour);
    kit_.write_text(item(selection_));
    colour(bracket_colour);
    kit_.write_text("]");
    drawn_ = selection_;
  }

  // True when the key ends the menu.
  bool act_on(const std::string& key) {
    const KitState& s = kit_.state();
    if (key == s.key_right || key == "6" || key == " " || key == s.key_down)
      selection_ = wrapped(selection_ + 1, n_);
    else if (key == s.key_left || key == "4" || key == s.key_up)
      selection_ = wrapped(selection_ - 1, n_);
    else if (key == s.key_home || key == "7")
      selection_ = 1;
    else if (key == s.key_end || key == "1")
      selection_ = n_;
    return key == enter_key;
  }

  int16_t selection() const { return selection_; }

 private:
  static size_t slot(int16_t i) { return static_cast<size_t>(i - 1); }
  const std::string& item(int16_t i) const { return items_[slot(i)]; }
  void colour(BarColour c) { kit_.set_text_colour(c.fg, c.bg); }
  // The bar stays on the row the cursor is on.
  void move_to(int16_t column) { kit_.move_cursor(kit_.local().cursor_row, column); }

  Kit& kit_;
  const std::array<std::string, bar_room>& items_;
  int16_t n_;
  std::array<int16_t, bar_room> field_start_ {};
  int16_t highlight_column_ = 0;
  int16_t selection_ = 1;
  int16_t drawn_ = 0;
};

std::string next_translated_key(Kit& kit) {
  for (;;) {
    kit.wait_for_input();
    std::string key = kit.read_key_translated();
    if (!key.empty()) return key;
  }
}

}  // namespace

// ------------------------------------------------------------ splitting

void split_items(const std::string& text, std::span<std::string> items, int16_t& count,
                 const std::string& delimiter) {
  const int16_t room = room_of(items.size());
  count = 0;
  auto store = [&](std::string item) {
    if (count >= room) return false;
    items[static_cast<size_t>(count)] = std::move(item);
    ++count;
    return true;
  };
  size_t start = 0;
  if (!delimiter.empty()) {
    for (size_t p = text.find(delimiter, start); p != std::string::npos; p = text.find(delimiter, start)) {
      if (!store(text.substr(start, p - start))) return;
      start = p + delimiter.size();
    }
  }
  if (!text.empty()) store(text.substr(std::min(start, text.size())));
}

// ------------------------------------------------------------ the menus

void Kit::box_menu(const std::string& title, std::span<const std::string> items, const int16_t& count,
                   int16_t& selected, const int16_t& fg, const int16_t& hot_colour, const int16_t& bg,
                   const int16_t& top_row, const int16_t& box_style, const int16_t& shadow) {
  const auto fg0 = narrow(local_.current_attribute % 16);
  const auto bg0 = narrow(local_.current_attribute / 16);
  const int16_t n = std::min(count, room_of(items.size()));
  if (n < 1) {
    selected = 0;
    return;
  }
  BoxMenu menu(*this, items, n, fg, hot_colour, bg, top_row);
  menu.draw(title, box_style, shadow);
  for (;;) {
    wait_for_input();
    if (menu.act_on(read_key_translated())) break;
  }
  selected = menu.selection();
  set_text_colour(fg0, bg0);
}

void Kit::bar_menu(const std::string& item_text, const int16_t& initial, int16_t& selected) {
  const int16_t start = local_.cursor_col;
  std::array<std::string, bar_room> items;
  int16_t n = 0;
  split_items(item_text, items, n, ";");
  if (n < 1) {
    selected = 0;
    return;
  }
  BarMenu bar(*this, items, n);
  bar.draw(start);
  bar.select(initial);
  for (;;) {
    bar.draw_highlight();
    if (bar.act_on(next_translated_key(*this))) break;
  }
  selected = bar.selection();
}

}  // namespace hatchtpl
