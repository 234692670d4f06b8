// The host machine's answers to the polls a program makes after every piece
// it shows: the key status, the shift flags and the tick count. Polls made
// between two moves of the coarse clock are answered from the last look at
// the terminal, yet always from the key buffer as it stands now, and the
// tick count is live at every read. The terminal is held, so the test
// leaves whatever terminal it runs on alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "pc/host/host_machine.h"

namespace {

char* program_name[] = {const_cast<char*>("door"), nullptr};

class HostKeyStatus : public testing::Test {
 public:
  HostKeyStatus() { m.hold_terminal(); }

  pc::Registers keyboard(uint16_t ax) {
    pc::Registers in, out;
    in.ax = ax;
    m.interrupt(0x16, in, out);
    return out;
  }
  bool key_waits() { return !keyboard(0x0100).zero(); }
  bool alt_held() { return (keyboard(0x0200).al() & 0x08) != 0; }

 protected:
  pc::HostMachine m {1, program_name};
};

TEST_F(HostKeyStatus, GivenAnEmptyPollWhenAKeyArrivesThenTheNextPollsReportItAndAReadEmptiesThemAgain) {
  const struct {
    const char* what;
    pc::BiosKey key;
    std::function<bool(HostKeyStatus&)> reports;
  } cases[] = {
      {"key status", pc::BiosKey {'a', 0x1E, false}, [](HostKeyStatus& t) { return t.key_waits(); }},
      {"shift flags", pc::BiosKey {0, 0x2D, true}, [](HostKeyStatus& t) { return t.alt_held(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.reports(*this));
    m.push_key(c.key);
    EXPECT_TRUE(c.reports(*this));
    EXPECT_TRUE(c.reports(*this));
    EXPECT_EQ(keyboard(0x0000).ax, (c.key.scan << 8) | c.key.character);
    EXPECT_FALSE(c.reports(*this));
  }
}

TEST_F(HostKeyStatus, GivenAWindowsKeySourceWhenTheStatusIsPolledThenEveryPollAsksItAndSeesWhatItPushed) {
  int asked = 0;
  m.add_key_source([&] {
    if (++asked != 3) return false;
    m.push_key(pc::BiosKey {'x', 0x2D, false});
    return true;
  });
  EXPECT_FALSE(key_waits());
  EXPECT_FALSE(key_waits());
  EXPECT_TRUE(key_waits());
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(keyboard(0x0100).ax, 0x2D78);
}

TEST_F(HostKeyStatus, GivenATickCountTheProgramOverwroteWhenReadAgainThenItIsTheClocksOnceMore) {
  const uint32_t before = m.peek32(pc::bios_data_segment, pc::bios_tick_count_offset);
  m.poke32(pc::bios_data_segment, pc::bios_tick_count_offset, 0xFFFFFFFFu);
  const uint32_t after = m.peek32(pc::bios_data_segment, pc::bios_tick_count_offset);
  EXPECT_LT(after, pc::ticks_per_day);
  // The same moment, or the next tick (or midnight) between the two reads.
  EXPECT_TRUE(after == before || after == (before + 1) % pc::ticks_per_day) << before << " then " << after;
}

}  // namespace

namespace {

// The promise a display's runs rest on: right after a tick read and a key
// status poll, until the coarse clock moves, a tick read would give the same
// count and a status poll would be answered from the buffer without a look.
class HostAnswers : public HostKeyStatus {
 public:
  // Reads the count and polls the keys (or only the count) until the clock
  // has not moved between the look and the promise.
  bool looked_and_promised(bool key_status) {
    for (int i = 0; i < 100; ++i) {
      (void)m.peek32(pc::bios_data_segment, pc::bios_tick_count_offset);
      if (key_status) (void)key_waits();
      if (m.answers_unchanged(key_status)) return true;
    }
    return false;
  }
};

TEST_F(HostAnswers, GivenATickReadAndAKeyPollWhenTheCoarseClockMovesThenTheAnswersNoLongerStand) {
  ASSERT_TRUE(looked_and_promised(true));
  EXPECT_TRUE(m.answers_unchanged(false));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(m.answers_unchanged(true));
  EXPECT_FALSE(m.answers_unchanged(false));
  // A tick read alone: the count stands, the keys were looked at too long ago.
  ASSERT_TRUE(looked_and_promised(false));
  EXPECT_FALSE(m.answers_unchanged(true));
}

TEST_F(HostAnswers, GivenAWindowsKeySourceWhenJustPolledThenTheKeyStatusIsNeverPromised) {
  m.add_key_source([] { return false; });
  EXPECT_FALSE(looked_and_promised(true));
  EXPECT_TRUE(looked_and_promised(false));
}

}  // namespace
