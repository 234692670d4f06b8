// WALLSCRL: the wall-message door.
#pragma once

#include "pc/machine.h"
#include "portavex/serial_port.h"

namespace wallscrl {

// The program's entry: reads the drop file named by the command tail, starts
// the kit on `line`, plays the title and runs the menu. Never returns: every
// way out throws pc::ProgramEnd.
[[noreturn]] void run_wall_door(pc::Machine& machine, portavex::SerialPort& line);

}  // namespace wallscrl
