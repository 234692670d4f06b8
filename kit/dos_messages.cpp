/*
 * Turns a DOS error code into fixed text through one switch; a code without its own case, even 0
 * for success, takes the default, so callers test for success first.
 */
#include "kit/dos_messages.h"

#include "pc/machine.h"

namespace hatchtpl {

std::string dos_error_message(uint16_t code) {
  switch (code) {
    case pc::dos_error::file_not_found: return "File not found";
    case pc::dos_error::path_not_found: return "Path not found";
    case pc::dos_error::too_many_open_files: return "Too many files";
    case pc::dos_error::access_denied: return "Path/File access error";
    case pc::dos_error::invalid_handle: return "Bad file name or number";
    default: return "Device I/O error";  // the disk fault (83) among them
  }
}

}  // namespace hatchtpl
