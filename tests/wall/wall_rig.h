// A WALLSCRL call on the scripted machine and the recording line: the kit
// started from the door's own tables (built by build_kit_tables from a
// CallerInfo), "string.dat"'s texts set, so tests read as scripts of keys in
// and screen, line and files out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The recording line with a far end that acts on what the door sends: once
// a trigger text has gone out, after the previous trigger's, its action runs
// (a caller typing the answer to a prompt, or hanging up). The triggers are
// looked for in everything the line has sent, whatever a test has cleared.
class AnsweringLine : public support::RecordingLine {
 public:
  AnsweringLine& when_sent(std::string trigger, std::function<void()> action) {
    steps_.emplace_back(std::move(trigger), std::move(action));
    return *this;
  }
  // The caller's terminal sends `bytes` once `trigger` has been sent.
  AnsweringLine& answer(std::string trigger, const std::string& bytes) {
    return when_sent(std::move(trigger), [this, bytes] { queue_input(bytes); });
  }
  bool done() const { return next_ == steps_.size(); }

  void serial_send_text(const std::string& text) override {
    RecordingLine::serial_send_text(text);
    heard_ += text;
    while (next_ < steps_.size()) {
      const size_t at = heard_.find(steps_[next_].first, searched_);
      if (at == std::string::npos) return;
      searched_ = at + steps_[next_].first.size();
      steps_[next_++].second();
    }
  }

 private:
  std::vector<std::pair<std::string, std::function<void()>>> steps_;
  size_t next_ = 0;
  size_t searched_ = 0;
  std::string heard_;
};

// Everything one call needs, in the order it must be built.
struct WallRig {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  AnsweringLine line;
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
  static void expect_program_end(Step step) {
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
