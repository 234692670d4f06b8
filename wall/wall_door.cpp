#include "wall/wall_door.h"

#include "kit/fexist.h"
#include "wall/drop_files.h"

namespace wallscrl {

void run_wall_door(pc::Machine& machine) {
  // One file-existence test serves the whole program.
  fexist::Fexist fexist(machine);
  const CallerInfo info = take_call_parameters(machine, fexist);
  (void)info;
}

}  // namespace wallscrl
