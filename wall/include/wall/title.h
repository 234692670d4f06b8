// The door's title: three texts, each brightening from dark grey to white on
// row 11, held about a second, and fading back to black.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/kit.h"

namespace wallscrl {

struct TitleStep {
  int16_t foreground;
  int16_t wait_ticks;
};

// The seven steps every title text goes through: 96 ticks for all three texts.
inline constexpr std::array<TitleStep, 7> title_steps = {{{8, 2}, {7, 2}, {15, 20}, {15, 2}, {7, 2}, {8, 2}, {0, 2}}};

// The texts in the order they are played; the board's name comes last.
std::array<std::string, 3> title_texts(const std::string& bbs_name);

// Plays the title through the started kit. Each text is drawn over the last;
// nothing is cleared.
void play_title(hatchtpl::Kit& kit, const std::string& bbs_name);

}  // namespace wallscrl
