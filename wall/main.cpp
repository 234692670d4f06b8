#include "pc/host_machine.h"
#include "pc/program_end.h"
#include "wall/wall_door.h"

int main(int argc, char** argv) {
  pc::HostMachine machine(argc, argv);
  try {
    wallscrl::run_wall_door(machine);
  } catch (const pc::ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}
