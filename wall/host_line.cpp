#include "wall/host_line.h"

namespace wallscrl {
namespace {

portavex::TtyPortOptions line_options(pc::HostMachine& machine) {
  portavex::TtyPortOptions options;
  options.environment = [&machine](const std::string& name) { return machine.environment(name); };
  // A board that hands the caller over on standard input and output owns
  // the terminal: the local screen then lives in memory only.
  options.on_stdio_line = [&machine] { machine.release_terminal(); };
  options.on_input_fd = [&machine](int fd) { machine.add_wake_fd(fd); };
  options.gather = true;
  return options;
}

}  // namespace

HostLine::HostLine(pc::HostMachine& machine) : port_(line_options(machine)) {
  machine.add_before_wait([this] { port_.flush_output(); });
}

}  // namespace wallscrl
