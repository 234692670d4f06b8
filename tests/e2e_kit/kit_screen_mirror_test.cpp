// The kit on a real line: the test plays the caller of a door made of the kit
// alone (kit_e2e_door) on a pty as COM1, draws every byte the caller receives
// on the reference terminal, and sets that screen beside the door's own local
// window, which the door writes out just before it returns to the board.
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/host/cp437.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/scratch_dir.h"
#include "support/vterm_screen.h"

namespace {

using namespace std::chrono_literals;

constexpr int window_rows = 23;
constexpr int columns = 80;
constexpr size_t row_bytes = 2 * columns;
constexpr auto prompt_wait = 20s;
constexpr auto quiet_after_exit = 200ms;

const std::string name_prompt = "Your name: ";
const std::string clear_screen = "\x1b[2J";
const std::string cursor_home = "\x1b[H";

std::string door_program() {
  const char* bin = std::getenv("DOORS_BIN");
  return bin ? (std::filesystem::path(bin) / "kit_e2e_door").string() : std::string();
}

// A caller's terminal set to the PC character set homes the cursor when it
// clears the screen, as the local screen does; the reference terminal does
// not by itself.
std::string as_caller_terminal_draws(const std::string& received) {
  std::string out;
  size_t at = 0;
  for (size_t found = received.find(clear_screen); found != std::string::npos;
       found = received.find(clear_screen, at)) {
    out += received.substr(at, found + clear_screen.size() - at) + cursor_home;
    at = found + clear_screen.size();
  }
  return out + received.substr(at);
}

std::string utf8_for_terminal(const std::string& cp437_bytes) {
  std::string utf8;
  for (unsigned char c : cp437_bytes) {
    if (c < 0x80) utf8 += static_cast<char>(c);
    else utf8 += std::string(pc::cp437_to_utf8(c));
  }
  return utf8;
}

// The ANSI colour order to the PC's (the mapping is its own inverse).
constexpr std::array<uint8_t, 8> pc_colour_of_ansi = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t pc_colour(const VTermColor& colour, uint8_t default_colour) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return default_colour;
  const uint8_t index = colour.indexed.idx;
  return static_cast<uint8_t>(pc_colour_of_ansi[index & 7] | (index & 8));
}

// The caller's cells as attributes, background × 16 + foreground, the way the
// PC keeps them: bold brightens the foreground, the terminal's own default
// colours stand for 7 on 0.
std::vector<uint8_t> caller_attributes(const std::string& cp437_bytes) {
  VTerm* vt = vterm_new(25, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const std::string utf8 = utf8_for_terminal(cp437_bytes);
  vterm_input_write(vt, utf8.data(), utf8.size());
  std::vector<uint8_t> attributes;
  for (int row = 0; row < window_rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      VTermScreenCell cell {};
      vterm_screen_get_cell(screen, VTermPos {row, col}, &cell);
      auto fg = static_cast<uint8_t>(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc_colour(cell.fg, 7));
      if (cell.attrs.bold) fg = static_cast<uint8_t>(fg | 8);
      const auto bg = static_cast<uint8_t>(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc_colour(cell.bg, 0));
      attributes.push_back(static_cast<uint8_t>(bg * 16 + fg));
    }
  }
  vterm_free(vt);
  return attributes;
}

// The dump: 23 rows of 80 cells, character then attribute.
struct LocalWindow {
  std::string bytes;

  std::string characters(int row) const {
    std::string text;
    for (int col = 1; col <= columns; ++col) text += bytes[cell(row, col)];
    return text;
  }
  uint8_t attribute(int row, int col) const { return static_cast<uint8_t>(bytes[cell(row, col) + 1]); }
  static size_t cell(int row, int col) {
    return static_cast<size_t>(row - 1) * row_bytes + static_cast<size_t>(col - 1) * 2;
  }
};

std::string describe_attribute(int row, int col, uint8_t local, uint8_t caller) {
  std::ostringstream out;
  out << "row " << row << " column " << col << ": local " << static_cast<int>(local) << ", caller "
      << static_cast<int>(caller) << "\n";
  return out.str();
}

class KitOnARealLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (door_program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }

  // Runs the door with the pty's slave as COM1, answers its field with
  // `typed`, and keeps every byte the caller received until the line fell quiet.
  void call(const std::string& typed) {
    pty_.slave_fd();  // held, so the caller's side never sees the line closed before the door opens it
    support::DoorLaunch launch;
    launch.program = door_program();
    launch.directory = scratch_.path();
    launch.environment["COM1"] = pty_.slave_path();
    launch.environment["KIT_SCREEN_DUMP"] = scratch_.file("screen.bin");
    launch.log_path = scratch_.file("door.log");
    support::DoorProcess door(launch);

    received_ = pty_.read_until(name_prompt, prompt_wait);
    ASSERT_TRUE(received_.ends_with(name_prompt)) << received_;
    pty_.write(typed);
    exit_code_ = door.wait_exit(prompt_wait);
    for (std::string more = pty_.read_available(quiet_after_exit); !more.empty();
         more = pty_.read_available(quiet_after_exit))
      received_ += more;
    local_.bytes = read_if_there("screen.bin");
    log_ = read_if_there("door.log");
  }

  std::string read_if_there(const std::string& name) const {
    return std::filesystem::exists(scratch_.file(name)) ? scratch_.read(name) : std::string();
  }

  support::ScratchDir scratch_;
  support::PtyPair pty_;
  std::string received_;
  std::optional<int> exit_code_;
  LocalWindow local_;
  std::string log_;
};

TEST_F(KitOnARealLine, GivenACallerOnPortOneWhenTheDoorDrawsAsksAndReturnsThenTheCallerSawTheLocalWindow) {
  // A slip mended with Backspace: the destructive backspace must agree on both screens.
  ASSERT_NO_FATAL_FAILURE(call("Ada Lovelacx\be\r"));

  EXPECT_EQ(exit_code_, 0) << log_;
  EXPECT_EQ(log_, "");
  EXPECT_TRUE(received_.ends_with("\x1b[0m")) << "the caller's colours are reset last";
  ASSERT_EQ(local_.bytes.size(), window_rows * row_bytes) << "the door wrote no whole local window";

  // The local window holds what the door drew, so the comparison is not one of two blank screens.
  const std::string greeting = "Hello, Ada Lovelace!";
  EXPECT_EQ(local_.characters(21).substr((columns - greeting.size()) / 2 - 1, greeting.size()), greeting);
  EXPECT_EQ(local_.characters(20).substr(0, 23), name_prompt + "Ada Lovelace");
  EXPECT_EQ(local_.attribute(20, 12), 4 * 16 + 15) << "the typed name stands in the field's colours";
  EXPECT_EQ(local_.characters(5).substr(9, 3), "\xC9\xCD\xCD") << "the double box's top-left corner";
  EXPECT_EQ(local_.characters(10).substr(11, 2), "\xDB\xDB") << "the box's shadow below it";

  const std::string drawn = as_caller_terminal_draws(received_);
  support::VtermScreen caller;
  caller.feed(drawn);
  for (int row = 1; row <= window_rows; ++row)
    EXPECT_EQ(caller.row_utf8(row), support::cp437_row_utf8(local_.characters(row))) << "row " << row;

  const std::vector<uint8_t> caller_colours = caller_attributes(drawn);
  std::string differences;
  for (int row = 1; row <= window_rows; ++row) {
    for (int col = 1; col <= columns; ++col) {
      const uint8_t theirs = caller_colours[static_cast<size_t>((row - 1) * columns + (col - 1))];
      if (theirs != local_.attribute(row, col))
        differences += describe_attribute(row, col, local_.attribute(row, col), theirs);
    }
  }
  EXPECT_EQ(differences, "") << "cells whose colours differ";
}

}  // namespace
