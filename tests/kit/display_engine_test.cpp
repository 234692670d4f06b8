// The display engine on a started kit: texts and files in pieces, files by
// lines with the More prompt, the stop, pause and hot keys, the end wait, the
// entry points, the raw sender and the program's directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/dos_messages.h"
#include "kit_fixture.h"
#include "pc/program_end.h"

namespace {

using namespace std::string_literals;
using kit_test::crlf;
using kit_test::KitFixture;
using kit_test::KitRig;

// Goes out ahead of the file's own bytes in modes 6 and 8; modes 7 and 9 send pause_header
// instead, and modes 4, 5 and 10 send no header.
const std::string stop_pause_header = "\fPress S to Stop or P to Pause" + crlf + crlf;
const std::string pause_header = "\fPress P to Pause" + crlf + crlf;
const std::string more_prompt = "More Y/N ? ";
// The prompt is 11 characters and the echoed answer one more, so 12 backspaces bring the cursor
// back to where the prompt began. The same 12 are expected after Enter, which echoes nothing.
const std::string after_more = std::string(12, '\b');
const std::string missing_notice = crlf + crlf + "Data file not found." + crlf + crlf;

// Runs actions at the first interrupt the program issues after the line has
// sent a trigger text (a write places the local cursor through the BIOS, so
// that is at once): a caller answering a prompt, a disk failing mid-file.
class WhenSent {
 public:
  // The hook captures this object's address, which is why copying is deleted and the destructor
  // clears the hook. A rig has one such hook: a second WhenSent on the same rig would replace the
  // first, and destroying either clears it.
  explicit WhenSent(KitRig& rig) : rig_(rig) {
    rig_.machine.answer = [this](uint8_t, const pc::Registers&, pc::Registers&) {
      fire();
      return false;
    };
  }
  ~WhenSent() { rig_.machine.answer = nullptr; }
  WhenSent(const WhenSent&) = delete;
  WhenSent& operator=(const WhenSent&) = delete;

  WhenSent& then(std::string trigger, std::function<void()> action) {
    // Steps run in the order they were added, and a trigger is searched for only past the end of
    // the one before it. Adding the same trigger twice therefore waits for two separate
    // occurrences in the output.
    steps_.emplace_back(std::move(trigger), std::move(action));
    return *this;
  }
  // The caller's terminal sends `bytes` once `trigger` has been sent.
  WhenSent& caller_answers(std::string trigger, const std::string& bytes) {
    // The bytes are captured by copy, since the action runs long after the caller's temporary
    // string is gone.
    return then(std::move(trigger), [this, bytes] { rig_.line.queue_input(bytes); });
  }
  // Also true when no step was ever added, so it proves something only after then() or
  // caller_answers().
  bool done() const { return next_ == steps_.size(); }

 private:
  void fire() {
    // One interrupt can run several steps when their triggers have already gone out.
    while (next_ < steps_.size()) {
      // searched_ is an offset into line.sent, so the text may only grow while this object lives.
      // Tests that reuse the line clear it before they build a WhenSent.
      const size_t at = rig_.line.sent.find(steps_[next_].first, searched_);
      if (at == std::string::npos) return;
      searched_ = at + steps_[next_].first.size();
      // Both positions move on before the action runs, so an action that itself raises an
      // interrupt finds the next step here and does not run its own again.
      steps_[next_++].second();
    }
  }

  KitRig& rig_;
  std::vector<std::pair<std::string, std::function<void()>>> steps_;
  size_t next_ = 0;
  size_t searched_ = 0;
};

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + crlf;
  return text;
}

// What a paged display of numbered_lines(count) sends when every prompt is
// answered with `echo` (empty for Enter) and the display goes on.
std::string paged_output(const std::string& header, int count, const std::set<int>& held_lines,
                         const std::string& echo) {
  std::string out = header;
  for (int i = 1; i <= count; ++i) {
    if (held_lines.count(i)) out += more_prompt + echo + after_more;
    out += "Line " + std::to_string(i) + crlf;
  }
  return out;
}

// The day's ticks are added before the subtraction so the unsigned value cannot wrap below zero at
// midnight: from 100 ticks before midnight to tick 50 gives 150. A span of a whole day or more
// loses its full days.
uint32_t ticks_between(uint32_t from, uint32_t to) { return (to + pc::ticks_per_day - from) % pc::ticks_per_day; }

class RunDisplay : public KitFixture {
 protected:
  void SetUp() override { start(); }

  // run_display changes both its mode and its key list. The mode here is a local copy whose change
  // is lost; the list is handed back, so a test can see which key was taken or that the list was
  // only upper-cased.
  std::string show(const std::string& source, int16_t mode, std::string keys = "") {
    kit.run_display(source, mode, keys);
    return keys;
  }
};

// ------------------------------------------------------------ text pieces

TEST_F(RunDisplay, GivenATextOf25CharactersWhenShownThenItGoesOutInPiecesOf12And12And1) {
  const std::string text = "abcdefghijklmnopqrstuvwxy";
  show(text, 2);
  EXPECT_EQ(line.sends, (std::vector<std::string>{"abcdefghijkl", "mnopqrstuvwx", "y"}));
  EXPECT_EQ(machine.row_text(1).substr(0, 25), text);
}

TEST_F(RunDisplay, GivenAnEmptyTextInMode1WithAListWhenShownThenNothingIsSentAndAListedKeyIsAwaited) {
  // The x is not in the list, so the wait reads and drops it; the b then ends the wait. An empty
  // buffer afterwards shows that both were read.
  machine.type("xb");
  EXPECT_EQ(show("", 1, "ab"), "B");
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

TEST_F(RunDisplay, GivenModesOutsideOneToNineWhenShownThenBelowOneIsATextAndAboveNineAFileWithoutHeader) {
  // The file exists in all four cases, so a mode below one that sends "ten.txt" shows that the
  // source was taken as text and not opened. As a file, its 16 bytes go out as 12 and 4.
  dir.write("ten.txt", "0123456789ABCDEF");
  const struct {
    int16_t mode;
    std::string source;
    std::vector<std::string> sends;
  } cases[] = {
      {0, "ten.txt", {"ten.txt"}},
      {-4, "ten.txt", {"ten.txt"}},
      {10, "ten.txt", {"0123456789AB", "CDEF"}},
      {32767, "ten.txt", {"0123456789AB", "CDEF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    line.sends.clear();
    show(c.source, c.mode, "z");  // no end wait: a listed key never comes
    EXPECT_EQ(line.sends, c.sends);
  }
}

// ------------------------------------------------------------ file pieces

TEST_F(RunDisplay, GivenAFileOf30BytesWhenShownInMode5ThenItGoesOutUnchangedIn12And12And6Bytes) {
  // The s suffix keeps the zero byte and what follows it in the string; a plain literal would end
  // there. Neither the Ctrl-Z nor the zero byte may end the file or be dropped from the output.
  const std::string art = "\x1b[31mRED\x1a\0 after the end mark."s;
  ASSERT_EQ(art.size(), 30u);
  dir.write("art.ans", art);
  show("art.ans", 5);
  EXPECT_EQ(line.sends, (std::vector<std::string>{art.substr(0, 12), art.substr(12, 12), art.substr(24)}));
  EXPECT_EQ(machine.row_text(1).substr(0, 3), "RED");
  EXPECT_EQ(machine.attribute_at(1, 1), 4);  // the escape sequence acted on the local screen
}

TEST_F(RunDisplay, GivenAFileFarLargerThanOneReadWhenShownThenEveryPieceIs12BytesAndAllOfItGoesOutInOrder) {
  std::string art;
  // 200,005 is 16,667 pieces of 12 bytes and one byte over. The 26-letter cycle does not line up
  // with 12-byte pieces, so neighbouring pieces differ and a lost or swapped one shows in the
  // comparison.
  for (int i = 0; i < 200'005; ++i) art += static_cast<char>('a' + i % 26);
  dir.write("big.ans", art);
  show("big.ans", 5);
  ASSERT_EQ(line.sends.size(), 200'005u / 12 + 1);
  std::string shown;
  // Stops before the last piece, which is the single byte left over and is checked on its own
  // below.
  for (size_t i = 0; i + 1 < line.sends.size(); ++i) {
    ASSERT_EQ(line.sends[i].size(), 12u) << "piece " << i;
    shown += line.sends[i];
  }
  EXPECT_EQ(line.sends.back(), art.substr(art.size() - 1));
  EXPECT_EQ(shown + line.sends.back(), art);
}

TEST_F(RunDisplay, GivenAnEmptyFileWhenShownThenOnlyTheHeaderGoesOutAndLineModesBecomePieceModes) {
  dir.write("empty.txt", "");
  const struct {
    int16_t mode;
    std::string sent;
    int16_t mode_after;
  } cases[] = {
      {4, "", 4},  {5, "", 5},  {6, stop_pause_header, 6}, {7, pause_header, 7},
      {8, stop_pause_header, 6}, {9, pause_header, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    line.sent.clear();
    // A copy, because run_display takes the mode by reference and writes back 6 for 8 and 7 for 9
    // when the file is empty.
    int16_t mode = c.mode;
    std::string keys = "q";
    if (mode == 4) machine.type("q");  // ends its end wait
    kit.run_display("empty.txt", mode, keys);
    EXPECT_EQ(line.sent, c.sent);
    EXPECT_EQ(mode, c.mode_after);
    EXPECT_EQ(machine.keys_waiting(), 0u);
  }
  // The form feed that opens the header clears the local screen, so the last case's header stands
  // in row 1 whatever the earlier cases showed.
  EXPECT_EQ(machine.row_text(1).substr(0, 16), "Press P to Pause");
}

TEST_F(RunDisplay, GivenAMissingFileWhenShownThenOnlyTheNoticeGoesOutAfterWhichItWaitsAndTheListIsUpperCased) {
  // Mode 4 would otherwise wait for a listed key, and modes 6 and 8 would send a header. With no
  // file none of that happens, and mode 8 is not turned into 6 either.
  for (int16_t mode : {int16_t{4}, int16_t{6}, int16_t{8}}) {
    SCOPED_TRACE(mode);
    line.sent.clear();
    const uint32_t before = machine.now();
    int16_t shown_mode = mode;
    std::string keys = "ab";
    kit.run_display("nothere.ans", shown_mode, keys);
    EXPECT_EQ(line.sent, missing_notice);
    EXPECT_EQ(keys, "AB");
    EXPECT_EQ(shown_mode, mode);
    EXPECT_GE(ticks_between(before, machine.now()), 71u);  // KitSettings 5: 72 ticks
  }
}

// ------------------------------------------------------------ keys while showing

TEST_F(RunDisplay, GivenTheStopKeyInEitherCaseWhenAMode6FileIsShownThenItStopsAfterThePieceBeforeIt) {
  dir.write("long.txt", std::string(60, '#'));
  for (const char* key : {"s", "S"}) {
    SCOPED_TRACE(key);
    line.sent.clear();
    // The key is already waiting when the display starts, yet keys are looked at only after a
    // piece has gone out, so the header and the first 12 of 60 bytes still reach the caller.
    machine.type(key);
    kit.display_file("long.txt", 0);
    EXPECT_EQ(line.sent, stop_pause_header + std::string(12, '#'));
    EXPECT_EQ(machine.keys_waiting(), 0u);
  }
}

TEST_F(RunDisplay, GivenTheStopKeyWhenAMode7FileIsShownThenTheKeyIsReadAndDropped) {
  dir.write("long.txt", std::string(60, '#'));
  machine.type("S");
  // The second argument picks the header and keys: 0 shows as mode 6, where S stops, and 1 as mode
  // 7, where only the pause is offered.
  kit.display_file("long.txt", 1);
  EXPECT_EQ(line.sent, pause_header + std::string(60, '#'));
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

TEST_F(RunDisplay, GivenTheStopKeyWhenAPagedFileIsShownThenItStopsAfterTheLineBeforeIt) {
  dir.write("lines.txt", numbered_lines(5));
  machine.type("s");
  kit.display_file_paged("lines.txt", 0);
  EXPECT_EQ(line.sent, stop_pause_header + "Line 1" + crlf);
}

TEST_F(RunDisplay, GivenTheStopKeyInMode3WhenATextIsShownThenItEndsAndTheListBecomesS) {
  machine.type("s");
  std::string answer;
  std::string keys = "xy";
  // Flag 2 selects mode 3, where S ends the text although it is not in the list "xy"; the list is
  // then replaced by the key that stopped it.
  kit.prompt_key_from_list("A text of more than twelve characters", keys, answer, 2);
  EXPECT_EQ(line.sends, (std::vector<std::string>{"A text of mo"}));
  EXPECT_EQ(keys, "S");
  EXPECT_EQ(answer, "S");
}

TEST_F(RunDisplay, GivenAListedKeyWhenAText2IsShownThenItEndsAtOnceAndTheListIsCutToThatKey) {
  machine.type("c");
  EXPECT_EQ(show("twelve chars and more of it", 2, "abc"), "C");
  EXPECT_EQ(line.sends, (std::vector<std::string>{"twelve chars"}));
}

TEST_F(RunDisplay, GivenKeysMayNotActWhenATextIsShownThenTheKeysStayWaitingButTheEndWaitReadsThem) {
  hatchtpl::set_display_abortable(state(), 0);
  machine.type("a");
  // Mode 2 has no end wait, so the "A" here is just the list upper-cased, not the waiting key; the
  // count below shows that the key was never read.
  EXPECT_EQ(show("a text of twenty-five ch.", 2, "a"), "A");
  EXPECT_EQ(line.sent, "a text of twenty-five ch.");
  EXPECT_EQ(machine.keys_waiting(), 1u);

  line.sent.clear();
  std::string keys = "ab";
  std::string answer;
  // The b queues behind the a left over from the first half. Flag 0 gives mode 1, whose end wait
  // reads in order, so it takes the a and leaves the b.
  machine.type("b");
  kit.prompt_key_from_list("a prompt of sixteen", keys, answer, 0);
  EXPECT_EQ(line.sent, "a prompt of sixteen");
  EXPECT_EQ(answer, "A");  // the key left waiting earlier ends the wait
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

TEST_F(RunDisplay, GivenKeysMayNotActWhenAFileIsShownThenTheStopKeyStaysWaiting) {
  hatchtpl::set_display_abortable(state(), 0);
  dir.write("long.txt", std::string(30, '#'));
  machine.type("s");
  kit.display_file("long.txt", 0);
  EXPECT_EQ(line.sent, stop_pause_header + std::string(30, '#'));
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

// Key repeat on a held Alt-= or Alt-minus queues the sysop's time key again
// and again while a file is shown: each press is a minute, and the display
// goes on at once, with no wait for a key that never comes.
TEST_F(RunDisplay, GivenThreeTimeKeysQueuedDuringAFileDisplayWhenShownThenAllAreAppliedAndTheDisplayRunsToItsEnd) {
  dir.write("long.txt", std::string(60, '#'));
  const struct {
    char key;
    int32_t moved;
  } cases[] = {{'=', 3 * 60}, {'-', -3 * 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    line.sent.clear();
    const int32_t call_start = state().call_start;
    WhenSent sysop(*this);
    // Pressed once the header is out, so the keys arrive during the display and not before it.
    sysop.then(stop_pause_header, [this, &c] {
      for (int i = 0; i < 3; ++i) machine.press(support::alt_key(c.key));
    });
    const uint32_t before = machine.now();
    kit.display_file("long.txt", 0);
    EXPECT_TRUE(sysop.done());
    EXPECT_EQ(line.sent, stop_pause_header + std::string(60, '#'));
    EXPECT_EQ(state().call_start, call_start + c.moved);
    EXPECT_EQ(machine.keys_waiting(), 0u);
    EXPECT_LT(ticks_between(before, machine.now()), 18u);  // no key wait: not a clock second idled
  }
}

// ------------------------------------------------------------ the pause

class DisplayPause : public RunDisplay {
 protected:
  // The call starts shortly before midnight, so a pause can be made to span it.
  void SetUp() override {
    // Set before start(), so that the call itself begins on this clock. 2000 ticks leave room for
    // a pause of about 270 before midnight; the midnight test moves the clock closer.
    machine.set_time(pc::ticks_per_day - 2000);
    start();
    // Exactly 12 characters, so the file is one piece and the display makes a single key check
    // after it.
    dir.write("one.txt", "twelve bytes");
  }

  // Shows a file of one piece, so the pause is the last thing the display does.
  uint32_t pause_ticks() {
    line.sent.clear();
    const uint32_t before = machine.now();
    kit.display_file("one.txt", 0);
    EXPECT_EQ(line.sent, stop_pause_header + "twelve bytes");
    return ticks_between(before, machine.now());
  }
};

// The pause counts clock seconds (the tick count / 18): it ends in the clock
// second KitSettings 2 seconds after the one it began in, at that second's
// first ticks, however far into its own second it began. The display is
// made to reach its key check at a chosen tick of a clock second.
TEST_F(DisplayPause, GivenThePauseKeyInEitherCaseWhenNoKeyFollowsThenThePauseEndsAfterTheLongestPause) {
  const struct {
    const char* key;
    uint32_t tick_in_second;
  } cases[] = {{"p", 0}, {"P", 0}, {"p", 6}, {"P", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " from tick " << c.tick_in_second);
    machine.type(c.key);
    // Two clock seconds ahead, so the clock is set forward, never back. From tick 180 this gives
    // second 12; with tick_in_second 6 the clock is set to 222, and the pause must end in second
    // 27, at tick 486 or just after.
    const uint32_t second = machine.now() / 18 + 2;
    WhenSent clock(*this);
    // Fires after the piece is sent but before the key check that finds the P, so the pause begins
    // at exactly the chosen tick.
    clock.then("twelve bytes", [&] { machine.set_time(second * 18 + c.tick_in_second); });
    pause_ticks();
    EXPECT_TRUE(clock.done());
    EXPECT_EQ(machine.now() / 18, second + 15);
    EXPECT_LT(machine.now() % 18, 9u);  // no more than the polls after the pause's last look
  }
}

TEST_F(DisplayPause, GivenAPauseThatSpansMidnightWhenNoKeyFollowsThenItStillEndsOnTime) {
  machine.idle_limit = 200'000;  // a pause that missed midnight would poll on and fail the test
  machine.set_time(pc::ticks_per_day - 100);
  machine.type("p");
  const uint32_t waited = pause_ticks();
  // The pause counts clock seconds and may begin partway through one, so the bounds are loose: at
  // least 252 ticks and fewer than 306.
  EXPECT_GE(waited, 14u * 18u);
  EXPECT_LT(waited, 16u * 18u + 18u);
  EXPECT_LT(machine.now(), 1000u);  // past midnight
}

TEST_F(DisplayPause, GivenAKeyDuringThePauseWhenItArrivesThenThePauseEndsAndTheKeyIsDropped) {
  machine.type("p");
  // The key is due 60 ticks from now, while the pause is running; 252 ticks as the upper bound
  // keeps it clearly apart from a pause that ran its full length.
  machine.press(support::typed_key('x'), machine.now() + 60);
  const uint32_t waited = pause_ticks();
  EXPECT_GE(waited, 60u);
  EXPECT_LT(waited, 15u * 18u - 18u);
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

TEST_F(DisplayPause, GivenNoLongestPauseWhenThePauseKeyComesThenThePauseEndsAtOnce) {
  for (int16_t longest : {int16_t{0}, int16_t{-5}}) {
    SCOPED_TRACE(longest);
    // Setting 2 is the longest pause in seconds. With zero or a negative value the P is still
    // read, but the display takes less than one clock second.
    hatchtpl::set_kit_setting(state(), 2, longest);
    machine.type("p");
    EXPECT_LT(pause_ticks(), 18u);
  }
}

TEST_F(RunDisplay, GivenThePauseKeyWhenAMode3TextIsShownThenItPausesAndTheTextGoesOn) {
  machine.type("p");
  // The x only ends the pause and is dropped. It is not a listed key, and mode 3 has no end wait,
  // so the answer falls back to the list.
  machine.press(support::typed_key('x'), machine.now() + 40);
  std::string keys = "q";
  std::string answer;
  kit.prompt_key_from_list("twenty-four characters..", keys, answer, 2);
  EXPECT_EQ(line.sent, "twenty-four characters..");
  EXPECT_EQ(answer, "Q");  // no key taken: the list, upper-cased
}

// ------------------------------------------------------------ the More prompt

TEST_F(RunDisplay, GivenTwentyLinesWhenShownPagedThenNoMorePromptComes) {
  dir.write("twenty.txt", numbered_lines(20));
  kit.display_file_paged("twenty.txt", 0);
  EXPECT_EQ(line.sent, paged_output(stop_pause_header, 20, {}, ""));
}

TEST_F(RunDisplay, GivenTwentyOneLinesWhenThePromptIsAnsweredThenNDropsTheHeldLineAndYOrEnterShowIt) {
  dir.write("lines.txt", numbered_lines(21));
  const struct {
    std::string answer;
    std::string echo;
    bool shown;
  } cases[] = {{"N", "N", false}, {"n", "N", false}, {"Y", "Y", true}, {"y", "Y", true}, {"\r", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.echo);
    line.sent.clear();
    WhenSent answers(*this);
    // The prompt accepts only Y, N and Enter, so the x gets no echo. The accepted letter is echoed
    // in capitals, whichever case was typed.
    answers.caller_answers(more_prompt, "x" + c.answer);  // the x is read and dropped
    kit.display_file_paged("lines.txt", 0);
    // The 12 backspaces go out even after N; only the held line depends on the answer.
    std::string expected = paged_output(stop_pause_header, 20, {}, "") + more_prompt + c.echo + after_more;
    if (c.shown) expected += "Line 21" + crlf;
    EXPECT_EQ(line.sent, expected);
    EXPECT_TRUE(answers.done());
  }
}

TEST_F(RunDisplay, GivenAPageLengthWhenAPagedFileIsShownThenThePromptsComeWhereThePagesFill) {
  const struct {
    int16_t page_length;
    int lines;
    std::set<int> held;
  } cases[] = {
      {23, 70, {21, 43, 65}},
      {3, 6, {1, 3, 5}},
      {2, 40, {}},
      {0, 40, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page_length);
    line.sent.clear();
    state().page_length = c.page_length;
    dir.write("pages.txt", numbered_lines(c.lines));
    WhenSent answers(*this);
    // One answer per expected prompt, each queued only when its own prompt has gone out, so no
    // answer is waiting in the input ahead of time.
    for (size_t i = 0; i < c.held.size(); ++i) answers.caller_answers(more_prompt, "Y");
    kit.display_file_paged("pages.txt", 1);
    EXPECT_EQ(line.sent, paged_output(pause_header, c.lines, c.held, "Y"));
  }
}

// ------------------------------------------------------------ the end wait

TEST_F(RunDisplay, GivenMode4WhenTheFileHasBeenShownThenOnlyAListedKeyEndsTheWait) {
  dir.write("art.asc", "a picture");
  WhenSent script(*this);
  // Typed after the picture is out, because a listed key that is already waiting would stop the
  // display instead of ending the wait. The x and y are dropped, and q is the match.
  script.then("a picture", [this] { machine.type("xyq"); });
  std::string answer;
  kit.display_art_file("art", "pq", answer, 0);
  EXPECT_EQ(answer, "Q");
  EXPECT_EQ(line.sent, "a picture");
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

TEST_F(RunDisplay, GivenMode4WithAnEmptyListWhenTheFileHasBeenShownThenOnlyInactivityEndsTheWait) {
  dir.write("art.asc", "a picture");
  std::string answer = "unchanged";
  // No key can match an empty list, so the wait runs into the inactivity timeout, which ends the
  // program by throwing ProgramEnd.
  EXPECT_THROW(kit.display_art_file("art", "", answer, 0), pc::ProgramEnd);
  EXPECT_NE(line.sent.find("**** User inactivity timeout, Hanging Up..."), std::string::npos);
  // rfind with position 0 matches only at the start of the text, so this checks that the picture
  // went out before the timeout notice.
  EXPECT_EQ(line.sent.rfind("a picture", 0), 0u);
}

TEST_F(RunDisplay, GivenMode4WhenAListedKeyStopsTheDisplayThenNoEndWaitFollows) {
  dir.write("art.asc", std::string(40, '*'));
  // Only one key is queued: it cuts the display off after the first 12 of 40 bytes and serves as
  // the answer too, so nothing would be left to end a further wait.
  machine.type("q");
  std::string answer;
  kit.display_art_file("art", "q", answer, 0);
  EXPECT_EQ(answer, "Q");
  EXPECT_EQ(line.sent, std::string(12, '*'));
}

// ------------------------------------------------------------ entry points

TEST_F(RunDisplay, GivenALowerCaseListWhenTheCallerTypesAListedKeyThenKeysAndAnswerHoldItInCapitals) {
  machine.type("zb");
  std::string keys = "abc";
  std::string answer;
  kit.prompt_key_from_list("Choose: ", keys, answer, 0);
  EXPECT_EQ(keys, "B");
  EXPECT_EQ(answer, "B");
  EXPECT_EQ(line.sent, "Choose: ");
  EXPECT_EQ(machine.keys_waiting(), 0u);
}

TEST_F(RunDisplay, GivenAFlagWhenPromptingThenItPicksTheTextMode) {
  const struct {
    int16_t flag;
    std::string typed;
    std::string answer;
  } cases[] = {
      {1, "", "AB"},   // mode 2: no wait
      {2, "", "AB"},   // mode 3: no wait
      {7, "", "AB"},   // shown as mode 2
      {-1, "", "AB"},  // shown as mode 2
      {0, "b", "B"},   // mode 1: waits for a listed key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    machine.type(c.typed);
    std::string keys = "ab";
    std::string answer;
    // The empty text leaves only the end wait to tell the modes apart: without one the answer is
    // the whole list in capitals, with one it is the typed key.
    kit.prompt_key_from_list("", keys, answer, c.flag);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(RunDisplay, GivenTheCallersEmulationWhenAnArtFileIsShownThenItsFormIsChosen) {
  const struct {
    int16_t emulation;
    bool ans;
    bool asc;
    std::string sent;
  } cases[] = {
      {1, true, true, "ANSI ART"},       {1, false, true, "ASCII ART"}, {2, true, false, "ANSI ART"},
      {0, true, true, "ASCII ART"},      {0, true, false, missing_notice}, {-1, true, true, "ASCII ART"},
      {-1, true, false, missing_notice}, {1, false, false, missing_notice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.emulation << c.ans << c.asc);
    // Both forms are removed first, or a file left by the case before would decide this one.
    std::filesystem::remove(dir.file("pic.ans"));
    std::filesystem::remove(dir.file("pic.asc"));
    if (c.ans) dir.write("pic.ans", "ANSI ART");
    if (c.asc) dir.write("pic.asc", "ASCII ART");
    kit.set_emulation(c.emulation);
    line.sent.clear();
    const std::string keys = "xy";
    std::string answer = "unchanged";
    kit.display_art_file("pic", keys, answer, 1);
    EXPECT_EQ(line.sent, c.sent);
    EXPECT_EQ(keys, "xy");
    // Flag 1 has no end wait, so a shown file returns the list in capitals; a missing one leaves
    // the caller's answer as it was.
    EXPECT_EQ(answer, c.sent == missing_notice ? "unchanged" : "XY");
  }
}

TEST_F(RunDisplay, GivenAnArtFlagOfTwoOrMoreWhenShownThenItShowsAsFlagOneWithoutAnEndWait) {
  dir.write("pic.asc", "ASCII ART");
  for (int16_t flag : {int16_t{2}, int16_t{99}}) {
    SCOPED_TRACE(flag);
    line.sent.clear();
    std::string answer;
    // No key is queued, so an end wait here would run into the inactivity timeout instead of
    // returning "XY".
    kit.display_art_file("pic", "xy", answer, flag);
    EXPECT_EQ(line.sent, "ASCII ART");
    EXPECT_EQ(answer, "XY");
  }
}

TEST_F(RunDisplay, GivenScrawlAnsWhenTheDoorShowsItThenItIsShownWithTheStopAndPauseHeader) {
  // Written in capitals and asked for in small letters: the name must be found whatever its case.
  // The art's own clear-screen sequence wipes the header locally, which is why WALL stands in row
  // 1, in bright yellow (14).
  dir.write("SCRAWL.ANS", "\x1b[2J\x1b[1;33mWALL");
  kit.display_file("scrawl.ans", 0);
  EXPECT_EQ(line.sent, stop_pause_header + "\x1b[2J\x1b[1;33mWALL");
  EXPECT_EQ(machine.row_text(1).substr(0, 4), "WALL");
  EXPECT_EQ(machine.attribute_at(1, 1), 14);
}

// ------------------------------------------------------------ files that fail

TEST(DisplayFailure, GivenAFileThatFailsWhenShownThenTheCallEndsThroughTheFatalExitNamingTheFailure) {
  const struct {
    const char* what;
    std::string trigger;  // what has gone out when the disk fails
    bool remove_file;
    std::string message;
  } cases[] = {
      {"open fails", stop_pause_header, false, "ERROR: Device I/O error"},
      {"read fails", "#############", false, "ERROR: Device I/O error"},
      {"file gone", stop_pause_header, true, "ERROR: File not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a rig of its own, since the fatal exit closes the line and ends the program
    // on it.
    KitRig rig;
    rig.start();
    // Longer than the display's read buffer, so a read comes after the fault.
    const std::string path = rig.dir.write("art.txt", std::string(2000, '#'));
    WhenSent script(rig);
    // The trigger decides which operation fails. At the header the file has yet to be opened; a
    // run of # longer than one piece means it is open and partly sent, so the fault meets a later
    // read.
    script.then(c.trigger, [&] {
      if (c.remove_file) std::filesystem::remove(path);
      else rig.machine.inject_disk_fault(path, pc::DiskFault{});
    });
    EXPECT_THROW(rig.kit.display_file("art.txt", 0), pc::ProgramEnd);
    EXPECT_NE(rig.machine.console_output.find(c.message), std::string::npos) << rig.machine.console_output;
    // The fatal exit must still close the serial line, and only once.
    EXPECT_EQ(rig.line.count("serial_close"), 1);
    if (!c.remove_file) {
      EXPECT_LT(rig.line.sent.size(), stop_pause_header.size() + 2000);
    }
  }
}

TEST(DosErrorMessage, GivenADosErrorCodeWhenNamedThenItGetsItsMessage) {
  const std::pair<uint16_t, std::string> cases[] = {
      {2, "File not found"},          {3, "Path not found"},           {4, "Too many files"},
      {5, "Path/File access error"},  {6, "Bad file name or number"}, {83, "Device I/O error"},
      {21, "Device I/O error"},       {1, "Device I/O error"},         {0xFFFF, "Device I/O error"},
  };
  // Codes without a message of their own, such as 1, 21 and 0xFFFF, come out as "Device I/O
  // error", the same as 83.
  for (const auto& [code, message] : cases) EXPECT_EQ(hatchtpl::dos_error_message(code), message) << code;
}

// ------------------------------------------------------------ the raw sender

TEST_F(RunDisplay, GivenATextFileWhenSentRawThenItsLinesGoToTheCallerOnlyEachWithCrLf) {
  // A CR ends a line and takes a directly following LF with it. An LF that follows no CR is kept
  // as text, and so is a CR right after such an LF, so "c\n\rd" stays one line. The zero byte is
  // dropped, and the last line gets its CR LF though the file has none.
  dir.write("raw.txt", "a\r\nb\rc\n\rd\0e\r\n\nf"s);
  const std::string screen_before = machine.row_text(1);
  kit.send_file_raw("raw.txt");
  EXPECT_EQ(line.sent, "a" + crlf + "b" + crlf + "c\n\rde" + crlf + "\nf" + crlf);
  EXPECT_EQ(machine.row_text(1), screen_before);
}

TEST_F(RunDisplay, GivenLineEndsAtTheEndWhenSentRawThenNoEmptyLineIsAdded) {
  const struct {
    std::string file;
    std::string sent;
  } cases[] = {
      {"", ""},
      {"one\r\n", "one" + crlf},
      {"one\r", "one" + crlf},
      {"one", "one" + crlf},
      {"\r\n\r\n", crlf + crlf},
      {"one\n", "one\n" + crlf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    line.sent.clear();
    dir.write("raw.txt", c.file);
    kit.send_file_raw("raw.txt");
    EXPECT_EQ(line.sent, c.sent);
  }
}

TEST_F(RunDisplay, GivenALineLongerThan64KiBWhenSentRawThenItIsCutIntoBoundedLines) {
  // Ten bytes over the limit of 65,536: the first line is cut there and gets a CR LF the file does
  // not contain, and the ten bytes go out as a line of their own.
  dir.write("wide.txt", std::string(65536 + 10, 'x'));
  kit.send_file_raw("wide.txt");
  ASSERT_EQ(line.sends.size(), 2u);
  EXPECT_EQ(line.sends[0], std::string(65536, 'x') + crlf);
  EXPECT_EQ(line.sends[1], std::string(10, 'x') + crlf);
}

TEST_F(RunDisplay, GivenAMissingFileWhenSentRawThenTheNoticeIsShown) {
  kit.send_file_raw("nothere.txt");
  EXPECT_EQ(line.sent, missing_notice);
}

// ------------------------------------------------------------ the program's directory

TEST_F(RunDisplay, GivenTheProgramsPathWhenAskedForItsDirectoryThenItEndsAtTheLastBackslash) {
  // The backslash itself is kept, so a file name can be appended directly, also for a program in
  // the root directory. A path without one gives an empty string.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\DOORS\\WALLSCRL.EXE", "C:\\DOORS\\"},
      {"C:\\WALLSCRL.EXE", "C:\\"},
      {"D:\\BBS\\DOORS\\WALL\\WALLSCRL.EXE", "D:\\BBS\\DOORS\\WALL\\"},
      {"WALLSCRL.EXE", ""},
      {"", ""},
  };
  for (const auto& [path, directory] : cases) {
    machine.set_program_path(path);
    EXPECT_EQ(kit.program_directory(), directory) << path;
  }
}

}  // namespace
