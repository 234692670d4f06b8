// The host's controlling terminal as the local keyboard (standard input) and
// the local screen (standard output): it is taken on first use (settings
// remembered, raw mode), handed over in its normal mode to a child program
// and taken back, released for good to a board that makes it the caller's
// line, and given back as it was at the end, on every way out.
#pragma once

#include <termios.h>

#include <string_view>

namespace pc {

class HostTerminal {
 public:
  HostTerminal();
  ~HostTerminal();
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  // Standard input is a terminal that serves as the local keyboard.
  bool keyboard() const { return input_terminal_ && !released_ && !gone_ && !held_; }
  // Standard output is a terminal on which the text screen is shown.
  bool screen() const { return output_terminal_ && !released_ && !gone_ && !output_failed_ && !held_; }
  bool released() const { return released_; }
  // Not yet known to be the sysop's: it may turn out to be the caller's line.
  bool held() const { return held_; }

  // Keeps the terminal untouched (no settings changed, nothing drawn, no key
  // read) until unhold() or release().
  void hold() { held_ = !taken_ && !released_; }
  void unhold() { held_ = false; }
  bool taken() const { return taken_; }

  // Remembers the settings and sets raw mode, once; later calls do nothing.
  void take();
  // The settings as found, for a child program to use the terminal.
  void hand_over();
  // Raw mode again after hand_over().
  void take_back();
  // The settings as found, for good; keyboard and screen are no longer used.
  void release();
  // The terminal has gone away (hang-up, end of input): nothing more is
  // written to it; its settings are put back as far as it still takes them.
  void lose();
  // At the end: the settings as found. Called again, it does nothing.
  void give_back();

  // Writes all of `bytes` to the screen; false when the terminal fails.
  bool write(std::string_view bytes);

 private:
  void apply(bool raw);

  bool input_terminal_ = false;
  bool output_terminal_ = false;
  bool taken_ = false;
  bool released_ = false;
  bool held_ = false;
  bool gone_ = false;
  bool output_failed_ = false;
  termios input_found_ {};
  termios output_found_ {};
};

// What the terminal needs on any way out once it was drawn on: colours reset,
// the cursor below the 25 rows of the screen and shown.
inline constexpr const char* terminal_farewell = "\x1b[0m\x1b[25;1H\r\n\x1b[?25h";

}  // namespace pc
