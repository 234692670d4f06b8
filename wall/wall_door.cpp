#include "wall/wall_door.h"

#include "kit/fexist.h"
#include "kit/kit.h"
#include "wall/door_strings.h"
#include "wall/door_tables.h"
#include "wall/drop_files.h"
#include "wall/title.h"
#include "wall/wall_menu.h"

namespace wallscrl {
namespace {

// The normal underline cursor, rows 6 to 7 of the character cell: a board
// may have started the door with the cursor switched off.
void show_cursor(pc::Machine& machine) {
  pc::Registers in;
  pc::Registers out;
  in.set_ah(0x01);
  in.set_ch(0x06);
  in.set_cl(0x07);
  machine.interrupt(0x10, in, out);
}

}  // namespace

void run_wall_door(pc::Machine& machine, portavex::SerialPort& line) {
  // One file-existence test serves the whole program.
  fexist::Fexist fexist(machine);
  const CallerInfo info = take_call_parameters(machine, fexist);

  hatchtpl::Kit kit(machine, line, fexist);
  DoorTables tables = build_kit_tables(kit, info);
  kit.start_kit(tables.texts, tables.settings, tables.method, tables.handshake, tables.irq);
  show_cursor(machine);
  kit.clear_display();

  WallDoor door {kit, read_door_strings(kit), info.bbs_name};
  play_title(kit, info.bbs_name);
  run_menu(door);
}

}  // namespace wallscrl
