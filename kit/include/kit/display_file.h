// A file the display engine shows or sends, open for reading from construction
// until close() or destruction. It is read through the machine's DOS handles
// a piece or a line at a time and never whole, so a file of any size costs a
// small buffer and at most one line. A file that cannot be opened or read
// ends the call through the kit's fatal_exit, with the message that names the
// failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hatchtpl {

class Kit;

class DisplayFile {
 public:
  static constexpr size_t piece_bytes = 12;
  // A line longer than this is cut: its first 64 KiB come back as one line
  // and the rest as the lines that follow, so a file without line ends still
  // costs bounded memory.
  static constexpr size_t max_line_bytes = 65536;

  // Both read through a buffer, so a display of pieces of 12 bytes does not
  // cost one DOS read per piece. Lines read through a small one; pieces
  // through one whose reads start small and double up to a large one, so a
  // short file costs one short read and a megabyte of art some thirty.
  enum class Reading : uint8_t { pieces, lines };

  DisplayFile(Kit& kit, const std::string& path, Reading reading);
  ~DisplayFile();
  DisplayFile(const DisplayFile&) = delete;
  DisplayFile& operator=(const DisplayFile&) = delete;

  // True once every byte has been read.
  bool at_end();
  // Bytes read from the disk and not yet taken.
  size_t buffered() const { return length_ - position_; }
  // The whole pieces among them, one after the other, at most `most` bytes;
  // empty when not one whole piece waits there. Never reads the disk.
  std::string read_buffered_pieces(size_t most);
  // The next 1 to 12 bytes, unchanged; empty only at the end.
  std::string read_piece();
  // The next text line without its line end: it ends at a CR (and an LF
  // right after that CR), bytes 0 are dropped, an LF elsewhere stays in the
  // line and so does a CR right after such an LF; the end of the file ends
  // the last line.
  std::string read_line();
  void close();

 private:
  static constexpr size_t line_buffer_bytes = 512;
  // Whole numbers of pieces; the largest within one DOS read.
  static constexpr size_t first_piece_read_bytes = piece_bytes * 32;
  static constexpr size_t piece_buffer_bytes = piece_bytes * 4096;

  bool fill();
  int next_byte();  // -1 at the end
  int peek_byte();

  Kit& kit_;
  int16_t handle_ = 0;
  bool open_ = false;
  std::vector<uint8_t> buffer_;  // grows with the reads
  size_t largest_read_bytes_;
  size_t read_bytes_;  // what the next read asks for
  size_t position_ = 0;
  size_t length_ = 0;
};

}  // namespace hatchtpl
