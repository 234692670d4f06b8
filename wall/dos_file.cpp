/*
 * Keeps at most one machine handle open per object.
 */
#include "wall/dos_file.h"

namespace wallscrl {

uint16_t DosFile::open(const std::string& dos_path, pc::OpenMode mode) {
  close();
  const uint16_t error = machine_.open_file(dos_path, mode, handle_);
  open_ = error == 0;
  return error;
}

uint16_t DosFile::close() {
  if (!open_) return 0;
  // Cleared before the call, so a failed close is not retried by the destructor.
  open_ = false;
  return machine_.close_file(handle_);
}

}  // namespace wallscrl
