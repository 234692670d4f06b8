// The door's first phase: the drop file the board names in the command tail,
// its kind told from the path, read into CallerInfo; or the built-in values
// of a local call. An unusable drop file is reported on the local screen and
// ends the program before anything else is opened.
#pragma once

#include <cstdint>
#include <string>

#include "kit/fexist.h"
#include "pc/machine.h"

namespace wallscrl {

// What the door knows of the call, every field a text.
struct CallerInfo {
  std::string user_name;
  std::string city;
  std::string speed_text;
  std::string port_text;      // "0": no serial port (a local call)
  std::string graphics_text;  // "0" ASCII, "1" ANSI, "2" and above AVATAR; empty counts as 0
  std::string minutes_text;   // may carry a leading blank
  std::string bbs_name;
  bool operator==(const CallerInfo&) const = default;
};

enum DropFileKind : int16_t {
  drop_unrecognised = -1,
  drop_local = 0,
  drop_dorinfo = 1,
  drop_door_sys = 2,
  drop_info_bbs = 3,
  drop_callinf = 4,
  drop_sf_dat = 5,
  drop_chain_txt = 6,
  drop_pcboard = 7,
};

// The values of a call with no drop file.
CallerInfo local_caller_info();

// The drop-file path from the DOS command tail: leading blanks removed, cut
// at a carriage return, letters a to z upper-cased, trailing blanks kept.
std::string drop_file_path(const std::string& command_tail);

// The kind the upper-cased path names; every test that matches overrides the
// ones before it, so the last match wins.
DropFileKind detect_drop_kind(const std::string& path);

// Reads the drop file of `kind` at `path` into `info`. True only when every
// line (or byte) the kind needs was read and the file was closed again.
bool read_drop_file(pc::Machine& machine, const DropFileKind& kind, const std::string& path, CallerInfo& info);

// Shows the error line on the local screen and ends the program with code 0.
[[noreturn]] void report_bad_drop_file(pc::Machine& machine, const std::string& path);

// The first phase of the door: CallerInfo complete, user_name in proper case;
// or the error report and the program's end.
CallerInfo take_call_parameters(pc::Machine& machine, fexist::Fexist& fexist);

}  // namespace wallscrl
