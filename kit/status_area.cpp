// The status area at the foot of the local screen (rows page_length + 1 to
// 25): written straight into video memory for the sysop, never through the
// emulator and never to the caller. Its quick refresh is also the check of
// the call's time limit and the one-time warning that time runs short.
#include <algorithm>
#include <string>

#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

constexpr int32_t status_row = 25;
constexpr int32_t last_column = 80;
constexpr int32_t minutes_column = 72;
constexpr int32_t limit_notice_column = 70;

const std::string blank_row(last_column, ' ');

bool status_area_on(Kit& kit) { return kit.state().kit_settings[17] != 0; }

// The minutes shown for a time left: whole minutes started, so 60 seconds
// show 2 and 59 to 0 show 1; a blank stands where a minus sign would. The
// refresh follows every output, while the text changes once a minute: the
// last one made is kept and made again only when its minutes or suffix change.
const std::string& minutes_text(Kit& kit, int32_t time_left) {
  struct Made {
    int32_t minutes = 0;
    std::string suffix;
    std::string text;
    bool valid = false;
  };
  static thread_local Made made;
  const int32_t minutes = time_left / 60 + 1;
  const std::string& suffix = kit.state().kit_texts[37];
  if (!made.valid || made.minutes != minutes || made.suffix != suffix) {
    const std::string digits = std::to_string(minutes);
    made.text = (minutes >= 0 ? " " + digits : digits) + suffix;
    made.minutes = minutes;
    made.suffix = suffix;
    made.valid = true;
  }
  return made.text;
}

void refresh_minutes(Kit& kit, int32_t time_left) {
  KitState& state = kit.state();
  if (!status_area_on(kit)) return;
  const std::string& text = state.kit_settings[9] == 1 ? minutes_text(kit, time_left) : state.kit_texts[25];
  write_status_text(kit, text, status_row, minutes_column);
}

void give_time_warning_once(Kit& kit, int32_t time_left) {
  KitState& state = kit.state();
  const int32_t threshold = state.kit_settings[13];
  if (threshold > time_left && state.time_warning_given == 0 && threshold > 0) {
    kit.send_attention();
    kit.send_and_show(state.line_end + state.kit_texts[29] + state.line_end);
    state.time_warning_given = 1;
  }
}

void quick_refresh(Kit& kit) {
  const int32_t time_left = time_left_seconds(kit);
  refresh_minutes(kit, time_left);  // drawn even when the time is up
  if (time_left <= 0) kit.time_limit_exit();
  give_time_warning_once(kit, time_left);
}

void full_redraw(Kit& kit) {
  KitState& state = kit.state();
  if (!status_area_on(kit)) return;
  kit.clear_status_area();
  write_status_text(kit, state.kit_texts[30], status_row, 2);
  write_status_text(kit, state.local_mode != 0 ? state.kit_texts[36] : state.kit_texts[32], status_row,
                    state.kit_settings[18]);
  if (state.page_length < 24) write_status_text(kit, state.kit_texts[24], int32_t {state.page_length} + 1, 1);
  quick_refresh(kit);
}

}  // namespace

void write_status_text(Kit& kit, const std::string& text, int32_t row, int32_t col) {
  if (row < 1 || row > status_row || col > last_column) return;
  size_t skipped = 0;
  if (col < 1) {
    skipped = static_cast<size_t>(1 - col);
    col = 1;
  }
  if (skipped >= text.size()) return;
  const size_t room = static_cast<size_t>(last_column + 1 - col);
  const auto write = [&](const std::string& shown) {
    direct_write(kit.machine(), kit.state(), shown, static_cast<int16_t>(row), static_cast<int16_t>(col),
                 kit.state().kit_settings[8]);
  };
  // The refresh after every output writes a text that already fits: no copy.
  if (skipped == 0 && text.size() <= room) write(text);
  else write(text.substr(skipped, room));
}

bool status_refresh_reaches(Kit& kit, int32_t last_row) { return status_area_on(kit) && last_row >= status_row; }

void Kit::update_status(const int16_t& mode) {
  if (mode == 0) quick_refresh(*this);
  else if (mode == 1) full_redraw(*this);
}

void Kit::clear_status_area() {
  if (!status_area_on(*this)) return;
  for (int32_t row = std::max(int32_t {state_.page_length} + 1, int32_t {1}); row <= status_row; ++row)
    write_status_text(*this, blank_row, row, 1);
}

// A message too long to centre (over 78 characters) starts at column 1.
void Kit::status_message(const std::string& text) {
  write_status_text(*this, blank_row, status_row, 1);
  const int32_t col = text.size() > 78 ? 1 : (last_column - static_cast<int32_t>(text.size())) / 2;
  write_status_text(*this, text, status_row, col);
}

void Kit::time_limit_exit() {
  write_status_text(*this, state_.kit_texts[18], int32_t {state_.page_length} + 1, limit_notice_column);
  send_attention();
  send_and_show(state_.kit_texts[19]);
  hang_up();
  exit_to_bbs();
}

}  // namespace hatchtpl
