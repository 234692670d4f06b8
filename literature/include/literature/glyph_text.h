// Text in a typeface of the program's own, kept in a glyph file: a file of
// 2-byte records, numbered from 1, each a signed 16-bit integer stored low
// byte first.
//
//   record 1                height H of a glyph in 16-pixel bands
//   record 2                advance of a character of code 32 or less (drawn as nothing)
//   record 3                gap after every drawn glyph
//   record code - 29        first record of the column data of a code 33 to 255
//   record code - 28        the next code's first record: the end of this one's data
//   column data             H band records a column, top band first; bit 15 the
//                           band's top pixel, a set bit drawn, a clear bit left alone
//
// Every record is read from the file when it is needed; nothing is cached.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pc/machine.h"
#include "vga/adapter.h"

namespace literature {

class GlyphFile {
 public:
  GlyphFile(pc::Machine& machine, vga::Adapter& screen) : machine_(machine), screen_(screen) {}
  ~GlyphFile();
  GlyphFile(const GlyphFile&) = delete;
  GlyphFile& operator=(const GlyphFile&) = delete;

  // Opens the file for reading record by record under the caller's file
  // number; it stays open until this object goes. A file that cannot be
  // opened (a missing one is not created) or a number already in use stops
  // the program with the run-time error.
  void open_glyph_file(std::string& name, int16_t& file_number);
  // Draws the text with its left edge at pixel column x and its top at pixel
  // row y in `colour`. A record numbered 0 or below stops the program with
  // "Bad record number"; a file whose H is below 1 draws nothing.
  void draw_glyph_text(std::string& text, int16_t& x, int16_t& y, int16_t& colour, int16_t& file_number);

 private:
  // The record's value; a record past the end of the file reads as 0.
  int16_t read_record(int16_t file_number, int16_t record);
  void draw_band(int column_x, int top_y, int16_t pattern, uint8_t colour);

  pc::Machine& machine_;
  vga::Adapter& screen_;
  std::map<int16_t, int16_t> handles_;  // file number -> DOS handle
};

}  // namespace literature
