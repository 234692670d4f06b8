// The message that names a failed DOS file service, as the kit and the door
// show it on the local screen when a file they need cannot be opened or read.
#pragma once

#include <cstdint>
#include <string>

namespace hatchtpl {

// "File not found" (2), "Path not found" (3), "Too many files" (4),
// "Path/File access error" (5), "Bad file name or number" (6); a disk fault
// (83, failed through the critical-error handler) and every other code give
// "Device I/O error".
std::string dos_error_message(uint16_t code);

}  // namespace hatchtpl
