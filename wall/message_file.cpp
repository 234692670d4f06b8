/*
 * Turns a post into file bytes and replaces the message file with them, handing any DOS error back
 * as text.
 */
#include "wall/message_file.h"

#include "kit/dos_messages.h"

namespace wallscrl {
namespace {

const std::string line_end = "\r\n";
const std::string disk_full_message = "Disk full";

}  // namespace

std::string wall_message_bytes(const std::string& name, const WallLines& lines) {
  std::string bytes = name + line_end;
  // Unused lines are written too, as a bare CR LF: a two-line post still has 18 line ends, name
  // included.
  for (const std::string& line : lines) bytes += line + line_end;
  return bytes;
}

std::optional<std::string> write_message_file(pc::Machine& machine, const std::string& dos_path,
                                              const std::string& bytes) {
  const uint16_t error = machine.replace_file(dos_path, bytes);
  if (error == 0) return std::nullopt;
  if (error == pc::dos_error::disk_full) return disk_full_message;
  return hatchtpl::dos_error_message(error);
}

}  // namespace wallscrl
