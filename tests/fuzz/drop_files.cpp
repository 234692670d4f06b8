// Fuzz target: the door's whole entry phase, from the command tail to the
// caller's information, before the kit starts. The bytes up to the first line
// feed are the command tail, the drop file's path as the board gives it (its
// kind is told from it); the rest is the file, written under that path. With
// no line feed the path names no file. The phase must end, by returning or by
// the error report; no file may be left open, and a usable text file must
// never hand on a byte 0 or a line end inside a field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "kit/fexist.h"
#include "kit/text_routines.h"
#include "pc/program_end.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "wall/drop_files.h"

namespace {

// The record a PCBoard drop file must hold at least.
constexpr size_t pcboard_record_bytes = 127;
constexpr int16_t dos_handles = 64;
// A DOS command tail holds at most 127 bytes.
constexpr size_t tail_bytes = 127;

bool clean_text(const std::string& field) { return field.find_first_of(std::string("\0\r\n\x1A", 4)) == std::string::npos; }

bool clean(const wallscrl::CallerInfo& info) {
  return clean_text(info.user_name) && clean_text(info.city) && clean_text(info.speed_text) &&
         clean_text(info.port_text) && clean_text(info.graphics_text) && clean_text(info.minutes_text) &&
         clean_text(info.bbs_name);
}

bool any_file_open(support::ScriptedMachine& machine) {
  for (int16_t h = 0; h < dos_handles; ++h)
    if (machine.disk().handle_path(h)) return true;
  return false;
}

// Path separators would reach outside the scratch directory (a DOS path from
// the root is the host's root): each becomes "_", so only names in it are tried.
std::string command_tail(const std::string& bytes) {
  std::string tail = bytes;
  for (char& c : tail)
    if (c == '\\' || c == '/' || c == '\0') c = '_';
  return tail;
}

// The name the file is written under: the path as the tail spells it (any
// case, for the case-blind match), without the leading blanks and the drive
// letter that the door and the DOS layer drop.
std::string host_name(const std::string& tail) {
  std::string name = tail.substr(0, tail.find('\r'));
  name.erase(0, name.find_first_not_of(' '));
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (drive) name.erase(0, 2);
  return name;
}

void empty_directory(const support::ScratchDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry);
}

void check_info(const std::string& path, const wallscrl::CallerInfo& info, size_t file_bytes) {
  std::string proper = info.user_name;
  if (hatchtpl::proper_case_name(proper) != info.user_name) __builtin_trap();
  if (path.empty()) {
    wallscrl::CallerInfo local = wallscrl::local_caller_info();
    hatchtpl::proper_case_name(local.user_name);
    if (!(info == local)) __builtin_trap();
    return;
  }
  const wallscrl::DropFileKind kind = wallscrl::detect_drop_kind(path);
  if (kind == wallscrl::drop_unrecognised) __builtin_trap();
  if (kind == wallscrl::drop_pcboard && file_bytes < pcboard_record_bytes) __builtin_trap();
  if (kind != wallscrl::drop_pcboard && !clean(info)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static support::ScratchDir dir;
  empty_directory(dir);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string tail = command_tail(input.substr(0, std::min(split, tail_bytes)));
  const std::string name = host_name(tail);
  size_t file_bytes = 0;
  if (split != std::string::npos && !name.empty() && name != "." && name != "..") {
    file_bytes = size - split - 1;
    dir.write(name, input.substr(split + 1));
  }

  support::ScriptedMachine machine(dir.path());
  machine.log_interrupts = false;
  machine.set_command_tail(tail);
  fexist::Fexist files(machine);
  const std::string path = wallscrl::drop_file_path(tail);
  try {
    const wallscrl::CallerInfo info = wallscrl::take_call_parameters(machine, files);
    if (!machine.console_output.empty()) __builtin_trap();
    check_info(path, info, file_bytes);
  } catch (const pc::ProgramEnd& end) {
    const std::string report = "ERROR: " + path + " not found or BBS type not recognized";
    if (end.exit_code != 0 || path.empty() || machine.console_output.find(report) == std::string::npos)
      __builtin_trap();
  }
  if (any_file_open(machine)) __builtin_trap();  // the file must be closed again
  return 0;
}
