#include "literature/glyph_text.h"

#include "literature/run_time_error.h"

namespace literature {
namespace {

constexpr int band_height = 16;

// What a failed open reports, by DOS error.
std::string open_failure(uint16_t error) {
  switch (error) {
    case pc::dos_error::file_not_found: return "File not found";
    case pc::dos_error::path_not_found: return "Path not found";
    case pc::dos_error::too_many_open_files: return "Too many files";
    case pc::dos_error::access_denied: return "Permission denied";
    default: return "Device I/O error";
  }
}

int16_t wrap16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

GlyphFile::~GlyphFile() {
  for (const auto& [number, handle] : handles_) machine_.close_file(handle);
}

void GlyphFile::open_glyph_file(std::string& name, int16_t& file_number) {
  if (file_number < 1 || file_number > 255) stop_with_error(machine_, screen_, "Bad file number");
  if (handles_.count(file_number)) stop_with_error(machine_, screen_, "File already open");
  int16_t handle = -1;
  if (const uint16_t error = machine_.open_file(name, pc::OpenMode::read, handle))
    stop_with_error(machine_, screen_, open_failure(error));
  handles_[file_number] = handle;
}

int16_t GlyphFile::read_record(int16_t file_number, int16_t record) {
  if (record <= 0) stop_with_error(machine_, screen_, "Bad record number");
  auto it = handles_.find(file_number);
  if (it == handles_.end()) stop_with_error(machine_, screen_, "Bad file number");
  uint32_t position = 0;
  uint8_t bytes[2] = {0, 0};
  uint16_t done = 0;
  if (machine_.seek_file(it->second, (static_cast<int32_t>(record) - 1) * 2, 0, position) != 0 ||
      machine_.read_file(it->second, bytes, 2, done) != 0)
    stop_with_error(machine_, screen_, "Device I/O error");
  if (done < 2) bytes[1] = 0;
  if (done < 1) bytes[0] = 0;
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// A band is plotted pixel by pixel, so one partly off the screen keeps the
// bit order of its visible part and loses the rest.
void GlyphFile::draw_band(int column_x, int top_y, int16_t pattern, uint8_t colour) {
  const auto bits = static_cast<uint16_t>(pattern);
  for (int row = 0; row < band_height; ++row)
    if (bits & (0x8000u >> row)) screen_.plot(column_x, top_y + row, colour);
}

void GlyphFile::draw_glyph_text(std::string& text, int16_t& x, int16_t& y, int16_t& colour, int16_t& file_number) {
  const int16_t bands = read_record(file_number, 1);
  const int16_t blank_advance = read_record(file_number, 2);
  const int16_t gap = read_record(file_number, 3);
  // With no bands a column walk would never move on: such a file draws nothing.
  if (bands < 1) return;
  const auto pen_colour = static_cast<uint8_t>(colour & 0x0F);
  int64_t pen = 0;  // wide enough for any text's length times any advance
  for (unsigned char c : text) {
    const int k = c - 29;
    if (k <= 3) {
      pen += blank_advance;
      continue;
    }
    const int16_t first = read_record(file_number, static_cast<int16_t>(k));
    const int16_t next = read_record(file_number, static_cast<int16_t>(k + 1));
    // Columns run while their first record lies inside the data; a last,
    // partial column still reads all its bands, past the data if need be.
    // Record numbers wrap at 16 bits (the data's end too, so a next record of
    // -32768 ends the data at 32767), and a walk past 32767 meets a record
    // numbered 0 or below and stops the program.
    const int16_t last = wrap16(next - 1);
    for (int16_t column = first; column <= last; column = wrap16(column + bands)) {
      for (int band = 0; band < bands; ++band) {
        const int16_t pattern = read_record(file_number, wrap16(column + band));
        if (x + pen >= 0 && x + pen < vga::width) draw_band(static_cast<int>(x + pen), y + band_height * band, pattern, pen_colour);
      }
      ++pen;
    }
    pen += gap;
  }
}

}  // namespace literature
