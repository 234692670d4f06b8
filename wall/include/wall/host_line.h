// The caller's line as WALLSCRL runs it on the Linux host: the tty or pty
// that COM<n> names (or standard input and output for COM<n>=stdio), wired to
// the host machine so that its idle waits wake on a caller's byte, what the
// line has gathered goes out before any wait, and a stdio line takes the
// terminal over from the local screen.
#pragma once

#include "pc/host/host_machine.h"
#include "portavex/tty_port.h"

namespace wallscrl {

class HostLine {
 public:
  explicit HostLine(pc::HostMachine& machine);
  portavex::TtyPort& port() { return port_; }

 private:
  portavex::TtyPort port_;
};

}  // namespace wallscrl
