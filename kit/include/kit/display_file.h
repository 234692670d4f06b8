// A file the display engine shows or sends, open for reading from construction
// until close() or destruction. It is read through the machine's DOS handles
// a piece or a line at a time and never whole, so a file of any size costs a
// small buffer and at most one line. A file that cannot be opened or read
// ends the call through the kit's fatal_exit, with the message that names the
// failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hatchtpl {

class Kit;

class DisplayFile {
 public:
  static constexpr size_t piece_bytes = 12;
  // A line longer than this is cut: its first 64 KiB come back as one line
  // and the rest as the lines that follow, so a file without line ends still
  // costs bounded memory.
  static constexpr size_t max_line_bytes = 65536;

  // Both read through a small buffer, so a display of pieces of 12 bytes
  // does not cost one DOS read per piece.
  enum class Reading : uint8_t { pieces, lines };

  DisplayFile(Kit& kit, const std::string& path, Reading reading);
  ~DisplayFile();
  DisplayFile(const DisplayFile&) = delete;
  DisplayFile& operator=(const DisplayFile&) = delete;

  // True once every byte has been read.
  bool at_end();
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
  static constexpr size_t piece_buffer_bytes = 384;  // a whole number of pieces

  bool fill();
  int next_byte();  // -1 at the end
  int peek_byte();

  Kit& kit_;
  int16_t handle_ = 0;
  bool open_ = false;
  size_t capacity_;
  std::array<uint8_t, line_buffer_bytes> buffer_ {};
  size_t position_ = 0;
  size_t length_ = 0;
};

}  // namespace hatchtpl
