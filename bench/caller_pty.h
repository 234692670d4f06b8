// The caller's side of a pty for the benchmarks: the master for the caller,
// the slave's path for the door's COM1. The slave is held open too, so the
// master never reads the line as closed before (or between) the door's opens.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace bench {

struct CallerPty {
  int master = -1;
  int slave = -1;
  std::string slave_path;
  const char* error = nullptr;  // what failed, or null
};

inline CallerPty open_caller_pty() {
  CallerPty pty;
  pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
    pty.error = "no pseudo-terminal";
    return pty;
  }
  char name[128] {};
  if (::ptsname_r(pty.master, name, sizeof name) != 0) {
    pty.error = "no pseudo-terminal name";
    return pty;
  }
  pty.slave_path = name;
  pty.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.slave < 0) pty.error = "cannot open the pty's slave";
  return pty;
}

}  // namespace bench
