/*
 * Shows the stored message over the art: the first item is the poster's name, and the items after
 * it become rows. Items are fetched while the screen is being drawn, so the file stays open until
 * the last one is out.
 */
#include "kit/dos_messages.h"
#include "wall/dos_file.h"
#include "wall/item_reader.h"
#include "wall/wall_menu.h"

namespace wallscrl {
namespace {

// The poster's line: a first "@" marks the message private and is not shown.
std::string poster_line(const std::string& name) {
  // "@John Doe" gives " John Doe (Privately)"; an "@" further along is shown as typed.
  if (!name.empty() && name[0] == '@') return " " + name.substr(1) + " (Privately)";
  return " " + name;
}

}  // namespace

void read_wall(WallDoor& door) {
  hatchtpl::Kit& kit = door.kit;
  kit.clear_display();
  DosFile file(kit.machine());
  if (const uint16_t error = file.open(door.strings.message_dir + "WALLSCRL.TXT", pc::OpenMode::read); error != 0)
    kit.fatal_exit(hatchtpl::dos_error_message(error));
  ItemReader reader(kit.machine(), file.handle());
  std::string name;
  take_item(kit, file, reader, name);

  kit.display_file("scrawl.ans", 0);
  kit.move_cursor(2, 21);
  kit.set_text_colour(7, 0);
  kit.write_line(poster_line(name));

  // Every item left is one row, however many there are.
  int16_t row = 4;
  // Rows start at 4, so 17 items end on row 20, just above the prompt on row 21.
  while (!reader.at_end()) {
    std::string item;
    take_item(kit, file, reader, item);
    kit.move_cursor(row, 3);
    kit.write_line(item);
    row = static_cast<int16_t>(row + 1);
  }
  // at_end() is also true after a failed read, so only error() tells a broken read from a finished
  // message.
  if (reader.error() != 0) {
    file.close();
    kit.fatal_exit(hatchtpl::dos_error_message(reader.error()));
  }

  kit.move_cursor(21, 1);
  kit.set_text_colour(11, 0);
  kit.write_text(kit.centred_text("Press (ENTER) To Continue"));
  kit.wait_key();
  file.close();
}

}  // namespace wallscrl
