// A literature door on the scripted machine: the VGA fitted on a recording
// display, a clock that steps the retrace, and the screens the door shows,
// read back as text and colours whenever a fade has ended and the door
// turns to the keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "literature/content.h"
#include "literature/door_flow.h"
#include "pc/program_end.h"
#include "support/font_cells.h"
#include "support/recording_display.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "vga/adapter.h"

namespace literature_test {

// One screen the door showed: 30 rows of 80 characters, and the colour of
// each cell's drawn pixels (0 for a cell with none).
struct Screen {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> colours;
  uint32_t tick = 0;  // the virtual time when the door first polled the keyboard on it
  bool palette_as_loaded = false;  // the mode's own palette was up when it showed

  // Row text without its trailing blanks.
  std::string row(int number) const {
    std::string text = rows[static_cast<size_t>(number - 1)];
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  uint8_t colour(int row_number, int column) const {
    return colours[static_cast<size_t>(row_number - 1)][static_cast<size_t>(column - 1)];
  }
};

// Reads the text grid back by matching each cell against the font.
inline Screen read_screen(const vga::Adapter& adapter) {
  Screen screen;
  for (int row = 0; row < vga::text_rows; ++row) {
    std::string text;
    std::vector<uint8_t> colours;
    for (int column = 0; column < vga::text_columns; ++column) {
      uint8_t ink = 0;
      text += support::character_of_cell([&](int x, int y) {
        const uint8_t p = adapter.pixel(column * vga::cell_width + x, row * vga::cell_height + y);
        if (p != 0) ink = p;
        return p != 0;
      });
      colours.push_back(ink);
    }
    screen.rows.push_back(text);
    screen.colours.push_back(colours);
  }
  return screen;
}

// The mode's palette as loaded at the mode set: what a fade in must bring back.
inline bool palette_as_loaded(const vga::Adapter& adapter, const std::vector<vga::DacEntry>& loaded) {
  for (int i = 0; i < 256; ++i)
    if (adapter.dac(i) != loaded[static_cast<size_t>(i)]) return false;
  return true;
}

// A recording display that can act when it is handed a frame (type a key
// in the middle of a fade, say).
struct HookedDisplay : support::RecordingDisplay {
  std::function<void(size_t frames_so_far)> on_frame;
  void frame(const vga::Adapter& adapter) override {
    RecordingDisplay::frame(adapter);
    if (on_frame) on_frame(frames.size());
  }
};

struct DoorRig {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  HookedDisplay display;
  support::StepClock clock {100};  // every read of the clock 0.1 ms on: the retrace comes and goes
  vga::Adapter screen {display, clock.clock()};
  std::vector<Screen> screens;  // each screen the door turned to the keyboard on
  std::vector<vga::DacEntry> loaded_palette;
  int exit_code = -1;
  std::string error;

  DoorRig() {
    machine.log_interrupts = false;
    machine.fit_card(&screen);
    machine.answer = [this](uint8_t vector, const pc::Registers&, pc::Registers&) {
      if (vector == 0x10 && screen.active() && loaded_palette.empty())
        for (int i = 0; i < 256; ++i) loaded_palette.push_back(screen.dac(i));
      if (vector == 0x16 && display.frames.size() != frames_seen_) {
        frames_seen_ = display.frames.size();
        screens.push_back(read_screen(screen));
        screens.back().tick = machine.now();
        screens.back().palette_as_loaded = palette_as_loaded(screen, loaded_palette);
      }
      return false;
    };
  }

  // Runs the door to its end; the exit code and any error message are kept.
  void run(const literature::LiteratureContent& content) {
    try {
      literature::run_literature_door(machine, screen, content);
    } catch (const pc::ProgramEnd& end) {
      exit_code = end.exit_code;
      error = end.message;
    }
  }

 private:
  size_t frames_seen_ = 0;
};

}  // namespace literature_test
