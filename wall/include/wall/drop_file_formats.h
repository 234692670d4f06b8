// The seven drop-file formats: how many lines (or bytes) each needs and how
// its lines fill CallerInfo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wall/drop_files.h"

namespace wallscrl {

// A text kind: the lines it reads (those it drops included) and how they fill
// CallerInfo once all are read.
struct TextDropFormat {
  DropFileKind kind;
  size_t line_count;
  void (*fill)(const std::vector<std::string>& lines, CallerInfo& info);
};

// The format of a text kind, or nullptr for any other kind.
const TextDropFormat* text_drop_format(DropFileKind kind);

// The binary record of the PCBOARD kind.
constexpr size_t pcboard_record_size = 127;
void fill_from_pcboard_record(const std::string& record, CallerInfo& info);

// A line's value as a decimal number, leading blanks skipped (0 when the line
// does not begin with one), rounded to the nearest whole number, halves away
// from zero. Values beyond [low, high] saturate to the nearer bound.
int64_t rounded_decimal(const std::string& line, int64_t low, int64_t high);

}  // namespace wallscrl
