// The title: three texts, seven colour steps each, on the virtual clock.
#include "wall/title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wall_rig.h"

namespace {

using wall_test::esc;

// What the watched row showed, and from which tick, each time it changed.
struct Shown {
  std::string row;
  uint8_t attribute;  // of column 40, inside every title text
  uint32_t from;
};

// The scripted machine, watching a row (the title's row 11 unless told
// otherwise) whenever the program reads the tick count: every step of the
// title waits on it. Its clock moves one tick per 50
// reads that find it unchanged, so only a busy wait on the count moves it and
// the reads of the status update between the steps cost no time.
class RowWatchingMachine : public support::ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  std::vector<Shown> shown;
  bool watching = false;
  int watched_row = 11;

 protected:
  uint32_t clock_ticks() override {
    if (++unchanged_reads_ == reads_per_tick) {
      unchanged_reads_ = 0;
      advance(1);
    }
    const uint32_t ticks = now();
    if (watching) {
      const std::string row = row_text(watched_row);
      const uint8_t attribute = attribute_at(watched_row, 40);
      if (shown.empty() || shown.back().row != row || shown.back().attribute != attribute)
        shown.push_back({row, attribute, ticks});
    }
    return ticks;
  }

 private:
  static constexpr int reads_per_tick = 50;
  int unchanged_reads_ = 0;
};

struct TitleRig {
  support::ScratchDir dir;
  RowWatchingMachine machine {dir.path()};
  wall_test::AnsweringLine line;
  fexist::Fexist files {machine};
  hatchtpl::Kit kit {machine, line, files};

  explicit TitleRig(const std::string& graphics_text) {
    wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, wall_test::remote_caller(graphics_text));
    kit.start_kit(tables.texts, tables.settings, tables.method, tables.handshake, tables.irq);
    line.sent.clear();
  }

  // True once row 25 has shown `text` (the carrier notice, for one).
  bool status_row_showed(const std::string& text) const {
    for (const Shown& s : machine.shown)
      if (s.row.find(text) != std::string::npos) return true;
    return false;
  }
};

std::string centred(const std::string& text) {
  std::string row(80, ' ');
  row.replace((80 - text.size()) / 2 - 1, text.size(), text);
  return row;
}

TEST(PlayTitle, GivenAnAnsiCallerWhenPlayedThenEachTextBrightensHoldsAndFadesInNinetySixTicks) {
  TitleRig rig("1");
  const uint32_t start = rig.machine.now();
  rig.machine.watching = true;
  wallscrl::play_title(rig.kit, "Board Of Tests");
  const uint32_t end = rig.machine.now();

  // Each text over the last: the first alone, then the others drawn on top.
  std::string row = centred("Ostrevane's First Official Door Release");
  std::vector<std::string> rows = {row};
  for (const std::string text : {"The Wallscrawl", "Board Of Tests"}) {
    row.replace((80 - text.size()) / 2 - 1, text.size(), text);
    rows.push_back(row);
  }
  // Steps 3 and 4 (both white) show as one change of 22 ticks.
  const struct {
    uint8_t attribute;
    uint32_t ticks;
  } steps[] = {{8, 2}, {7, 2}, {15, 22}, {7, 2}, {8, 2}, {0, 2}};

  std::vector<Shown>& shown = rig.machine.shown;
  while (!shown.empty() && shown.front().row == std::string(80, ' ')) shown.erase(shown.begin());
  ASSERT_EQ(shown.size(), 18u);
  for (size_t text = 0; text < 3; ++text) {
    for (size_t step = 0; step < 6; ++step) {
      SCOPED_TRACE("text " + std::to_string(text + 1) + " change " + std::to_string(step + 1));
      const size_t i = text * 6 + step;
      EXPECT_EQ(shown[i].row, rows[text]);
      EXPECT_EQ(shown[i].attribute, steps[step].attribute);
      const uint32_t next = i + 1 < shown.size() ? shown[i + 1].from : end;
      EXPECT_EQ(next - shown[i].from, steps[step].ticks);
    }
  }
  EXPECT_EQ(end - start, 96u);
}

TEST(PlayTitle, GivenAnAnsiCallerWhenPlayedThenEveryStepMovesToRowElevenAndSendsTheCentredText) {
  TitleRig rig("1");
  wallscrl::play_title(rig.kit, "");
  const std::string move = esc + "[11;1H";
  const std::string first = esc + "[19COstrevane's First Official Door Release";
  const std::string second = esc + "[32CThe Wallscrawl";
  const std::string third = esc + "[39C";  // an empty board name: the prefix alone
  auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = rig.line.sent.find(part); at != std::string::npos; at = rig.line.sent.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(move), 21u);
  EXPECT_EQ(count(first), 7u);
  EXPECT_EQ(count(second), 7u);
  EXPECT_EQ(count(third), 7u);
  EXPECT_EQ(rig.line.sent.find(move), 0u);
}

TEST(PlayTitle, GivenAnAsciiCallerWhenPlayedThenNoColourIsSentAndTheTextIsWrittenSevenTimes) {
  TitleRig rig("0");
  wallscrl::play_title(rig.kit, "Board Of Tests");
  EXPECT_EQ(rig.line.sent.find(esc), std::string::npos);
  size_t n = 0;
  for (size_t at = rig.line.sent.find("The Wallscrawl"); at != std::string::npos;
       at = rig.line.sent.find("The Wallscrawl", at + 1))
    ++n;
  EXPECT_EQ(n, 7u);
}

// A caller who hangs up during the title is let go through the kit's carrier
// exit within a tick or two, as in any key wait, and is sent nothing more of
// the title; with the carrier watch off the title plays to its end.
TEST(PlayTitle, GivenTheCarrierDroppingDuringTheTitleWhenPlayedThenTheCarrierExitEndsTheCallAtOnce) {
  const struct {
    int16_t carrier_watch;
    bool ends;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.carrier_watch);
    TitleRig rig("1");
    hatchtpl::set_kit_setting(rig.kit.state(), 7, c.carrier_watch);
    rig.machine.watched_row = 25;
    rig.machine.watching = true;
    uint32_t dropped_at = 0;
    size_t sent_before_drop = 0;
    rig.line.when_sent("The Wallscrawl", [&] {
      rig.line.set_carrier_lost();
      dropped_at = rig.machine.now();
      sent_before_drop = rig.line.sent.size();
    });
    const uint32_t start = rig.machine.now();
    if (!c.ends) {
      wallscrl::play_title(rig.kit, "Board Of Tests");
      EXPECT_EQ(rig.machine.now() - start, 96u);
      EXPECT_NE(rig.line.sent.find("Board Of Tests", sent_before_drop), std::string::npos);
      continue;
    }
    wall_test::WallRig::expect_program_end([&] { wallscrl::play_title(rig.kit, "Board Of Tests"); });
    ASSERT_TRUE(rig.line.done());
    EXPECT_TRUE(rig.status_row_showed("No Carrier, Communication Lost."));
    EXPECT_EQ(rig.line.sent.substr(sent_before_drop), esc + "[0m");  // only the exit's reset
    // A tick or two to notice, then the notice's KitSettings 4 ticks.
    EXPECT_LE(rig.machine.now() - dropped_at, 18u + 3u);
    EXPECT_LT(rig.machine.now() - start, 96u - 30u);
    EXPECT_EQ(rig.line.calls.back(), "serial_close");
  }
}

}  // namespace
