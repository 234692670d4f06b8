// QUILLA01 and QUILLA02 as built, in a window on a virtual X display: the
// screens they show, the keys that close their pages, their exit codes; and
// with no display at all, the stop with "Illegal function call".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "literature/content.h"
#include "support/door_process.h"
#include "support/scratch_dir.h"
#include "virtual_display.h"

namespace {

using e2e_literature::Screenshot;
using e2e_literature::VirtualDisplay;
using namespace std::chrono_literals;

// Compared exactly with screen pixels, so a colour still on its way up in a fade does not match
// and the waits below last until the fade is over.
constexpr uint32_t white = 0xFFFFFF, light_grey = 0xAAAAAA, light_cyan = 0x55FFFF;

// Gives an empty string when DOORS_BIN is unset, which the tests turn into a failure before they
// launch anything.
std::string program(const std::string& name) {
  const char* bin = std::getenv("DOORS_BIN");
  return bin ? std::string(bin) + "/" + name : std::string();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every test gets its own X server, scratch directory and program. Members are destroyed in
// reverse order, so `door` goes before the directory it runs in and the display it draws on.
class QuillaWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program("quilla01").empty()) GTEST_FAIL() << "DOORS_BIN is not set";
    if (!display.available()) GTEST_SKIP() << display.why_unavailable();
  }

  // Launches the program on this test's own display. Call it before the first `wait_for` and
  // before any use of `door`, which is null until then.
  void start(const std::string& name) {
    support::DoorLaunch launch;
    launch.program = program(name);
    launch.directory = dir.path();
    launch.environment = {{"DISPLAY", display.name()}, {"WAYLAND_DISPLAY", std::nullopt},
                          {"SDL_VIDEODRIVER", std::nullopt}};
    launch.stderr_fd = -1;
    launch.log_path = dir.file("stderr.log");
    door = std::make_unique<support::DoorProcess>(launch);
  }

  // Takes screenshots until one satisfies `shows` (a deadline only against a hang).
  Screenshot wait_for(const std::string& what, const std::function<bool(const Screenshot&)>& shows) {
    // A steady clock keeps the limit right if the system time is changed during the run.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::optional<Screenshot> last;
    while (std::chrono::steady_clock::now() < deadline) {
      last = display.screenshot();
      // A screenshot that could not be taken is simply tried again after the pause, since the
      // server may be briefly unable to deliver one.
      if (last && shows(*last)) return *last;
      std::this_thread::sleep_for(100ms);
    }
    // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on to its next
    // key or wait. The last screenshot is returned, or an empty one whose rows all read as blank.
    ADD_FAILURE() << "the screen never showed " << what << "; its rows 1 to 4 were:\n"
                  << (last ? last->row(1) + "\n" + last->row(2) + "\n" + last->row(3) + "\n" + last->row(4) : "(none)")
                  << "\n" << mismatch << "\nstderr: " << read_file(dir.file("stderr.log"));
    return last.value_or(Screenshot {});
  }

  // The header, fully faded in: the rules in white at their ends, the series
  // title and the handle shaded in light cyan at theirs.
  static bool shows_header(const Screenshot& s, const literature::LiteratureContent& content) {
    // Twenty-six blanks put the title's first letter in column 27, the cell checked for light
    // cyan; likewise the handle starts one column after its indent. The text can match while the
    // colours are still fading, so both are needed.
    return s.row(2) == std::string(26, ' ') + literature::series_title &&
           s.row(4) == std::string(static_cast<size_t>(content.handle_indent), ' ') + content.header_handle &&
           s.cell_in(1, 27, white) && s.cell_in(2, 27, light_cyan) &&
           s.cell_in(4, content.handle_indent + 1, light_cyan);
  }
  // A page, fully faded in: the title in white, its body rows in light grey.
  bool shows_page(const Screenshot& s, const literature::VersePage& page) {
    if (s.row(2) != page.title_row || !s.cell_in(2, 3, white)) return false;
    // Body row 0 stands on screen row 4, so row i is compared with row 4 + i.
    for (size_t i = 0; i < page.body_rows.size(); ++i) {
      std::string expected = page.body_rows[i];
      // `Screenshot::row` drops trailing blanks, so the expected text must lose them too. For a
      // row of blanks only, the search gives npos, npos + 1 wraps to 0, and the whole string is
      // erased.
      expected.erase(expected.find_last_not_of(' ') + 1);
      if (s.row(static_cast<int>(4 + i)) != expected) {
        mismatch = "row " + std::to_string(4 + i) + " shows \"" + s.row(static_cast<int>(4 + i)) + "\", not \"" +
                   expected + "\"";
        return false;
      }
    }
    // The first row with text: light grey.
    for (size_t i = 0; i < page.body_rows.size(); ++i) {
      // One lit cell stands for the colour of the whole body. The string index counts from 0 and
      // screen columns from 1: text at index 5 of body row 0 is checked at row 4, column 6.
      const size_t at = page.body_rows[i].find_first_not_of(' ');
      if (at != std::string::npos) return s.cell_in(static_cast<int>(4 + i), static_cast<int>(at) + 1, light_grey);
    }
    // A page whose body is all blank has no cell to test, so matching rows are enough.
    return true;
  }
  // The handle starts in column 1, so the slash follows at its length plus one: column 7 for a
  // handle of six characters. The two cells checked must differ in colour, grey for the handle and
  // white for the slash.
  static bool shows_sign_off(const Screenshot& s, const literature::LiteratureContent& content) {
    return s.row(1) == content.sign_off_handle + "/Starlingfold" && s.cell_in(1, 1, light_grey) &&
           s.cell_in(1, static_cast<int>(content.sign_off_handle.size()) + 1, white);
  }

  VirtualDisplay display;
  support::ScratchDir dir;
  std::unique_ptr<support::DoorProcess> door;
  std::string mismatch;  // what the last page looked for and did not find
};

TEST_F(QuillaWindow, QuillaOneShowsItsHeaderThenItsPageWhichEscClosesAndEndsWithExitCodeZero) {
  const auto content = literature::quilla01_content();
  start("quilla01");
  wait_for("the header", [&](const Screenshot& s) { return shows_header(s, content); });
  wait_for("the page", [&](const Screenshot& s) { return shows_page(s, content.pages[0]); });
  // Sent only after the page has been waited for, so that the key answers the page and not the
  // header.
  ASSERT_TRUE(display.key("Escape"));
  wait_for("the sign-off", [&](const Screenshot& s) { return shows_sign_off(s, content); });
  // The exit code is an optional, and one without a value never equals 0, so a missing exit code
  // fails here as well.
  EXPECT_EQ(door->wait_exit(20s), 0) << read_file(dir.file("stderr.log"));
}

TEST_F(QuillaWindow, QuillaTwoClosesItsFirstPageOnEnterAndItsSecondOnEsc) {
  const auto content = literature::quilla02_content();
  start("quilla02");
  wait_for("the header", [&](const Screenshot& s) { return shows_header(s, content); });
  wait_for("page 1", [&](const Screenshot& s) { return shows_page(s, content.pages[0]); });
  ASSERT_TRUE(display.key("Return"));
  // Seeing the second page's own text proves that Enter closed the first page without ending the
  // program.
  wait_for("page 2", [&](const Screenshot& s) { return shows_page(s, content.pages[1]); });
  ASSERT_TRUE(display.key("Escape"));
  wait_for("the sign-off", [&](const Screenshot& s) { return shows_sign_off(s, content); });
  EXPECT_EQ(door->wait_exit(20s), 0) << read_file(dir.file("stderr.log"));
}

TEST_F(QuillaWindow, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
  const auto content = literature::quilla01_content();
  start("quilla01");
  wait_for("the header", [&](const Screenshot& s) { return shows_header(s, content); });
  // The header wait before this ensures that the window exists; `close_window` finds it by its
  // exact title and returns false if there is none.
  ASSERT_TRUE(display.close_window("QUILLA01"));
  EXPECT_EQ(door->wait_exit(10s), 0) << read_file(dir.file("stderr.log"));
}

// One way of having no usable display; `name` becomes the last part of the test's name.
struct NoDisplayCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> environment;
};

// Separate from the `QuillaWindow` fixture, so these cases need no Xvfb and still run where the
// window tests are skipped.
class QuillaWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(QuillaWithoutDisplay, StopsWithIllegalFunctionCallAndAFailingExitCode) {
  if (program("quilla01").empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  support::ScratchDir dir;
  support::DoorLaunch launch;
  launch.program = program("quilla01");
  launch.directory = dir.path();
  launch.environment = GetParam().environment;
  launch.log_path = dir.file("output.log");
  support::DoorProcess door(launch);
  const auto code = door.wait_exit(20s);
  // Stops here if there is no exit code, because the next line dereferences it.
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  EXPECT_NE(read_file(dir.file("output.log")).find("Illegal function call"), std::string::npos)
      << read_file(dir.file("output.log"));
}

// Three cases: no display variables at all, a DISPLAY that names a server, and SDL's dummy driver,
// which can open a window that nobody sees. The program must refuse the last one too. The names go
// into gtest's test names, so keep them unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Displays, QuillaWithoutDisplay,
    ::testing::Values(NoDisplayCase {"none", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
                      NoDisplayCase {"gone", {{"DISPLAY", ":59999"}, {"WAYLAND_DISPLAY", std::nullopt}}},
                      NoDisplayCase {"dummy", {{"DISPLAY", std::nullopt},
                                               {"WAYLAND_DISPLAY", std::nullopt},
                                               {"SDL_VIDEODRIVER", "dummy"}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
