// A terminal on the test's side of a pty: every byte the program sends is
// kept as sent and drawn on the reference terminal, so a test reads both the
// line's bytes and the screen a person would see.
#pragma once

#include <chrono>
#include <string>

#include "support/pty_pair.h"
#include "support/vterm_screen.h"

namespace e2e {

// Waits for anything a person would wait for: generous, for loaded machines.
inline constexpr std::chrono::milliseconds prompt_wait {20'000};

class WatchedTerminal {
 public:
  enum class Kind {
    // A caller's terminal program set to the PC character set, as callers
    // reach a board with: a clear of the screen (ESC [2J or a form feed)
    // also puts the cursor home, which the reference terminal does not do
    // by itself.
    bbs_caller,
    // The sysop's own terminal, which gets UTF-8.
    local_utf8,
  };

  WatchedTerminal(support::PtyPair& pty, Kind kind);

  // Reads until `text` has arrived on the line (drawing everything up to
  // and with it); false when it has not come by the deadline.
  [[nodiscard]] bool wait_for(const std::string& text, std::chrono::milliseconds timeout = prompt_wait);
  // Reads until the screen shows `text` at row, column (1-based).
  [[nodiscard]] bool wait_for_screen(int row, int column, const std::string& text,
                                     std::chrono::milliseconds timeout = prompt_wait);
  // Draws whatever arrives within `timeout` of the last byte.
  void drain(std::chrono::milliseconds timeout);

  void type(const std::string& bytes) { pty_.write(bytes); }

  // The screen as UTF-8: a whole row, or `count` cells from row, column.
  std::string row(int row) const { return screen_.row_utf8(row); }
  std::string cells(int row, int column, size_t count) const;

  // Every byte received so far, exactly as it came.
  const std::string& received() const { return received_; }
  // The last bytes received, for a failure message.
  std::string recent(size_t count = 400) const;

 private:
  void take(const std::string& bytes);
  std::string as_screen_bytes(const std::string& bytes);

  support::PtyPair& pty_;
  Kind kind_;
  support::VtermScreen screen_;
  std::string received_;
  std::string recent_tail_;    // the last bytes seen, for a sequence cut across reads
  std::string utf8_pending_;   // the start of a character cut across reads
};

// `count` glyphs of a UTF-8 text from glyph `first` (0-based).
std::string utf8_glyphs(const std::string& text, size_t first, size_t count);

// Text padded with blanks to the 80 columns of a row.
std::string full_row(const std::string& text);

// The first column of a text the program centres on an 80-column row.
int centred_column(const std::string& text);

}  // namespace e2e
