/*
 * Maps the contents of BBS drop files onto CallerInfo. For the line-based kinds a table pairs the
 * kind with the number of lines it needs and a fill function; the caller looks up the row, reads
 * that many lines and only then runs the fill, which indexes them without a check. The PCBoard
 * record is cut at fixed byte positions instead. Numbers held as text pass through
 * rounded_decimal, which limits them to a range before they are narrowed.
 */
#include "wall/drop_file_formats.h"

#include <algorithm>
#include <array>
#include <limits>

#include "kit/text_routines.h"

namespace wallscrl {
namespace {

// Line n of the file, counted from 1 as the formats number them.
const std::string& line_at(const std::vector<std::string>& lines, size_t n) { return lines[n - 1]; }

std::string last_character(const std::string& line) { return line.empty() ? std::string() : line.substr(line.size() - 1); }

// Off gives an empty text, not "0", so emulation_tag adds no tag for it instead of "(ASCII)".
std::string one_if(bool on) { return on ? "1" : ""; }

void fill_dorinfo(const std::vector<std::string>& lines, CallerInfo& info) {
  info.bbs_name = line_at(lines, 1);
  info.port_text = last_character(line_at(lines, 4));
  info.speed_text = line_at(lines, 5);
  info.user_name = line_at(lines, 7) + " " + line_at(lines, 8);
  info.graphics_text = line_at(lines, 10);
  info.minutes_text = line_at(lines, 12);
}

void fill_door_sys(const std::vector<std::string>& lines, CallerInfo& info) {
  const std::string& port = line_at(lines, 1);
  // The digit is the fourth character, as in "COM1:". A shorter line leaves the port empty, and
  // the size check keeps substr within the line.
  info.port_text = port.size() >= 4 ? port.substr(3, 1) : std::string();
  info.speed_text = line_at(lines, 2) + " Baud";
  info.user_name = line_at(lines, 10);
  info.minutes_text = line_at(lines, 19);
  const std::string& mode = line_at(lines, 20);
  info.graphics_text = one_if(mode == "GR" || mode == "RIP");
}

void fill_info_bbs(const std::vector<std::string>& lines, CallerInfo& info) {
  info.user_name = line_at(lines, 1);
  info.speed_text = line_at(lines, 2);
  info.port_text = line_at(lines, 3);
  // Must follow the line above: a "TRUE" here overrides the port just read with "0", the port
  // local_caller_info also uses.
  if (line_at(lines, 5) == "TRUE") info.port_text = "0";
  info.minutes_text = line_at(lines, 7);
  info.graphics_text = one_if(line_at(lines, 8) == "TRUE");
}

// The speed code's decimal text picks the speed; any other code stays as its text.
std::string speed_from_code(const std::string& line) {
  // The range is applied before the cast, so "99999" becomes 32767 instead of wrapping; "3.7"
  // rounds to 4.
  const auto code = static_cast<int16_t>(
      rounded_decimal(line, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  const std::string text = hatchtpl::int_to_text(code);
  if (text == "1") return "300 Baud";
  if (text == "2") return "1200 Baud";
  if (text == "3") return "9600 Baud";
  if (text == "4") return "2400 Baud";
  return text;
}

void fill_callinf(const std::vector<std::string>& lines, CallerInfo& info) {
  info.user_name = line_at(lines, 1);
  info.speed_text = speed_from_code(line_at(lines, 2));
  info.minutes_text = line_at(lines, 5);
  info.graphics_text = line_at(lines, 6) == "MONO" ? "" : "1";
  info.port_text = last_character(line_at(lines, 29));
  if (line_at(lines, 28) == "LOCAL") info.port_text = "0";
}

void fill_sf_dat(const std::vector<std::string>& lines, CallerInfo& info) {
  info.user_name = line_at(lines, 2);
  info.speed_text = line_at(lines, 5) + " Baud";
  info.port_text = line_at(lines, 6);
  info.minutes_text = line_at(lines, 7);
  info.graphics_text = one_if(line_at(lines, 10) == "TRUE");
}

// Seconds left as whole minutes (towards zero), a blank before a result of 0 or more.
std::string minutes_from_seconds(const std::string& line) {
  const auto seconds = static_cast<int32_t>(
      rounded_decimal(line, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  // Integer division drops the remainder: 3599 seconds give " 59", -59 give " 0" and -90 give
  // "-1".
  const int32_t minutes = seconds / 60;
  return (minutes >= 0 ? " " : "") + std::to_string(minutes);
}

void fill_chain_txt(const std::vector<std::string>& lines, CallerInfo& info) {
  info.user_name = line_at(lines, 3);
  info.graphics_text = line_at(lines, 14);
  info.minutes_text = minutes_from_seconds(line_at(lines, 16));
  info.speed_text = line_at(lines, 20);
  info.port_text = line_at(lines, 21);
}

// Each count must be at least the highest line its fill reads (12, 20, 8, 29, 10 and 21 in this
// order), because a file with fewer lines is turned away before the fill runs.
const std::array<TextDropFormat, 6> text_formats = {{
    {drop_dorinfo, 12, fill_dorinfo},
    {drop_door_sys, 20, fill_door_sys},
    {drop_info_bbs, 9, fill_info_bbs},
    {drop_callinf, 29, fill_callinf},
    {drop_sf_dat, 11, fill_sf_dat},
    {drop_chain_txt, 32, fill_chain_txt},
}};

// Bytes first to last (counted from 1) with trailing blanks and bytes 0 removed:
// boards pad these fields with either.
std::string padded_field(const std::string& record, size_t first, size_t last) {
  // Both ends are included: bytes 19 to 23 become substr(18, 5).
  std::string field = record.substr(first - 1, last - first + 1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) field.pop_back();
  return field;
}

}  // namespace

// A kind without a row, such as drop_pcboard, gives nullptr. The pointer leads into a constant
// table and stays valid for the whole run.
const TextDropFormat* text_drop_format(DropFileKind kind) {
  for (const auto& format : text_formats)
    if (format.kind == kind) return &format;
  return nullptr;
}

void fill_from_pcboard_record(const std::string& record, CallerInfo& info) {
  auto byte_at = [&](size_t n) { return static_cast<uint8_t>(record[n - 1]); };
  info.graphics_text = one_if(byte_at(12) == 'Y');
  info.speed_text = padded_field(record, 19, 23);
  info.user_name = padded_field(record, 85, 109);
  // Low byte first, then read as signed: 44 and 1 give 44 + 256 = 300, while 255 and 255 give -1.
  const auto minutes = static_cast<int16_t>(static_cast<uint16_t>(byte_at(110) | (byte_at(111) << 8)));
  info.minutes_text = hatchtpl::int_to_text(minutes);
  // This offset counts from 0, so it is byte 126 in the numbering used above; the record must be
  // at least that long.
  info.port_text = record.substr(125, 1);
}

// Reads the number at the start of the line and ignores what follows it: "12abc" gives 12, "abc"
// gives 0 and "-2.5" gives -3, as halves round away from zero. The result is then held within low
// and high.
int64_t rounded_decimal(const std::string& line, int64_t low, int64_t high) {
  // Far beyond any 32-bit value, so saturating the digits here changes no result.
  constexpr int64_t magnitude_cap = int64_t{1} << 40;
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return std::clamp<int64_t>(0, low, high);
  bool negative = false;
  if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
  auto is_digit = [&](size_t at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
  int64_t magnitude = 0;
  // Capping at every step keeps the product far inside 64 bits, however many digits the line has.
  for (; is_digit(i); ++i) magnitude = std::min(magnitude * 10 + (line[i] - '0'), magnitude_cap);
  // Only the first digit after the point decides the rounding of the magnitude.
  if (i < line.size() && line[i] == '.' && is_digit(i + 1) && line[i + 1] >= '5') ++magnitude;
  return std::clamp<int64_t>(negative ? -magnitude : magnitude, low, high);
}

}  // namespace wallscrl
