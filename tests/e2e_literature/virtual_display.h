// A virtual X display for the literature programs: a 640 x 480 Xvfb, so a
// program's window of scale 1 covers the screen pixel for pixel; keys typed
// on it with xdotool; the screen taken with xwd and read back as text cells.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/door_process.h"

namespace e2e_literature {

// What the screen showed: 0xRRGGBB pixels, row by row.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // The text row (1 to 30) as 80 characters matched against the font, cells
  // with no known glyph as '?'; trailing blanks dropped.
  std::string row(int number) const;
  // Whether the cell's drawn pixels are all of `rgb` (and there are some).
  bool cell_in(int row, int column, uint32_t rgb) const;
};

class VirtualDisplay {
 public:
  // Starts Xvfb; `available()` is false when it or the tools are missing.
  VirtualDisplay();
  ~VirtualDisplay();

  bool available() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  std::string why_unavailable() const { return why_; }

  std::optional<Screenshot> screenshot() const;
  // xdotool key names: "Escape", "Return".
  bool key(const std::string& key_name) const;
  // Asks the window of that title to close, as a window manager's close
  // button does (WM_DELETE_WINDOW); false when there is no such window.
  bool close_window(const std::string& title) const;

 private:
  std::unique_ptr<support::DoorProcess> server_;
  std::string name_;
  std::string why_;
};

}  // namespace e2e_literature
