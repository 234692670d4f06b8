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
  options.on_input_ended = [&machine](int fd) { machine.remove_wake_fd(fd); };
  options.on_other_line = [&machine](bool device) {
    machine.keep_terminal();
    if (device) machine.keep_call_without_terminal();
  };
  options.gather = true;
  return options;
}

// Whether a port the drop file may name is the program's standard input and output.
bool stdio_may_be_the_line(pc::HostMachine& machine) {
  const auto environment = [&machine](const std::string& name) { return machine.environment(name); };
  for (int16_t port = 1; port <= 4; ++port)
    if (portavex::port_device(port, environment).kind == portavex::PortDevice::Kind::stdio) return true;
  return false;
}

}  // namespace

HostLine::HostLine(pc::HostMachine& machine) : port_(line_options(machine)) {
  machine.add_before_wait([this] { port_.flush_output(); });
  machine.add_input_check([this] { return port_.holds_input(); });
  // Until the drop file names the port, the terminal may be the caller's:
  // nothing of the local screen may reach it.
  if (stdio_may_be_the_line(machine)) machine.hold_terminal();
}

}  // namespace wallscrl
