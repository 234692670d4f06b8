/*
 * Fades each text in place by rewriting it in every step's colour and pausing.
 */
#include "wall/title.h"

#include "kit/machine_routines.h"

namespace wallscrl {

std::array<std::string, 3> title_texts(const std::string& bbs_name) {
  return {"Ostrevane's First Official Door Release", "The Wallscrawl", bbs_name};
}

void play_title(hatchtpl::Kit& kit, const std::string& bbs_name) {
  for (const std::string& text : title_texts(bbs_name)) {
    for (const TitleStep& step : title_steps) {
      kit.move_cursor(11, 1);
      kit.set_text_colour(step.foreground, 0);
      // The last step is black on black, so no longer text shows around a shorter successor.
      kit.write_text(kit.centred_text(text));
      hatchtpl::wait_ticks(kit.machine(), step.wait_ticks);
    }
  }
}

}  // namespace wallscrl
