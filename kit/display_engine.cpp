// run_display: a text in pieces of 12 characters, a file in pieces of 12
// bytes, or a file by lines with a More prompt at every page, watching the
// keys for stop, pause and the hot keys of a list while it shows.
#include <cstdint>
#include <limits>
#include <string>

#include "kit/display_file.h"
#include "kit/text_routines.h"
#include "kit/kit.h"
#include "kit/machine_routines.h"
#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

constexpr size_t text_piece_chars = 12;
constexpr int32_t ticks_per_clock_second = 18;
// Clock seconds in one day of the tick counter: added when a wait spans midnight.
constexpr int32_t clock_seconds_per_day = 87391;

constexpr int16_t pause_key_text = 12;
constexpr int16_t stop_key_text = 13;
constexpr int16_t stop_and_pause_header = 10;
constexpr int16_t pause_only_header = 11;
constexpr int16_t more_prompt_text = 20;
constexpr int16_t more_yes_key = 21;
constexpr int16_t more_no_key = 22;
constexpr int16_t after_more_text = 23;
constexpr int16_t longest_pause_setting = 2;
constexpr int16_t carrier_watch_setting = 7;
// A run's most bytes: a whole number of pieces, sent and shown together.
constexpr size_t run_bytes = text_piece_chars * 85;

// What one display keeps while it runs; a nested display (the More prompt)
// has its own.
struct Display {
  Display(Kit& k, int16_t m, std::string& list) : kit(k), mode(m), keys(list) {}

  Kit& kit;
  int16_t mode;       // 1 to 9; a line display turns into 6 or 7 once its header is out
  std::string& keys;  // the caller's list, upper-cased
  int16_t stop = 0;
  int16_t permission = 0;
  std::string last_key;
};

int32_t clock_seconds(Kit& kit) { return tick_count(kit.machine()) / ticks_per_clock_second; }

// 0 and below behave as 2, above 9 as 5; 1 to 9 stand for themselves.
int16_t effective_mode(int16_t mode) {
  if (mode <= 0) return 2;
  if (mode > 9) return 5;
  return mode;
}

bool pauses(int16_t mode) { return mode == 3 || mode == 6 || mode == 7; }
bool stops(int16_t mode) { return mode == 3 || mode == 6; }

// Waits for the first key or the longest pause, whichever comes first, and
// drops that key. Nothing else runs meanwhile but what input_waiting serves.
void pause(Display& d) {
  const int32_t start = clock_seconds(d.kit);
  d.kit.purge_input();
  const int32_t longest = d.kit.state().kit_settings[longest_pause_setting];
  for (;;) {
    int32_t elapsed = clock_seconds(d.kit) - start;
    const int16_t waiting = d.kit.input_waiting();
    if (elapsed < 0) elapsed += clock_seconds_per_day;
    if (waiting != 0 || elapsed >= longest) break;
  }
  d.kit.purge_input();
}

// The key is read without waiting: input_waiting serves one hot key before
// it looks and read_key_now the ones queued behind it, so the input reported
// may have been sysop keys only. Then nothing is read and the check ends,
// where a waiting read would hold the display until the inactivity limit.
void key_check(Display& d) {
  const int16_t waiting = d.kit.input_waiting();
  if (waiting == 0 || d.permission == 0) return;
  const std::string key = d.kit.read_key_now();
  if (key.empty()) return;
  d.last_key = key;
  upper_case_letters(d.last_key);
  const KitTexts& texts = d.kit.state().kit_texts;
  if (d.last_key == texts[pause_key_text] && pauses(d.mode)) {
    pause(d);
    return;
  }
  if (d.last_key == texts[stop_key_text] && stops(d.mode)) {
    d.stop = 1;
    d.kit.purge_output();
  }
  if (d.mode == 6 || d.mode == 7) return;  // any other key is read and dropped
  const size_t at = d.keys.find(d.last_key);
  if (at != std::string::npos) {
    d.stop = 1;
    d.keys = d.keys.substr(at, 1);
    d.kit.purge_output();
  }
}

// Only a listed key ends it; the call supervisor may end the program meanwhile.
void end_wait(Display& d) {
  d.permission = 1;
  do {
    d.kit.wait_for_input();
    key_check(d);
  } while (d.stop != 1);
}

void show_text(Display& d, const std::string& source) {
  for (size_t i = 0; i < source.size(); i += text_piece_chars) {
    d.kit.write_text(source.substr(i, text_piece_chars));
    key_check(d);
    if (d.stop == 1) {
      d.keys = d.last_key;
      return;
    }
  }
  if (d.mode == 1 && d.stop == 0 && !d.keys.empty()) end_wait(d);
}

bool keys_may_act(Kit& kit) { return kit.state().display_abortable == 1 && kit.input_waiting() != 0; }

// Every piece is shown and followed by the status refresh and, while the
// display may be stopped, the key check: write_text and the check, here
// apart. After a supervision that found nothing and served no hot key, and
// whose answers still stood once it was over, the pieces already read go in
// runs: a supervision owed after a piece of the run would find nothing new
// as long as those answers stand, and they cannot change and change back, so
// one look after the run tells for every piece in it. Where they no longer
// stand, the supervision owed after the run's last piece is made.
void show_pieces(Display& d, const std::string& path) {
  Kit& kit = d.kit;
  DisplayFile file(kit, path, DisplayFile::Reading::pieces);
  bool nothing_new = false;  // the last supervision found nothing, and its answers stood at the last look
  while (d.stop == 0 && !file.at_end()) {
    const bool run = nothing_new && file.buffered() >= DisplayFile::piece_bytes && kit.runs_may_go();
    kit.send_and_show(run ? file.read_buffered_pieces(run_bytes) : file.read_piece());
    if (run && kit.answers_stand()) continue;
    const uint32_t hot_keys_before = kit.hot_keys_taken();
    kit.update_status(0);
    const bool input = keys_may_act(kit);
    if (input) key_check(d);
    nothing_new = !input && kit.hot_keys_taken() == hot_keys_before && kit.answers_stand();
  }
  file.close();
  if (d.stop == 0 && d.mode == 4) end_wait(d);
}

// The More prompt, a nested display waiting for the yes key, the no key or
// Enter. Returns true when the caller answered the no key.
bool more_prompt_says_stop(Kit& kit) {
  const KitTexts& texts = kit.state().kit_texts;
  const std::string prompt = texts[more_prompt_text];
  const std::string no_key = texts[more_no_key];
  std::string keys = texts[more_yes_key] + no_key + "\r";
  std::string answer;
  kit.prompt_key_from_list(prompt, keys, answer, 0);
  if (answer != "\r") kit.write_text(answer);
  // Takes the cursor back over the prompt and the answer, so the next line
  // overwrites them on the caller's screen.
  kit.write_text(kit.state().kit_texts[after_more_text]);
  return answer == no_key;
}

// Counts the rows of the page: 2 after the header and the empty row below
// it, 1 again for the line held over a More prompt.
void show_lines(Display& d, const std::string& path) {
  int16_t rows_used = 2;
  DisplayFile file(d.kit, path, DisplayFile::Reading::lines);
  while (d.stop == 0 && !file.at_end()) {
    const std::string line = file.read_line();
    // A page length of 2 or less is never reached; the count stops short of
    // overflowing rather than wrapping round to it.
    if (rows_used < std::numeric_limits<int16_t>::max()) rows_used = static_cast<int16_t>(rows_used + 1);
    if (rows_used == d.kit.state().page_length) {
      rows_used = 1;
      if (more_prompt_says_stop(d.kit)) {
        file.close();
        return;  // the held line is not shown
      }
    }
    d.kit.write_line(line);
    if (keys_may_act(d.kit)) key_check(d);
  }
  file.close();
}

void show_file(Display& d, int16_t& mode, const std::string& path) {
  Kit& kit = d.kit;
  if (kit.files().file_found(path) == 0) {
    kit.file_missing_notice();
    return;
  }
  const KitTexts& texts = kit.state().kit_texts;
  if (d.mode == 6 || d.mode == 8) kit.write_line(texts[stop_and_pause_header]);
  if (d.mode == 7 || d.mode == 9) kit.write_line(texts[pause_only_header]);
  if (d.mode == 8 || d.mode == 9) {
    // From here on the display is a mode 6 or 7 one, for the caller too.
    mode = d.mode == 8 ? int16_t{6} : int16_t{7};
    d.mode = mode;
    show_lines(d, path);
    return;
  }
  show_pieces(d, path);
}

}  // namespace

bool Kit::runs_may_go() { return !status_refresh_reaches(*this, local_.window_bottom); }

bool Kit::answers_stand() {
  const bool polls = state_.display_abortable == 1;
  if (!machine_.answers_unchanged(polls)) return false;
  return !polls || line_.serial_answers_unchanged(state_.kit_settings[carrier_watch_setting] == 1);
}

void Kit::run_display(const std::string& source, int16_t& mode, std::string& keys) {
  upper_case_letters(keys);
  update_status(0);
  Display d(*this, effective_mode(mode), keys);
  d.permission = state().display_abortable;
  if (d.mode <= 3) show_text(d, source);
  else show_file(d, mode, source);
}

}  // namespace hatchtpl
