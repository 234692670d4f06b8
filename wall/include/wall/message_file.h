// The wall message on the disk: its bytes as a post writes them, and the
// post's write, made so that a reader on another line of the board always
// finds the old message or the new one whole, and a failed post leaves the
// old one in place.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace wallscrl {

inline constexpr size_t wall_line_count = 17;
using WallLines = std::array<std::string, wall_line_count>;

// The name and the 17 lines, each ending in CR LF; nothing else.
std::string wall_message_bytes(const std::string& name, const WallLines& lines);

// Makes `bytes` the whole message file `dos_path`. Returns nothing on
// success, else the message that names the failure.
std::optional<std::string> write_message_file(pc::Machine& machine, const std::string& dos_path,
                                              const std::string& bytes);

}  // namespace wallscrl
