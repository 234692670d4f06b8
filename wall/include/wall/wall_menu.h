// The door's resting state, the menu, and its two actions: reading the wall
// message over the sysop's art, and posting a new one in its place.
#pragma once

#include <string>

#include "kit/kit.h"
#include "wall/door_strings.h"

namespace wallscrl {

// What the menu and its actions work with once the kit runs.
struct WallDoor {
  hatchtpl::Kit& kit;
  DoorStrings strings;
  std::string bbs_name;
};

// Draws the menu and runs the caller's choices until the program ends.
[[noreturn]] void run_menu(WallDoor& door);

// Shows the wall message over "scrawl.ans", then waits for a key.
void read_wall(WallDoor& door);

// Asks for a name and up to 17 lines and writes them as the new message.
void post_wall(WallDoor& door);

}  // namespace wallscrl
