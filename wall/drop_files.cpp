/*
 * Works out who is calling, from the drop file named on the command tail or from fixed local
 * values when the tail is empty. take_call_parameters drives it: it tidies the path, checks that
 * the file exists, judges the kind from the path alone, and reads the file as lines or as one
 * record. A missing file, an unknown kind or a failed read ends the program with a message, so a
 * CallerInfo that is returned was filled completely by one of the two ways.
 */
#include "wall/drop_files.h"

#include "kit/text_routines.h"
#include "pc/program_end.h"
#include "wall/drop_file_formats.h"
#include "wall/drop_file_source.h"

namespace wallscrl {
namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool ends_with(const std::string& text, const std::string& tail) {
  // The size is tested first because the subtraction would wrap round for a text shorter than the
  // tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool read_text_drop_file(pc::Machine& machine, const TextDropFormat& format, const std::string& path,
                         CallerInfo& info) {
  std::vector<std::string> lines;
  if (!read_text_lines(machine, path, format.line_count, lines)) return false;
  format.fill(lines, info);
  return true;
}

bool read_pcboard_drop_file(pc::Machine& machine, const std::string& path, CallerInfo& info) {
  std::string record;
  if (!read_record(machine, path, pcboard_record_size, record)) return false;
  fill_from_pcboard_record(record, info);
  return true;
}

}  // namespace

CallerInfo local_caller_info() {
  CallerInfo info;
  info.user_name = "Unknown";
  info.city = "Nowhere";
  info.speed_text = "0 BAUD,N,8,1";
  info.port_text = "0";
  // emulation_tag shows this value as "  (AVT)" in the status banner.
  info.graphics_text = "2";
  info.minutes_text = "180";
  return info;
}

std::string drop_file_path(const std::string& command_tail) {
  std::string path = command_tail.substr(0, command_tail.find('\r'));
  // For a tail of blanks alone the search gives npos and erase removes everything, which makes it
  // a local call.
  path.erase(0, path.find_first_not_of(' '));
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  return path;
}

// The tests run in turn without an else, so the last match wins and their order matters. They
// expect the upper case that drop_file_path produces.
DropFileKind detect_drop_kind(const std::string& path) {
  DropFileKind kind = drop_unrecognised;
  if (contains(path, "DORINFO")) kind = drop_dorinfo;
  if (contains(path, "DOOR.SYS")) kind = drop_door_sys;
  if (ends_with(path, "INFO.BBS")) kind = drop_info_bbs;
  if (contains(path, "CALLINF")) kind = drop_callinf;
  if (contains(path, "SF") && contains(path, ".DAT")) kind = drop_sf_dat;
  if (contains(path, "CHAIN.TXT")) kind = drop_chain_txt;
  if (contains(path, "PCBOARD")) kind = drop_pcboard;
  return kind;
}

bool read_drop_file(pc::Machine& machine, const DropFileKind& kind, const std::string& path, CallerInfo& info) {
  // Every field starts empty; what the kind does not fill stays so.
  CallerInfo read;
  bool ok = false;
  if (kind == drop_pcboard) {
    ok = read_pcboard_drop_file(machine, path, read);
  } else if (const TextDropFormat* format = text_drop_format(kind)) {
    ok = read_text_drop_file(machine, *format, path, read);
  }
  // Copied only after a complete read, so a failure leaves the caller's info as it was.
  if (ok) info = read;
  return ok;
}

void report_bad_drop_file(pc::Machine& machine, const std::string& path) {
  machine.console_clear();
  machine.console_write("\r\n");
  machine.console_write("ERROR: " + path + " not found or BBS type not recognized\r\n");
  // The throw keeps take_call_parameters from going on with an unfilled info; the exit code is 0
  // even here.
  throw pc::ProgramEnd{0};
}

CallerInfo take_call_parameters(pc::Machine& machine, fexist::Fexist& fexist) {
  const std::string path = drop_file_path(machine.command_tail());
  CallerInfo info;
  if (path.empty()) {
    info = local_caller_info();
  } else {
    DropFileKind kind = drop_unrecognised;
    // A file that is not found keeps drop_unrecognised, so it shares the error path below and no
    // read is tried.
    if (fexist.file_found(path) == 1) kind = detect_drop_kind(path);
    if (kind == drop_unrecognised || !read_drop_file(machine, kind, path, info))
      report_bad_drop_file(machine, path);
  }
  info.user_name = hatchtpl::proper_case_name(info.user_name);
  return info;
}

}  // namespace wallscrl
