#include "wall/wall_door.h"

namespace wallscrl {

void run_wall_door(pc::Machine& machine) { (void)machine; }

}  // namespace wallscrl
