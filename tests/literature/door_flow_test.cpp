// The literature door's flow on the scripted machine: what each screen shows
// and in what colours, which keys close a page, the pauses, the stop when the
// display cannot show mode 12h.
#include "literature/door_flow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "literature_rig.h"

namespace {

using literature::LiteratureContent;
using literature::VersePage;
using literature_test::DoorRig;

constexpr double ticks_per_second = static_cast<double>(pc::ticks_per_day) / 86400.0;
constexpr uint8_t esc = 27, enter = 13;

LiteratureContent small_content() {
  VersePage page;
  page.top_rule_length = 10;
  page.closing_rule_length = 12;
  page.title_row = "  Tiny";
  page.body_rows = {"  one line", "  ", "    two"};
  page.end_key = esc;
  return LiteratureContent {"Quillpen", 33, "Quillpen", {page}};
}

std::string rule(int length) { return std::string(static_cast<size_t>(length), '-'); }

// The colours of a rule or a shaded text of `length` from `column`.
void expect_pattern(const literature_test::Screen& s, int row, int column, int length,
                    std::array<uint8_t, 5> colours) {
  for (int i = 0; i < length; ++i) {
    if (s.rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1 + i)] == ' ') continue;  // no ink
    const uint8_t expected = i == 0 ? colours[0]
                             : i == 1 ? colours[1]
                             : i == length - 2 ? colours[3]
                             : i == length - 1 ? colours[4]
                                               : colours[2];
    EXPECT_EQ(s.colour(row, column + i), expected) << "row " << row << " column " << column + i;
  }
}
constexpr std::array<uint8_t, 5> rule_colours {15, 7, 8, 7, 15};
constexpr std::array<uint8_t, 5> shade_colours {11, 3, 8, 3, 11};

TEST(DoorFlow, ShowsTheHeaderThenThePageThenTheSignOffAndEndsWithExitCodeZero) {
  DoorRig rig;
  rig.machine.press(support::typed_key('\x1b'), 200);
  rig.run(small_content());
  EXPECT_EQ(rig.exit_code, 0);
  EXPECT_EQ(rig.error, "");
  ASSERT_EQ(rig.screens.size(), 3u);

  const auto& header = rig.screens[0];
  const std::string blanks26(26, ' ');
  EXPECT_EQ(header.row(1), blanks26 + rule(23));
  EXPECT_EQ(header.row(2), blanks26 + "Starlingfold Literature");
  EXPECT_EQ(header.row(3), blanks26 + rule(23));
  EXPECT_EQ(header.row(4), std::string(33, ' ') + "Quillpen");
  EXPECT_EQ(header.row(5), blanks26 + rule(23));
  EXPECT_EQ(header.row(6), "");
  expect_pattern(header, 1, 27, 23, rule_colours);
  expect_pattern(header, 2, 27, 23, shade_colours);
  expect_pattern(header, 4, 34, 8, shade_colours);
  EXPECT_TRUE(header.palette_as_loaded);

  const auto& page = rig.screens[1];
  EXPECT_EQ(page.row(1), rule(10));
  EXPECT_EQ(page.row(2), "  Tiny");
  EXPECT_EQ(page.row(3), rule(10));
  EXPECT_EQ(page.row(4), "  one line");
  EXPECT_EQ(page.row(5), "");
  EXPECT_EQ(page.row(6), "    two");
  EXPECT_EQ(page.row(7), rule(12));
  EXPECT_EQ(page.row(8), "");
  expect_pattern(page, 1, 1, 10, rule_colours);
  expect_pattern(page, 7, 1, 12, rule_colours);
  for (int c = 3; c <= 6; ++c) EXPECT_EQ(page.colour(2, c), 15) << "title column " << c;
  for (int c = 3; c <= 10; ++c)
    if (page.row(4)[static_cast<size_t>(c - 1)] != ' ') {
      EXPECT_EQ(page.colour(4, c), 7) << "body column " << c;
    }
  EXPECT_TRUE(page.palette_as_loaded);

  const auto& sign_off = rig.screens[2];
  EXPECT_EQ(sign_off.row(1), "Quillpen/Starlingfold");
  EXPECT_EQ(sign_off.colour(1, 1), 7);
  EXPECT_EQ(sign_off.colour(1, 9), 15);
  EXPECT_EQ(sign_off.colour(1, 10), 7);
  EXPECT_EQ(sign_off.row(2), "");
  EXPECT_TRUE(sign_off.palette_as_loaded);
  // It ends with the palette up and the sign-off still on the screen.
  EXPECT_TRUE(literature_test::palette_as_loaded(rig.screen, rig.loaded_palette));
}

// A digest of the pixels of the rows the small content draws on.
uint64_t drawn_digest(const vga::Adapter& screen) {
  uint64_t digest = 1469598103934665603u;
  for (int y = 0; y < 8 * vga::cell_height; ++y)
    for (int x = 0; x < vga::width; ++x) digest = (digest ^ screen.pixel(x, y)) * 1099511628211u;
  return digest;
}

TEST(DoorFlow, EveryScreenIsClearedAndDrawnWhileThePaletteIsBlackAndFadesAlternateOutFirst) {
  DoorRig rig;
  rig.machine.press(support::typed_key('\x1b'), 200);
  uint64_t shown = 0;
  bool was_black = false;
  std::string fades;  // 'o' when the palette went black, 'i' when it came back
  std::vector<std::string> drawn_while_lit;
  rig.display.on_frame = [&](size_t frames) {
    bool black = true;
    for (int i = 0; i < 256 && black; ++i) black = rig.screen.dac(i) == vga::DacEntry {};
    const uint64_t digest = drawn_digest(rig.screen);
    if (frames > 1 && digest != shown && !black) drawn_while_lit.push_back("frame " + std::to_string(frames));
    if (black && !was_black) fades += 'o';
    if (literature_test::palette_as_loaded(rig.screen, rig.loaded_palette) && was_black) fades += 'i';
    if (black || literature_test::palette_as_loaded(rig.screen, rig.loaded_palette)) was_black = black;
    shown = digest;
  };
  rig.run(small_content());
  EXPECT_EQ(rig.exit_code, 0);
  EXPECT_EQ(drawn_while_lit, std::vector<std::string> {});
  EXPECT_EQ(fades, "oioioi");  // header, page, sign-off
}

TEST(DoorFlow, TheHeaderStaysAboutTwoSecondsAndTheSignOffAboutOne) {
  DoorRig rig;
  rig.machine.set_time(1000);
  rig.machine.press(support::typed_key('\x1b'), 1500);
  rig.run(small_content());
  ASSERT_EQ(rig.screens.size(), 3u);
  const double header_seconds = (rig.screens[1].tick - rig.screens[0].tick) / ticks_per_second;
  EXPECT_GE(header_seconds, 1.5);
  EXPECT_LE(header_seconds, 2.5);
  const double sign_off_seconds = (rig.machine.now() - rig.screens[2].tick) / ticks_per_second;
  EXPECT_GE(sign_off_seconds, 0.5);
  EXPECT_LE(sign_off_seconds, 1.5);
}

TEST(DoorFlow, KeysOtherThanTheEndKeyAndExtendedKeysLeaveThePage) {
  DoorRig rig;
  rig.machine.press(support::typed_key('x'), 100);
  rig.machine.press(support::typed_key('\r'), 110);
  rig.machine.press(support::extended_key(0x01), 120);  // a key without a character, even Esc's scan code
  rig.machine.press(support::extended_key(0x48), 130);
  rig.machine.press(support::typed_key('\x1b'), 300);
  rig.run(small_content());
  ASSERT_EQ(rig.screens.size(), 3u);
  EXPECT_GE(rig.screens[2].tick, 300u);  // the page stayed up until the Esc
}

TEST(DoorFlow, KeysTypedDuringTheHeaderPauseAreDroppedAndDoNotCloseThePage) {
  DoorRig rig;
  rig.machine.type("\x1b\x1b");                               // waiting before the header shows
  rig.machine.press(support::typed_key('\x1b'), 10);           // during the pause
  rig.machine.press(support::typed_key('\x1b'), 400);          // long after
  rig.run(small_content());
  ASSERT_EQ(rig.screens.size(), 3u);
  EXPECT_GE(rig.screens[2].tick, 400u);
}

TEST(DoorFlow, AnEscTypedWhileThePageFadesInClosesItAsSoonAsTheFadeEnds) {
  DoorRig rig;
  rig.machine.idle_limit = 100'000;  // a page left waiting fails the test quickly
  // The frames: the header's fade out and in (64 each), the page's fade out,
  // then its fade in: the Esc comes in the middle of that one.
  rig.display.on_frame = [&](size_t frames) {
    if (frames == 64 * 3 + 30) rig.machine.type("\x1b");
  };
  rig.run(small_content());
  EXPECT_EQ(rig.exit_code, 0);
  ASSERT_EQ(rig.screens.size(), 3u);
  EXPECT_EQ(rig.screens[1].row(4), "  one line");
  // Closed at the key wait's first look: no time passed on the page (the
  // scripted clock's one tick is the sign-off's pause reading the time).
  EXPECT_LE(rig.screens[2].tick - rig.screens[1].tick, 1u);
}

LiteratureContent two_pages() {
  auto content = small_content();
  auto second = content.pages[0];
  second.body_rows = {"  second page"};
  content.pages[0].end_key = enter;
  second.end_key = esc;
  content.pages.push_back(second);
  return content;
}

TEST(DoorFlow, TwoPagesCloseOnTheirOwnKeysAndEachIgnoresTheOthers) {
  DoorRig rig;
  rig.machine.press(support::typed_key('\x1b'), 100);  // does not close page 1
  rig.machine.press(support::typed_key('\r'), 200);    // closes it
  rig.machine.press(support::typed_key('\r'), 300);    // does not close page 2
  rig.machine.press(support::typed_key('\x1b'), 400);  // closes it
  rig.run(two_pages());
  EXPECT_EQ(rig.exit_code, 0);
  ASSERT_EQ(rig.screens.size(), 4u);
  EXPECT_EQ(rig.screens[1].row(4), "  one line");
  EXPECT_GE(rig.screens[2].tick, 200u);
  EXPECT_LT(rig.screens[2].tick, 300u);
  EXPECT_EQ(rig.screens[2].row(4), "  second page");
  EXPECT_GE(rig.screens[3].tick, 400u);
  EXPECT_EQ(rig.screens[3].row(1), "Quillpen/Starlingfold");
}

TEST(DoorFlow, APauseThatMidnightFallsIntoLastsLikeAnyOther) {
  DoorRig rig;
  rig.machine.set_time(pc::ticks_per_day - 10);  // about half a second before midnight
  rig.machine.press(support::typed_key('\x1b'), pc::ticks_per_day + 200);
  rig.run(small_content());
  ASSERT_EQ(rig.screens.size(), 3u);
  const double header_seconds =
      ((rig.screens[1].tick + pc::ticks_per_day - rig.screens[0].tick) % pc::ticks_per_day) / ticks_per_second;
  EXPECT_GE(header_seconds, 1.5);
  EXPECT_LE(header_seconds, 2.5);
}

TEST(DoorFlow, AFullRowIsFollowedDirectlyByTheNextWithNoEmptyRow) {
  auto content = small_content();
  content.pages[0].top_rule_length = 80;
  content.pages[0].closing_rule_length = 80;
  content.pages[0].body_rows = {std::string(80, 'w'), "  after", "  ", std::string(79, 'v')};
  DoorRig rig;
  rig.machine.press(support::typed_key('\x1b'), 200);
  rig.run(content);
  ASSERT_EQ(rig.screens.size(), 3u);
  const auto& page = rig.screens[1];
  EXPECT_EQ(page.row(1), rule(80));
  EXPECT_EQ(page.row(2), "  Tiny");
  EXPECT_EQ(page.row(3), rule(80));
  EXPECT_EQ(page.row(4), std::string(80, 'w'));
  EXPECT_EQ(page.row(5), "  after");
  EXPECT_EQ(page.row(6), "");
  EXPECT_EQ(page.row(7), std::string(79, 'v'));
  EXPECT_EQ(page.row(8), rule(80));
  EXPECT_EQ(page.row(9), "");
}

TEST(DoorFlow, WithoutADisplayForModeTwelveItStopsWithIllegalFunctionCallAndDrawsNothing) {
  DoorRig rig;
  rig.display.can_open = false;
  rig.run(small_content());
  EXPECT_NE(rig.exit_code, 0);
  EXPECT_EQ(rig.error, "Illegal function call");
  EXPECT_NE(rig.machine.console_output.find("Illegal function call"), std::string::npos);
  EXPECT_TRUE(rig.display.frames.empty());
  EXPECT_FALSE(rig.screen.active());
  EXPECT_EQ(rig.machine.video_mode(), 3);
}

// The nine doors' own contents where the flow shows something particular.
TEST(DoorFlow, QuillaSevenSignsOffWithQuillaOnesHandleUnderItsOwnHeader) {
  const auto seven = literature::quilla07_content();
  const auto one = literature::quilla01_content();
  DoorRig rig;
  rig.machine.press(support::typed_key('\x1b'), 200);
  rig.run(seven);
  ASSERT_EQ(rig.screens.size(), 3u);
  EXPECT_EQ(rig.screens[0].row(4), std::string(28, ' ') + seven.header_handle);
  EXPECT_EQ(seven.header_handle.size(), 20u);
  EXPECT_EQ(rig.screens[2].row(1), one.header_handle + "/Starlingfold");
}

// Every door, page by page: each row where the layout puts it, full rows of
// 80 characters (QUILLA01, 03, 07) followed directly by the next.
struct DoorCase {
  const char* name;
  LiteratureContent (*content)();
};

class EveryDoor : public ::testing::TestWithParam<DoorCase> {};

TEST_P(EveryDoor, ShowsEachPageRowByRowAndClosesItOnItsEndKey) {
  const auto content = GetParam().content();
  DoorRig rig;
  uint32_t at = 200;
  for (const auto& page : content.pages) {
    rig.machine.press(support::typed_key(page.end_key == enter ? '\x1b' : '\r'), at);  // the other key first
    rig.machine.press(support::typed_key(static_cast<char>(page.end_key)), at + 50);
    at += 200;
  }
  rig.run(content);
  EXPECT_EQ(rig.exit_code, 0);
  ASSERT_EQ(rig.screens.size(), content.pages.size() + 2);
  for (size_t p = 0; p < content.pages.size(); ++p) {
    const auto& page = content.pages[p];
    const auto& shown = rig.screens[1 + p];
    // The other key, typed first, left the page up until its own key came.
    EXPECT_GE(rig.screens[2 + p].tick, 200u * (p + 1) + 50) << "page " << p + 1;
    EXPECT_EQ(shown.row(1), rule(page.top_rule_length));
    EXPECT_EQ(shown.row(2), page.title_row);
    EXPECT_EQ(shown.row(3), rule(page.top_rule_length));
    for (size_t i = 0; i < page.body_rows.size(); ++i) {
      std::string expected = page.body_rows[i];
      expected.erase(expected.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown.row(static_cast<int>(4 + i)), expected) << "page " << p + 1 << " row " << i;
    }
    const int closing = static_cast<int>(4 + page.body_rows.size());
    EXPECT_EQ(shown.row(closing), rule(page.closing_rule_length));
    EXPECT_EQ(shown.row(closing + 1), "");
  }
  EXPECT_EQ(rig.screens.back().row(1), content.sign_off_handle + "/Starlingfold");
}

INSTANTIATE_TEST_SUITE_P(Doors, EveryDoor,
                         ::testing::Values(DoorCase {"QUILLA01", literature::quilla01_content},
                                           DoorCase {"QUILLA02", literature::quilla02_content},
                                           DoorCase {"QUILLA03", literature::quilla03_content},
                                           DoorCase {"QUILLA04", literature::quilla04_content},
                                           DoorCase {"QUILLA05", literature::quilla05_content},
                                           DoorCase {"QUILLA06", literature::quilla06_content},
                                           DoorCase {"QUILLA07", literature::quilla07_content},
                                           DoorCase {"QUILLA08", literature::quilla08_content},
                                           DoorCase {"QUILLA09", literature::quilla09_content}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
