#include "kit/text_routines.h"

#include <algorithm>
#include <string_view>

namespace hatchtpl {
namespace {

// Only the letters A to Z and a to z change case; the rest of code page 437 stays.
char lower_letter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char upper_letter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

constexpr std::string_view word_breaks = "' -.";

}  // namespace

void upper_case_letters(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string proper_case_name(std::string& name) {
  if (name.empty()) return name;
  for (char& c : name) c = lower_letter(c);
  name[0] = upper_letter(name[0]);
  for (size_t p = 0; p + 1 < name.size(); ++p)
    if (word_breaks.find(name[p]) != std::string_view::npos) name[p + 1] = upper_letter(name[p + 1]);
  return name;
}

std::string int_to_text(const int16_t& n) { return std::to_string(static_cast<int>(n)); }

std::string add_trailing_backslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

// A text over 255 characters is cut to its first 255, so the count always fits.
std::string to_counted_text(const std::string& t) {
  const size_t length = std::min<size_t>(t.size(), 255);
  std::string counted(1, static_cast<char>(static_cast<uint8_t>(length)));
  counted.append(t, 0, length);
  return counted;
}

// An empty text has no count character and gives an empty text.
std::string from_counted_text(const std::string& t) {
  if (t.empty()) return std::string();
  const size_t count = static_cast<uint8_t>(t[0]);
  return t.substr(1, count);
}

int16_t first_char_code(const std::string& t) {
  if (t.empty()) return 0;
  return static_cast<int16_t>(static_cast<uint8_t>(t[0]));
}

int16_t kit_ready() { return 1; }

void wait_kit_ready() {
  while (kit_ready() == 0) {
  }
}

}  // namespace hatchtpl
