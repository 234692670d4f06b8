/*
 * Collects the caller's name and lines in memory, then builds and writes the message in one step,
 * so the old message stays while the caller types.
 */
#include "wall/message_file.h"
#include "wall/wall_menu.h"

namespace wallscrl {

void post_wall(WallDoor& door) {
  hatchtpl::Kit& kit = door.kit;
  kit.clear_display();
  kit.set_text_colour(11, 0);
  kit.write_text("Your Name (Start With A @ For Private, ie. @John Doe): ");
  std::string name;
  int16_t name_length = 20;
  kit.read_field("", name, 3, 0, name_length);

  kit.set_text_colour(11, 0);
  kit.write_line("Message (blank line quits):");
  WallLines lines {};
  for (std::string& line : lines) {
    int16_t line_length = 75;
    kit.read_field("", line, 3, 0, line_length);
    // Entries after the blank one stay empty from the initialiser: two typed lines leave 15 empty.
    if (line.empty()) break;
  }

  const std::optional<std::string> failure = write_message_file(
      kit.machine(), door.strings.message_dir + "wallscrl.txt", wall_message_bytes(name, lines));
  if (failure) kit.fatal_exit(*failure);
}

}  // namespace wallscrl
