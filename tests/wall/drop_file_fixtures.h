// Small drop files for the tests: text files built from their lines, and the
// binary record of the PCBOARD kind built field by field.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "wall/drop_files.h"

namespace fixtures {

using Lines = std::vector<std::string>;

// The lines joined, each followed by `end` (CR LF as DOS writes them).
inline std::string text_file(const Lines& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// `count` lines "L1", "L2" ... with the given lines (numbered from 1) put in.
inline Lines numbered_lines(size_t count, const std::vector<std::pair<size_t, std::string>>& set) {
  Lines lines;
  for (size_t i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
  for (const auto& [n, text] : set) lines[n - 1] = text;
  return lines;
}

inline Lines with_line(Lines lines, size_t n, const std::string& text) {
  lines[n - 1] = text;
  return lines;
}

inline Lines without_last(Lines lines) {
  lines.pop_back();
  return lines;
}

inline Lines with_extra(Lines lines, size_t extra) {
  for (size_t i = 0; i < extra; ++i) lines.push_back("EXTRA " + std::to_string(i));
  return lines;
}

// A PCBOARD record: 127 bytes of filler with the fields the door reads.
struct PcboardRecord {
  char graphics = 'Y';
  std::string speed = "9600 ";                    // 5 bytes
  std::string name = "ERIN PCB" + std::string(17, ' ');  // 25 bytes
  uint8_t minutes_low = 44, minutes_high = 1;
  char port = '1';

  std::string bytes(size_t size = 127) const {
    std::string record(size < 127 ? 127 : size, '#');
    record[11] = graphics;
    record.replace(18, 5, speed.substr(0, 5));
    record.replace(84, 25, name.substr(0, 25));
    record[109] = static_cast<char>(minutes_low);
    record[110] = static_cast<char>(minutes_high);
    record[125] = port;
    record.resize(size);
    return record;
  }
};

}  // namespace fixtures

namespace wallscrl {

// How a failing comparison shows a CallerInfo.
inline void PrintTo(const CallerInfo& info, std::ostream* out) {
  *out << "{user '" << info.user_name << "' city '" << info.city << "' speed '" << info.speed_text
       << "' port '" << info.port_text << "' graphics '" << info.graphics_text << "' minutes '"
       << info.minutes_text << "' bbs '" << info.bbs_name << "'}";
}

}  // namespace wallscrl
