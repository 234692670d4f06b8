// Small text functions of the door kit: a caller's name in proper case, an
// integer as decimal text, a directory path with its trailing backslash, the
// length-prefixed form of a text and back, the code of a text's first
// character, and the readiness hook. None needs the kit to be started.
// Texts are byte strings in code page 437; integers are signed 16-bit.
#pragma once

#include <cstdint>
#include <string>

namespace hatchtpl {

// Lower-cases the letters of `name`, then upper-cases its first character and
// every character after an apostrophe, blank, hyphen or full stop. Changes
// `name` itself and returns a copy of it.
std::string proper_case_name(std::string& name);

// Upper-cases the letters a to z of `text` in place (and no other
// character), as the kit compares keys and key lists.
void upper_case_letters(std::string& text);

// The decimal digits of n, with "-" before them when n is negative.
std::string int_to_text(const int16_t& n);

// Appends a backslash to `path` unless it already ends in one; returns the path.
std::string add_trailing_backslash(std::string& path);

// The length of t as one character, then t.
std::string to_counted_text(const std::string& t);

// The characters after the first, as many as the first character's code says.
std::string from_counted_text(const std::string& t);

// The code 0 to 255 of the first character of t; 0 for an empty text.
int16_t first_char_code(const std::string& t);

// The readiness hook: always 1.
int16_t kit_ready();

// Returns once kit_ready has answered a value other than 0.
void wait_kit_ready();

}  // namespace hatchtpl
