// A file display in runs: once a supervision has found nothing, and while
// the machine and the line promise their answers stand, the pieces go out in
// runs with one look after each. Each case shows the same art twice: piece
// by piece, as on a machine that never promises, and in runs. Something
// happens during the display (a key, a hot key, the clock, the carrier, the
// disk); in runs it is seen after the run it came in, so the piece by piece
// display gets it after the piece that run ended with. Both must then send
// the same bytes and leave the same screen, cursor, colour and call state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/bios_keys.h"
#include "pc/program_end.h"

namespace {

using kit_test::KitRig;

// ANSI art of about `bytes`: coloured glyph runs, code page 437 blocks,
// cursor moves, a clear now and then, and line ends enough to scroll.
std::string art(size_t bytes) {
  std::string s;
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  while (s.size() < bytes) {
    switch (next(8)) {
      case 0: s += "\x1b[" + std::to_string(30 + next(8)) + ";" + std::to_string(40 + next(8)) + "m"; break;
      case 1: s += next(2) ? "\x1b[1m" : "\x1b[0m"; break;
      case 2: s += std::string(1 + next(20), static_cast<char>(0xB0 + next(4))); break;
      case 3: s += "\r\n"; break;
      case 4: s += "\x1b[" + std::to_string(1 + next(9)) + "C"; break;
      case 5:
        s += next(40) == 0 ? "\x1b[2J" : "\x1b[" + std::to_string(1 + next(23)) + ";" + std::to_string(1 + next(80)) + "H";
        break;
      default: s += std::string("The wall of the board, ").substr(0, 1 + next(22)); break;
    }
  }
  return s;
}

const std::string art_text = art(30000);

struct Outcome {
  std::string sent;
  std::vector<uint8_t> screen;
  int16_t cursor_row = 0, cursor_col = 0, attribute = 0;
  int32_t call_start = 0;
  std::optional<int> exit_code;  // when the program ended
  size_t seen_at = 0;            // bytes sent when the event was first looked for
  int key_polls = 0;
  size_t keys_left = 0;          // in the key buffer once the display is over
};

using Event = std::function<void(KitRig&)>;

// An event that ends the call: the clock moves again from there on, for the
// waits of the way out.
Event ending(Event event) {
  return [event](KitRig& rig) {
    event(rig);
    rig.machine.idle_step = 1;
  };
}

struct Display {
  KitRig rig;
  std::string path;

  explicit Display(const std::string& minutes = "60") {
    rig.start("1", "1", minutes);
    rig.machine.idle_step = 0;  // the clock moves only by the events
    path = rig.dir.write("art.ans", art_text);
  }

  Outcome show() {
    Outcome o;
    try {
      rig.kit.display_file("art.ans", 0);
    } catch (const pc::ProgramEnd& end) {
      o.exit_code = end.exit_code;
    }
    o.sent = rig.line.sent;
    o.screen.assign(rig.machine.text_screen(), rig.machine.text_screen() + pc::screen_bytes);
    o.cursor_row = rig.local().cursor_row;
    o.cursor_col = rig.local().cursor_col;
    o.attribute = rig.local().current_attribute;
    o.call_start = rig.state().call_start;
    o.keys_left = rig.machine.keys_waiting();
    for (const auto& call : rig.machine.interrupt_log) o.key_polls += call.vector == 0x16 ? 1 : 0;
    return o;
  }

  // In runs: the promise holds but once, at the first look after `after`
  // bytes have gone out, where the event comes; its bytes sent are noted at
  // the supervision that follows (its first keyboard poll).
  Outcome in_runs(size_t after, const Event& event) {
    bool fired = false, seen = false;
    size_t seen_at = 0;
    rig.line.promise_unchanged_answers = true;
    rig.machine.unchanged_answers = [&](bool) {
      if (fired || rig.line.sent.size() < after) return true;
      if (event) event(rig);
      fired = true;
      return false;
    };
    rig.machine.answer = [&](uint8_t vector, const pc::Registers&, pc::Registers&) {
      if (fired && !seen && vector == 0x16) {
        seen = true;
        seen_at = rig.line.sent.size();
      }
      return false;
    };
    Outcome o = show();
    o.seen_at = seen_at;
    return o;
  }

  // Piece by piece: the event comes once `at` bytes have gone out, before
  // the supervision of the piece that sent them (at the local screen's
  // cursor placement, the first call after a send).
  Outcome by_pieces(size_t at, const Event& event) {
    bool fired = false;
    rig.machine.answer = [&](uint8_t, const pc::Registers&, pc::Registers&) {
      if (!fired && at > 0 && rig.line.sent.size() >= at) {
        fired = true;
        if (event) event(rig);
      }
      return false;
    };
    return show();
  }
};

void expect_same(const Outcome& runs, const Outcome& pieces) {
  EXPECT_EQ(runs.sent.size(), pieces.sent.size());
  EXPECT_TRUE(runs.sent == pieces.sent) << "the bytes to the caller differ";
  EXPECT_TRUE(runs.screen == pieces.screen) << "the local screen differs";
  EXPECT_EQ(runs.cursor_row, pieces.cursor_row);
  EXPECT_EQ(runs.cursor_col, pieces.cursor_col);
  EXPECT_EQ(runs.attribute, pieces.attribute);
  EXPECT_EQ(runs.call_start, pieces.call_start);
  EXPECT_EQ(runs.exit_code, pieces.exit_code);
  EXPECT_EQ(runs.keys_left, pieces.keys_left);
}

TEST(DisplayRuns, GivenSomethingHappeningDuringADisplayWhenItRunsInRunsThenAllIsAsPieceByPieceWithItSeenAfterTheRun) {
  const struct {
    const char* what;
    std::string minutes;
    Event event;
    bool stops_early;
    size_t after = 7000;  // bytes sent before it comes
  } cases[] = {
      {"nothing happens", "60", nullptr, false},
      {"a key in the last run", "60", [](KitRig& r) { r.machine.type("x"); }, false, art_text.size() - 50},
      {"the stop key", "60", [](KitRig& r) { r.machine.type("S"); }, true},
      {"another key, read and dropped", "60", [](KitRig& r) { r.machine.type("x"); }, false},
      {"a hot key for one minute more", "60", [](KitRig& r) { r.machine.press(pc::BiosKey {0, 0x83, true}); }, false},
      {"a hot key for one minute less, with one left", "1",
       ending([](KitRig& r) { r.machine.press(pc::BiosKey {0, 0x82, true}); }), true},
      {"a minute passes", "60", [](KitRig& r) { r.machine.advance(18 * 61); }, false},
      {"the carrier drops", "60", ending([](KitRig& r) { r.line.set_carrier_lost(); }), true},
      {"the disk fails", "60", ending([](KitRig& r) { r.machine.inject_disk_fault(r.dir.path(), pc::DiskFault {}); }),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t after = c.after;
    Display runs(c.minutes);
    const Outcome in_runs = runs.in_runs(c.event ? after : art_text.size() * 2, c.event);
    if (c.event) {
      ASSERT_GE(in_runs.seen_at, after);
      ASSERT_LT(in_runs.seen_at, after + 2048) << "seen a run or so after it came";
    }
    Display pieces(c.minutes);
    const Outcome by_pieces = pieces.by_pieces(in_runs.seen_at, c.event);
    expect_same(in_runs, by_pieces);
    EXPECT_EQ(in_runs.sent.size() < art_text.size(), c.stops_early);
    // The runs went: far fewer keyboard polls than one supervision a piece.
    if (!c.stops_early) {
      EXPECT_LT(in_runs.key_polls * 20, by_pieces.key_polls);
    }
  }
}

// The refreshes a run skips would have written the status row over what the
// art put there: with the emulator's window over that row, no run goes.
TEST(DisplayRuns, GivenTheLocalWindowOverTheStatusRowWhenTheArtScrollsThereThenThePiecesGoOneByOne) {
  Display runs, pieces;
  for (Display* d : {&runs, &pieces}) d->rig.local().set_local_window(1, 1, 80, 25);
  const Outcome in_runs = runs.in_runs(art_text.size() * 2, nullptr);
  const Outcome by_pieces = pieces.by_pieces(0, nullptr);
  expect_same(in_runs, by_pieces);
  EXPECT_EQ(in_runs.key_polls, by_pieces.key_polls);
}

// A display that may not be stopped polls no keys: its runs rest on the tick
// count alone, asked for without the key status.
TEST(DisplayRuns, GivenADisplayThatMayNotBeStoppedWhenItRunsInRunsThenOnlyTheTickCountIsAskedFor) {
  Display runs, pieces;
  for (Display* d : {&runs, &pieces}) d->rig.state().display_abortable = 0;
  std::vector<bool> asked_for_keys;
  runs.rig.machine.unchanged_answers = [&](bool key_status) {
    asked_for_keys.push_back(key_status);
    return true;
  };
  const Outcome in_runs = runs.show();
  const Outcome by_pieces = pieces.by_pieces(0, nullptr);
  expect_same(in_runs, by_pieces);
  ASSERT_FALSE(asked_for_keys.empty());
  EXPECT_LT(asked_for_keys.size(), art_text.size() / 12 / 20) << "the runs went";
  EXPECT_EQ(std::count(asked_for_keys.begin(), asked_for_keys.end(), true), 0);
}

}  // namespace
