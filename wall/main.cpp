// WALLSCRL on Linux: the host machine as the PC, and the caller's line on the
// tty or pty that COM<n> names (or standard input and output for COM<n>=stdio).
#include "pc/host_machine.h"
#include "pc/program_end.h"
#include "portavex/tty_port.h"
#include "wall/wall_door.h"

int main(int argc, char** argv) {
  pc::HostMachine machine(argc, argv);
  portavex::TtyPortOptions options;
  options.environment = [&machine](const std::string& name) { return machine.environment(name); };
  // A board that hands the caller over on standard input and output owns
  // the terminal: the local screen then lives in memory only.
  options.on_stdio_line = [&machine] { machine.release_terminal(); };
  options.on_input_fd = [&machine](int fd) { machine.add_wake_fd(fd); };
  portavex::TtyPort line(std::move(options));
  try {
    wallscrl::run_wall_door(machine, line);
  } catch (const pc::ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}
