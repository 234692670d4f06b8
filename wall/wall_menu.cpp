/*
 * Draws the menu, reads a one-character answer and runs the chosen action, over and over. An
 * action that returns leads back to a freshly cleared and redrawn menu.
 */
#include "wall/wall_menu.h"

namespace wallscrl {
namespace {

// The key is the first letter of its label: "R" and "ead The Wallscrawl" show as "(R)ead The
// Wallscrawl".
void draw_option(hatchtpl::Kit& kit, const std::string& key, const std::string& rest) {
  kit.set_text_colour(8, 0);
  kit.write_text(std::string(27, ' ') + "(");
  kit.set_text_colour(15, 0);
  kit.write_text(key);
  kit.set_text_colour(9, 0);
  kit.write_text(")");
  kit.set_text_colour(1, 0);
  kit.write_line(rest);
}

void draw_menu(WallDoor& door) {
  hatchtpl::Kit& kit = door.kit;
  kit.clear_display();
  kit.set_text_colour(3, 0);
  kit.write_line(kit.centred_text(door.strings.menu_header));
  kit.write_line("");
  draw_option(kit, "R", "ead The Wallscrawl");
  draw_option(kit, "P", "ost A Message");
  draw_option(kit, "Q", "uit To " + door.bbs_name);
  kit.write_line("");
  kit.set_text_colour(8, 0);
  kit.write_text(kit.centred_text(door.strings.menu_prompt));
}

}  // namespace

// An answer that matches no branch, an empty one included, simply draws the menu again.
void run_menu(WallDoor& door) {
  for (;;) {
    draw_menu(door);
    std::string answer;
    int16_t max_length = 1;
    door.kit.read_field("", answer, 7, 0, max_length);
    if (answer == "r" || answer == "R") {
      read_wall(door);
    } else if (answer == "p" || answer == "P") {
      post_wall(door);
    } else if (answer == "q" || answer == "Q") {
      door.kit.exit_to_bbs();
    }
  }
}

}  // namespace wallscrl
