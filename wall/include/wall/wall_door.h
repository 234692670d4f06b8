// WALLSCRL: the wall-message door.
#pragma once

#include "pc/machine.h"

namespace wallscrl {

// The program's entry: reads the drop file named by the command tail and runs
// the call. Ends by returning or by throwing pc::ProgramEnd.
void run_wall_door(pc::Machine& machine);

}  // namespace wallscrl
