// An independent terminal for tests: the reference emulator at 80 x 25, fed
// the bytes a caller's terminal receives, read back as rows of UTF-8 text.
// Code page 437 bytes are turned into UTF-8 first, as a caller's terminal
// program set to the PC character set would show them.
#pragma once

#include <memory>
#include <string>

struct VTerm;

namespace support {

class VtermScreen {
 public:
  VtermScreen(int rows = 25, int columns = 80);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Bytes as sent on the line, in code page 437.
  void feed(const std::string& cp437_bytes);
  // Row 1-based, as UTF-8, trailing blanks kept (exactly `columns` glyphs).
  std::string row_utf8(int row) const;
  int cursor_row() const;     // 1-based
  int cursor_column() const;  // 1-based

 private:
  VTerm* vt_;
  int rows_, columns_;
};

// A row of the scripted machine's text screen (code page 437) as UTF-8, for
// comparison with VtermScreen::row_utf8.
std::string cp437_row_utf8(const std::string& cp437_row);

}  // namespace support
