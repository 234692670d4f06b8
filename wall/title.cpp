#include "wall/title.h"

#include "kit/machine_routines.h"

namespace wallscrl {

namespace {

constexpr int16_t carrier_watch_setting = 7;

// The title's waits are the longest stretch of the call in which no key wait
// polls the line: a caller who hangs up meanwhile is let go through the
// kit's carrier exit, as in every key wait. Only the carrier is looked at,
// between ticks; keys typed meanwhile wait for the menu.
void end_call_if_carrier_lost(hatchtpl::Kit& kit) {
  if (kit.state().kit_settings[carrier_watch_setting] == 1 && kit.line().serial_carrier_lost() != 0)
    kit.carrier_lost_exit();
}

// As long as wait_ticks with the same count: one tick at a time.
void wait_ticks_watching_carrier(hatchtpl::Kit& kit, int16_t ticks) {
  for (int16_t i = 0; i < ticks; ++i) {
    hatchtpl::wait_ticks(kit.machine(), 1);
    end_call_if_carrier_lost(kit);
  }
}

}  // namespace

std::array<std::string, 3> title_texts(const std::string& bbs_name) {
  return {"Ostrevane's First Official Door Release", "The Wallscrawl", bbs_name};
}

void play_title(hatchtpl::Kit& kit, const std::string& bbs_name) {
  for (const std::string& text : title_texts(bbs_name)) {
    for (const TitleStep& step : title_steps) {
      kit.move_cursor(11, 1);
      kit.set_text_colour(step.foreground, 0);
      kit.write_text(kit.centred_text(text));
      wait_ticks_watching_carrier(kit, step.wait_ticks);
    }
  }
}

}  // namespace wallscrl
