// The display engine's entry points for the usual cases, the missing-file
// notice every file display gives, the raw sender of a text file to the
// caller only, and the directory the program was started from.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "kit/display_file.h"
#include "kit/kit.h"
#include "kit/machine_routines.h"

namespace hatchtpl {

namespace {

constexpr int16_t missing_file_text = 16;
constexpr int16_t missing_file_wait_setting = 5;
constexpr int16_t backslash = 92;

}  // namespace

void Kit::display_file(const std::string& path, const int16_t& flag) {
  int16_t mode = flag == 1 ? 7 : 6;
  std::string keys;
  run_display(path, mode, keys);
}

void Kit::display_file_paged(const std::string& path, const int16_t& flag) {
  int16_t mode = flag == 0 ? 8 : 9;
  std::string keys;
  run_display(path, mode, keys);
}

void Kit::display_art_file(const std::string& base, const std::string& keys, std::string& answer,
                           const int16_t& flag) {
  // Only a caller whose emulation is above 0 gets the ANSI form: a negative
  // graphics value is an ASCII caller, as every output routine treats it.
  std::string name;
  if (state().emulation > 0 && files().file_found(base + ".ANS") == 1) name = base + ".ANS";
  else if (files().file_found(base + ".ASC") == 1) name = base + ".ASC";
  else {
    file_missing_notice();
    return;
  }
  // A flag of 2 or more shows the file as flag 1 does, without the end wait:
  // the file is to be shown, and mode 5 is the form that only shows it.
  int16_t mode = flag <= 0 ? 4 : 5;
  std::string copy = keys;
  run_display(name, mode, copy);
  answer = copy;
}

void Kit::prompt_key_from_list(const std::string& prompt, std::string& keys, std::string& answer,
                               const int16_t& flag) {
  int16_t mode = 0;  // shown as mode 2
  if (flag == 0) mode = 1;
  else if (flag == 1) mode = 2;
  else if (flag == 2) mode = 3;
  run_display(prompt, mode, keys);
  answer = keys;
}

void Kit::file_missing_notice() {
  write_line(state().kit_texts[missing_file_text]);
  wait_ticks(machine(), state().kit_settings[missing_file_wait_setting]);
}

void Kit::send_file_raw(const std::string& path) {
  if (files().file_found(path) == 0) {
    file_missing_notice();
    return;
  }
  DisplayFile file(*this, path, DisplayFile::Reading::lines);
  while (!file.at_end()) send_to_caller(file.read_line() + state().line_end);
  file.close();
}

// The machine hands over the program's full path itself (there is no program
// prefix with an environment block to walk); the directory is that path up to
// and including its last backslash.
std::string Kit::program_directory() {
  const std::string path = machine().program_path();
  // A DOS path is far shorter than a 16-bit count; a longer text is searched
  // only as far as one reaches.
  const auto length = static_cast<int16_t>(
      std::min<size_t>(path.size(), static_cast<size_t>(std::numeric_limits<int16_t>::max())));
  for (int16_t i = length; i >= 1; --i)
    if (char_code_at(path, i) == backslash) return path.substr(0, static_cast<size_t>(i));
  return "";
}

}  // namespace hatchtpl
