// One DOS file handle held for the length of one step of the door, closed
// again on every way out of that step, the program's end included.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace wallscrl {

class DosFile {
 public:
  explicit DosFile(pc::Machine& machine) : machine_(machine) {}
  ~DosFile() { close(); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Each returns 0 or the DOS error code; the file is open only after a 0.
  uint16_t open(const std::string& dos_path, pc::OpenMode mode);
  uint16_t close();

  bool is_open() const { return open_; }
  int16_t handle() const { return handle_; }

 private:
  pc::Machine& machine_;
  int16_t handle_ = -1;
  bool open_ = false;
};

}  // namespace wallscrl
