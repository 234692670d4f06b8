// WALLSCRL on Linux: the host machine as the PC, and the caller's line on the
// tty or pty that COM<n> names (or standard input and output for COM<n>=stdio).
#include "pc/host/host_machine.h"
#include "pc/program_end.h"
#include "wall/host_line.h"
#include "wall/wall_door.h"

int main(int argc, char** argv) {
  pc::HostMachine machine(argc, argv);
  wallscrl::HostLine line(machine);
  try {
    wallscrl::run_wall_door(machine, line.port());
  } catch (const pc::ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}
