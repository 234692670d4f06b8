// A host file replaced whole, so that a reader meets the old content or the
// new one and a failure leaves the old one as it was. The new bytes go into a
// fresh file beside the file a path finally names (symbolic links followed),
// which takes the old file's mode and owner and is renamed over it. Where no
// file can be made in that directory, the old file is written in place.
//
// The fresh file is "NAME.000" to "NAME.999" for "NAME.EXT", and its writer
// holds an exclusive flock on it from its making to its rename. A file of
// such a name that nobody holds a lock on was left by a writer that died and
// is removed before the next replacement; one that a signal ends removes its
// own (see terminal_guard.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace pc {

struct Replacement {
  std::string target;     // the host file that gets the new bytes
  std::string temporary;  // where they are written first; empty when in place
  std::string old_bytes;  // in place: what is put back on a failure
};

// Opens where the new content (`size` bytes) of `host_path` is to be written.
// Returns 0 with `fd` open at offset 0, or a DOS error code: 5 for a file
// that cannot be opened for writing or is no ordinary file, 3 for a missing
// directory, 39 when the disk has no room for the bytes written in place.
uint16_t begin_host_replace(const std::string& host_path, uint32_t size, Replacement& replacement, int& fd);

// Puts what was written through `fd` in place and closes it; 0 or the DOS
// error code, the old file then whole.
uint16_t finish_host_replace(int fd, const Replacement& replacement);

// Gives up: the old file stays (or is put back) as it was; `fd` is closed.
void abandon_host_replace(int fd, const Replacement& replacement);

}  // namespace pc
