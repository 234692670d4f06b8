// The place a test runs the real door in: a scratch directory holding the
// door's own directory (a copy of the sample files a sysop puts beside the
// door) and the door's log outside it, and the launches a board makes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/scratch_dir.h"

namespace e2e {

// The exit after a hang-up must be prompt: a board waits for its door.
inline constexpr std::chrono::milliseconds hangup_exit_bound {2'000};
// A door still running after this has hung: the test kills it.
inline constexpr std::chrono::milliseconds exit_wait {20'000};

// $DOORS_BIN/wallscrl; empty when DOORS_BIN is not set.
std::string program();

class DoorRoom {
 public:
  DoorRoom();  // the door's directory holds a copy of the sample files

  const std::string& door_dir() const { return door_dir_; }
  std::string log_path() const { return scratch_.file("door.log"); }
  std::string log() const { return scratch_.read("door.log"); }

  // Files in the door's directory, by their stored names.
  std::string write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  std::string sample(const std::string& name) const;  // as the sample holds it
  // The names in the door's directory that DOS would take for `name`.
  std::vector<std::string> names_matching(const std::string& name) const;

  // A door started by a board with the drop file's path as its command line
  // and standard output going to the board's log.
  support::DoorLaunch launch(const std::vector<std::string>& args) const;
  // The same, with the caller's line on serial port 1: COM1 names `line_path`.
  support::DoorLaunch launch_on_com1(const std::vector<std::string>& args, const std::string& line_path) const;
  // The same as a board's stdio door: COM1=stdio, the pty descriptor `line`
  // as standard input and output and the controlling terminal, no TERM.
  support::DoorLaunch launch_on_stdio(const std::vector<std::string>& args, int line) const;

 private:
  support::ScratchDir scratch_;
  std::string sample_dir_;
  std::string door_dir_;
};

// The message file as the door writes a post: the name and 17 lines, each
// with CR LF, the lines after the typed ones empty.
std::string message_file_bytes(const std::string& name, const std::vector<std::string>& lines);

}  // namespace e2e
