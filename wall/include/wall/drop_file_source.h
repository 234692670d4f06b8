// Reading a drop file through the DOS file handles: the lines of a DOS text
// file, or the first bytes of a binary record. The file is open only inside
// one call and closed again on every path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace wallscrl {

// The first `count` lines of the text file at `path`. A line ends at CR LF, at
// a CR alone or at a LF alone; byte 26 ends the file; bytes 0 are dropped.
// False when the file cannot be opened, read or closed, or has fewer lines.
bool read_text_lines(pc::Machine& machine, const std::string& path, size_t count,
                     std::vector<std::string>& lines);

// The first `count` bytes of the file at `path`, every byte value data.
// False when the file cannot be opened, read or closed, or is shorter.
bool read_record(pc::Machine& machine, const std::string& path, size_t count, std::string& bytes);

}  // namespace wallscrl
