// A WALLSCRL call on the scripted machine and the recording line: the kit
// started from the door's own tables (built by build_kit_tables from a
// CallerInfo), "string.dat"'s texts set, so tests read as scripts of keys in
// and screen, line and files out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/fexist.h"
#include "kit/kit.h"
#include "pc/program_end.h"
#include "support/recording_line.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "wall/door_tables.h"
#include "wall/drop_files.h"
#include "wall/wall_menu.h"

namespace wall_test {

inline const std::string crlf = "\r\n";
inline const std::string esc = "\x1b";

// A caller on port 1 with the given graphics text, an hour left.
inline wallscrl::CallerInfo remote_caller(const std::string& graphics_text = "1") {
  wallscrl::CallerInfo info;
  info.user_name = "Jane Caller";
  info.speed_text = "38400 Baud";
  info.port_text = "1";
  info.graphics_text = graphics_text;
  info.minutes_text = "60";
  info.bbs_name = "The Test Board";
  return info;
}

// Everything one call needs, in the order it must be built.
struct WallRig {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  support::RecordingLine line;
  fexist::Fexist files {machine};
  hatchtpl::Kit kit {machine, line, files};
  wallscrl::WallDoor door {kit, {"", "The Wall of This Board", "Your Choice: "}, "The Test Board"};

  WallRig() {
    line.clock = [this] { return machine.now(); };
  }

  // Starts the kit as the door does, then forgets what the start sent.
  void start(const wallscrl::CallerInfo& info = remote_caller()) {
    wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, info);
    kit.start_kit(tables.texts, tables.settings, tables.method, tables.handshake, tables.irq);
    door.bbs_name = info.bbs_name;
    forget_output();
  }

  void forget_output() {
    line.sent.clear();
    line.sends.clear();
    line.calls.clear();
    machine.interrupt_log.clear();
    machine.console_output.clear();
  }

  // Runs `step` and expects it to end the program with exit code 0.
  template <typename Step>
  void expect_program_end(Step step) {
    try {
      step();
      ADD_FAILURE() << "the program did not end";
    } catch (const pc::ProgramEnd& end) {
      EXPECT_EQ(end.exit_code, 0);
    }
  }

  // The line the kit's fatal exit writes on the local screen.
  static std::string fatal_output(const std::string& message) { return "\r\nERROR: " + message + "\r\n\r\n"; }

  // True while any DOS handle is still open.
  bool any_file_open() {
    for (int16_t h = 0; h < 64; ++h)
      if (machine.disk().handle_path(h)) return true;
    return false;
  }

  // The text of row `row` from column `col` (1-based), `length` characters.
  std::string text_at(int row, int col, size_t length) const {
    return machine.row_text(row).substr(static_cast<size_t>(col - 1), length);
  }
};

class WallFixture : public ::testing::Test, public WallRig {};

}  // namespace wall_test
