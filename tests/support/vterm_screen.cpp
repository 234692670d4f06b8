/*
 * Bytes fed in are translated to UTF-8 and interpreted by libvterm, which keeps the screen and the
 * cursor; the readers query that state and turn its 0-based positions into 1-based ones. Cells
 * come back as code points and are encoded again, so a row can be compared with one converted
 * straight from code page 437.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include "pc/host/cp437.h"

namespace support {
namespace {

// U+2588, for example, takes the three-byte branch and becomes E2 96 88.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns) : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  // feed sends multi-byte sequences, which would be read as separate characters without this mode.
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(const std::string& cp437_bytes) {
  std::string utf8;
  for (unsigned char c : cp437_bytes) {
    // Control characters drive the terminal; everything else is a glyph.
    if (c < 0x20 || c == 0x7F) utf8 += static_cast<char>(c);
    else if (c < 0x80) utf8 += static_cast<char>(c);
    else utf8 += std::string(pc::cp437_to_utf8(c));
  }
  // The emulator keeps its parser state between calls, so an escape sequence may be split across
  // two feeds.
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::string VtermScreen::row_utf8(int row) const {
  VTermScreen* screen = vterm_obtain_screen(vt_);
  std::string out;
  for (int c = 0; c < columns_; ++c) {
    VTermScreenCell cell {};
    VTermPos pos {row - 1, c};
    vterm_screen_get_cell(screen, pos, &cell);
    uint32_t cp = cell.chars[0];
    // A cell never written holds 0; a blank in its place keeps the later columns aligned.
    append_utf8(out, cp == 0 ? ' ' : cp);
  }
  return out;
}

int VtermScreen::cursor_row() const {
  VTermPos pos {};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_column() const {
  VTermPos pos {};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string cp437_row_utf8(const std::string& cp437_row) {
  std::string out;
  // Here a byte below 20h is a screen cell's glyph and goes through the table, unlike in feed;
  // only 0 is replaced, to match the blank row_utf8 gives.
  for (unsigned char c : cp437_row) out += std::string(c == 0 ? std::string_view(" ") : pc::cp437_to_utf8(c));
  return out;
}

}  // namespace support
