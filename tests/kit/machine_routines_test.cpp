/*
 * Tests the kit's machine-level routines against a scripted PC: tick waits, multitasker detection
 * and time-slice release, local keyboard reads, text helpers, adapter detection and direct writes
 * to screen memory. Most tests build a fresh scratch directory and machine, script the answers the
 * routine will meet, call it, and then compare its result with what the machine recorded, such as
 * interrupts, services, keys and memory. KitState carries what one routine finds to the next:
 * detection selects the release routine, and the adapter code decides how direct writes are
 * prepared. Two small machine subclasses add a clock that moves under polling and a count of port
 * reads.
 */
#include "kit/machine_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

using hatchtpl::KitState;
using support::ScriptedMachine;

// The scripted machine, with a read of the tick count that finds it unchanged
// counted as an idle poll, as the host sleeps on one: a tick wait then moves
// the virtual clock.
class TickPollingMachine : public ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;

 protected:
  // The first read finds last_read_ empty and does not idle. A second read at the same count idles
  // but still returns the count taken before idling, so a polling loop sees any movement of the
  // clock on its next read. Without the idle pass, a loop waiting for the count to change would
  // have nothing here to move it.
  uint32_t clock_ticks() override {
    const uint32_t ticks = now();
    if (last_read_ == ticks) idle_pass();
    last_read_ = ticks;
    return ticks;
  }

 private:
  // Empty until the first read, so that a first count of 0 is not taken for a repeat.
  std::optional<uint32_t> last_read_;
};

// The scripted machine, counting the reads of each status port.
class PortCountingMachine : public ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  // Counts the read, then hands it to the scripted machine, so the routine under test sees the
  // same port values as without the counting.
  uint8_t in(uint16_t port) override {
    ++port_reads[port];
    return ScriptedMachine::in(port);
  }
  std::map<uint16_t, int> port_reads;
};

// Adding a day before subtracting keeps the unsigned value from dropping below zero when midnight
// lies between the two counts: from ten ticks before midnight to tick 5 gives 15. Both arguments
// must be below ticks_per_day, and a wait of exactly one day would read as 0.
uint32_t ticks_between(uint32_t from, uint32_t to) { return (to + pc::ticks_per_day - from) % pc::ticks_per_day; }

// ------------------------------------------------------------ ticks

TEST(WaitTicks, GivenZeroWhenWaitingThenItReturnsAtOnce) {
  support::ScratchDir dir;
  TickPollingMachine machine(dir.path());
  machine.set_time(1000);
  // Repeated polling would move this machine's clock, so a count still at 1000 shows that no wait
  // took place.
  hatchtpl::wait_ticks(machine, 0);
  EXPECT_EQ(machine.now(), 1000u);
}

// The sign of the count is dropped, so -5 waits as 5 does. The case -32768 needs a magnitude of
// 32768, which int16_t cannot hold, so the routine has to widen before it negates. The start
// 0x17FFF0 plus 300 ticks runs past midnight, where the count starts again from 0.
TEST(WaitTicks, GivenACountWhenWaitingThenBetweenOneLessAndThatManyTicksPass) {
  const struct {
    int16_t n;
    uint32_t c;
    uint32_t start;
  } cases[] = {{1, 1, 500},          {5, 5, 500},         {-5, 5, 500}, {18, 18, 0x12345},
               {300, 300, 0x17FFF0}, {-32768, 32768, 77}, {32767, 32767, 9}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.n);
    support::ScratchDir dir;
    TickPollingMachine machine(dir.path());
    machine.set_time(t.start);
    hatchtpl::wait_ticks(machine, t.n);
    const uint32_t waited = ticks_between(t.start, machine.now());
    // One tick less is allowed because the tick running when the wait begins may already be partly
    // gone. The bound is unsigned, so c must be at least 1; a count of zero has its own test
    // above.
    EXPECT_GE(waited, t.c - 1);
    EXPECT_LE(waited, t.c);
    // The wait has to read the clock directly, without an interrupt call.
    EXPECT_TRUE(machine.interrupt_log.empty());
  }
}

TEST(TickCount, ReadsTheBiosDoubleWordOfTicksSinceMidnight) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  for (uint32_t ticks : {0u, 0x12345u, 0x1800AFu}) {
    machine.set_time(ticks);
    EXPECT_EQ(hatchtpl::tick_count(machine), static_cast<int32_t>(ticks));
  }
  // A time of one day and 7 ticks must read as 7, as the count starts again at midnight.
  machine.set_time(pc::ticks_per_day + 7);
  EXPECT_EQ(hatchtpl::tick_count(machine), 7);
}

// ------------------------------------------------------------ multitasker

struct MultitaskerCase {
  const char* name;
  // Runs on a fresh machine before detection and scripts what the probes will find.
  std::function<void(ScriptedMachine&)> setup;
  hatchtpl::MultitaskerKind kind;
  const char* release_count;  // the machine's name for the release that follows
};

// Answers the DOS version call only when all four registers hold 0x3000. An ordinary version call
// that sets AX alone gets false and is left unanswered here, so this hook does not disturb the
// other probes.
bool answer_as_pcmos(uint8_t vector, const pc::Registers& in, pc::Registers& out) {
  if (vector == 0x21 && in.ax == 0x3000 && in.bx == 0x3000 && in.cx == 0x3000 && in.dx == 0x3000) {
    out.ax = 0x0105;
    return true;
  }
  return false;
}

// The DOS version word holds the major number in its low byte: 0x000A is 10.0 and 0x1E14 is 20.30,
// both taken as OS/2, while 0x0005 is 5.0 and stays plain DOS. The last three cases script two
// environments at once and so fix the order of precedence between them.
TEST(DetectMultitasker, EachEnvironmentGivesItsKindAndSelectsItsRelease) {
  const MultitaskerCase cases[] = {
      {"plain DOS", [](ScriptedMachine&) {}, hatchtpl::multitasker_dos, "int28"},
      {"Windows", [](ScriptedMachine& m) { m.probes.windows_al = 3; }, hatchtpl::multitasker_windows,
       "int2f-1680"},
      {"DESQview", [](ScriptedMachine& m) { m.probes.desqview_version_bx = 0x0228; },
       hatchtpl::multitasker_desqview, "int15-1000"},
      {"DoubleDOS", [](ScriptedMachine& m) { m.probes.doubledos_al = 1; }, hatchtpl::multitasker_doubledos,
       "doubledos"},
      {"PC-MOS", [](ScriptedMachine& m) { m.answer = answer_as_pcmos; }, hatchtpl::multitasker_pcmos, "int38"},
      {"OS/2 1.x", [](ScriptedMachine& m) { m.set_dos_version(0x000A); }, hatchtpl::multitasker_os2, "int28"},
      {"OS/2 2.x", [](ScriptedMachine& m) { m.set_dos_version(0x1E14); }, hatchtpl::multitasker_os2, "int28"},
      {"DOS 5", [](ScriptedMachine& m) { m.set_dos_version(0x0005); }, hatchtpl::multitasker_dos, "int28"},
      {"Windows before DESQview",
       [](ScriptedMachine& m) {
         m.probes.windows_al = 3;
         m.probes.desqview_version_bx = 0x0228;
       },
       hatchtpl::multitasker_windows, "int2f-1680"},
      {"DoubleDOS before PC-MOS",
       [](ScriptedMachine& m) {
         // The case with DoubleDOS alone uses 1; here 2 must count as present too.
         m.probes.doubledos_al = 2;
         m.answer = answer_as_pcmos;
       },
       hatchtpl::multitasker_doubledos, "doubledos"},
      {"PC-MOS before OS/2",
       [](ScriptedMachine& m) {
         m.answer = answer_as_pcmos;
         // Major version 20 would give OS/2 if PC-MOS did not answer first.
         m.set_dos_version(0x0014);
       },
       hatchtpl::multitasker_pcmos, "int38"},
  };
  for (const MultitaskerCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    ScriptedMachine machine(dir.path());
    c.setup(machine);
    KitState state;
    EXPECT_EQ(hatchtpl::detect_multitasker(machine, state), c.kind);
    // Detecting must not itself give up a time slice, or the count of one below would not belong
    // to the release alone.
    EXPECT_TRUE(machine.service_counts.empty());

    hatchtpl::release_time_slice(machine, state);
    // Comparing the whole map shows that the selected service was called once and that no other
    // was called beside it.
    EXPECT_EQ(machine.service_counts, (std::map<std::string, int> {{c.release_count, 1}}));
  }
}

// The same state goes through both calls. Unlike detect_adapter, which keeps its first answer,
// this routine has to probe again and replace the release routine chosen before.
TEST(DetectMultitasker, GivenADetectionAgainThenTheReleaseIsSelectedAnew) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  KitState state;
  machine.probes.windows_al = 1;
  hatchtpl::detect_multitasker(machine, state);
  EXPECT_EQ(state.release_routine, hatchtpl::ReleaseRoutine::windows);
  machine.probes.windows_al = 0;
  EXPECT_EQ(hatchtpl::detect_multitasker(machine, state), hatchtpl::multitasker_dos);
  EXPECT_EQ(state.release_routine, hatchtpl::ReleaseRoutine::dos_idle);
}

// A default KitState selects no release routine, so releasing before detection must do nothing
// rather than fall back to the DOS idle call.
TEST(ReleaseTimeSlice, GivenNoDetectionYetThenNothingIsCalled) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  const KitState state;
  hatchtpl::release_time_slice(machine, state);
  EXPECT_TRUE(machine.interrupt_log.empty());
  EXPECT_TRUE(machine.service_counts.empty());
}

TEST(ReleaseTimeSlice, ThePcMosReleaseLoadsItsFourRegisters) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  hatchtpl::release_pcmos(machine);
  // Stops the test when the log is empty, since the next line takes its first entry.
  ASSERT_EQ(machine.interrupt_log.size(), 1u);
  const auto& call = machine.interrupt_log[0];
  EXPECT_EQ(call.vector, 0x38);
  EXPECT_EQ(call.in.ax, 0x0703);
  EXPECT_EQ(call.in.bx, 3);
  EXPECT_EQ(call.in.cx, 0);
  EXPECT_EQ(call.in.dx, 0);
}

// ------------------------------------------------------------ keyboard

TEST(ReadLocalKey, EachKeyReadsAsItsCharacterOrMinusItsScanCode) {
  // A key with a character code gives that code, and one without gives its scan code negated:
  // Alt-X is 0x2D, so -45. Both bytes must be widened as unsigned. Otherwise 0x83 for Alt-= would
  // not give -131, and character 255 would come out as -1.
  const struct {
    const char* name;
    pc::BiosKey key;
    int16_t expected;
  } cases[] = {
      {"a", {'a', 0x1E, false}, 97},
      {"Alt-X", {0, 0x2D, true}, -45},
      {"Alt-=", {0, 0x83, true}, -131},
      {"Alt-minus", {0, 0x82, true}, -130},
      {"F1", {0, 0x3B, false}, -59},
      {"character 255", {0xFF, 0x00, false}, 255},
      {"Enter", {13, 0x1C, false}, 13},
      {"all zero", {0, 0, false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    ScriptedMachine machine(dir.path());
    machine.press(c.key);
    EXPECT_EQ(hatchtpl::read_local_key(machine), c.expected);
    // For the all-zero key the result is the same 0 as for no key, so the empty queue is what
    // shows that it was read.
    EXPECT_EQ(machine.keys_waiting(), 0u) << "the key is taken";
  }
}

TEST(ReadLocalKey, GivenNoKeyThenItAnswersZeroWithoutWaiting) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  EXPECT_EQ(hatchtpl::read_local_key(machine), 0);
  ASSERT_EQ(machine.interrupt_log.size(), 1u);
  // Function 0x01 of the BIOS keyboard interrupt looks for a key without waiting. As it is the one
  // call logged, the read that would block was never made.
  EXPECT_EQ(machine.interrupt_log[0].in.ah(), 0x01);
}

TEST(KeyWaiting, AnswersMinusOneWhileAKeyWaitsAndLeavesItThere) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  // Starts at neither possible answer, so that the 0 below has to be written by the call.
  int16_t result = 5;
  hatchtpl::key_waiting(machine, result);
  EXPECT_EQ(result, 0);
  machine.type("x");
  hatchtpl::key_waiting(machine, result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(machine.keys_waiting(), 1u);
}

TEST(AltReleased, AnswersZeroOnlyWhileAnAltKeyIsHeld) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  EXPECT_EQ(hatchtpl::alt_released(machine), -1);
  machine.press(pc::BiosKey {0, 0x2D, true});
  EXPECT_EQ(hatchtpl::alt_released(machine), 0);
  // Takes the Alt key out of the queue, so the plain "x" typed next is what the last check meets.
  hatchtpl::read_local_key(machine);
  machine.type("x");
  EXPECT_EQ(hatchtpl::alt_released(machine), -1);
}

// ------------------------------------------------------------ texts

TEST(CharCodeAt, GivesTheCodeOfAPositionFromOneOrMinusOne) {
  // Positions count from 1, and one outside the text gives -1. Character 0xFF must therefore read
  // as 255, as a sign-extended char would look like a missing position. The zero byte is built
  // with a length because the literal "\0" would convert to an empty string.
  const struct {
    std::string text;
    int16_t i;
    int16_t expected;
  } cases[] = {
      {"abc", 1, 97}, {"abc", 3, 99},    {"abc", 0, -1}, {"abc", 4, -1}, {"abc", -1, -1},
      {"", 1, -1},    {"\xFF", 1, 255}, {std::string(1, '\0'), 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.i));
    EXPECT_EQ(hatchtpl::char_code_at(c.text, c.i), c.expected);
  }
}

// Leading blanks are skipped, and reading stops at the first character that is not a digit, so
// "12abc" gives 12. A minus must stand directly before its digits, and a plus is not accepted.
// After an ampersand the next character is skipped even when it is X. Values wrap modulo 2^32:
// 4294967297 gives 1, and 2147483648 gives the lowest int32_t, written as -2147483647 - 1 because
// the literal itself would not fit.
TEST(TextToLong, ReadsDecimalAndAmpersandHexadecimalWrappingAt32Bits) {
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {
      {"  42", 42},
      {"-17", -17},
      {"12abc", 12},
      {"&H1F", 31},
      {"&hff", 255},
      {"&H2F8", 760},
      {"&Xff", 255},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"+5", 0},
      {"&", 0},
      {"&H", 0},
      {"4294967297", 1},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"007", 7},
      {"3 4", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(hatchtpl::text_to_long(c.text), c.expected);
  }
}

// ------------------------------------------------------------ adapter

struct AdapterCase {
  const char* name;
  // Goes to the machine's constructor and decides whether the monochrome or the colour controller
  // is active.
  bool monochrome;
  pc::AdapterAnswers answers;
  int16_t expected;
};

// Leaves the remaining answers at their defaults, so the display combination call and the EGA
// inquiry both still respond.
pc::AdapterAnswers vga(uint8_t display_code) {
  pc::AdapterAnswers a;
  a.display_code = display_code;
  return a;
}

// Turns the display combination call off, which makes detection go by the EGA switches and mode.
pc::AdapterAnswers ega(uint8_t switches, uint8_t mode) {
  pc::AdapterAnswers a;
  a.display_combination = false;
  a.ega_switches = switches;
  a.ega_mode = mode;
  return a;
}

// With the display combination call left on, codes 0x0B and 0x0C describe an MCGA; with it off,
// the older adapters remain.
pc::AdapterAnswers no_ega(bool display_combination, uint8_t display_code = 0) {
  pc::AdapterAnswers a;
  a.display_combination = display_combination;
  a.display_code = display_code;
  a.ega_info = false;
  return a;
}

pc::AdapterAnswers hercules() {
  pc::AdapterAnswers a = no_ega(false);
  a.hercules = true;
  return a;
}

// The active controller matters as much as the BIOS answers: display code 0x07 gives 6 on the
// monochrome one and 11 on the colour one. Switch values 0x06 and 0x0E share their low three bits,
// and with those the mode decides between 10 and 3. Display code 0x04 settles nothing, so
// detection goes on to the EGA inquiry and gives 5.
TEST(DetectAdapter, EachDisplayGivesItsCode) {
  const AdapterCase cases[] = {
      {"monochrome adapter", true, no_ega(false), 1},
      {"Hercules", true, hercules(), 2},
      {"CGA", false, no_ega(false), 3},
      {"EGA in monochrome mode", false, ega(0x09, 1), 4},
      {"EGA monochrome on the mono controller", true, ega(0x0B, 1), 4},
      {"EGA in colour mode", false, ega(0x09, 0), 5},
      {"VGA mono display on the mono controller", true, vga(0x07), 6},
      {"VGA colour display on the mono controller", true, vga(0x08), 6},
      {"VGA colour", false, vga(0x08), 7},
      {"MCGA monochrome", false, no_ega(true, 0x0B), 8},
      {"MCGA colour", false, no_ega(true, 0x0C), 9},
      {"EGA switches 6 in colour mode", false, ega(0x06, 0), 10},
      {"VGA mono display on the colour controller", false, vga(0x07), 11},
      {"EGA switches 6 in mono mode on the colour controller", false, ega(0x0E, 1), 3},
      {"other display code, EGA answers", false, vga(0x04), 5},
  };
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    ScriptedMachine machine(dir.path(), c.monochrome);
    machine.adapter = c.answers;
    KitState state;
    EXPECT_EQ(hatchtpl::detect_adapter(machine, state), c.expected);
    // The code is also stored in the state, from where later calls can take it.
    EXPECT_EQ(state.adapter_code, c.expected);
  }
}

TEST(DetectAdapter, GivenASecondCallThenTheFirstAnswerIsKeptWithoutABiosCall) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  machine.adapter = no_ega(false);
  KitState state;
  ASSERT_EQ(hatchtpl::detect_adapter(machine, state), 3);
  const size_t calls = machine.interrupt_log.size();
  // Makes sure that the first detection did call the BIOS, so that an unchanged count below means
  // something.
  EXPECT_GT(calls, 0u);

  // A new detection would now give 7, so a second 3 can only come from the state.
  machine.adapter = vga(0x08);
  EXPECT_EQ(hatchtpl::detect_adapter(machine, state), 3);
  EXPECT_EQ(machine.interrupt_log.size(), calls);
}

// ------------------------------------------------------------ direct write

TEST(PrepareDirectWrite, PicksTheSegmentAndOnACgaTheRetracePort) {
  const struct {
    const char* name;
    bool monochrome;
    pc::AdapterAnswers answers;
    uint16_t segment;
    uint16_t port;
  } cases[] = {
      {"VGA", false, vga(0x08), 0xB800, 0},
      {"EGA", false, ega(0x09, 0), 0xB800, 0},
      {"CGA", false, no_ega(false), 0xB800, 0x3DA},
      {"monochrome", true, no_ega(false), 0xB000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    ScriptedMachine machine(dir.path(), c.monochrome);
    machine.adapter = c.answers;
    KitState state;
    // A stale value, so that the cases expecting 0 show that the port is cleared and not merely
    // left alone.
    state.retrace_port = 0x1234;
    hatchtpl::prepare_direct_write(machine, state);
    EXPECT_EQ(state.write_segment, c.segment);
    EXPECT_EQ(state.retrace_port, c.port);
  }
}

TEST(PrepareDirectWrite, GivenASegmentAlreadySetThenNothingChanges) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  machine.adapter = no_ega(false);
  KitState state;
  // A segment already set ends the preparation early. The machine answers as a CGA, so if
  // detection ran, the retrace port would become 0x3DA.
  hatchtpl::set_video_segment(state, 0xA000);
  hatchtpl::prepare_direct_write(machine, state);
  EXPECT_EQ(state.write_segment, 0xA000);
  EXPECT_EQ(state.retrace_port, 0);
  EXPECT_TRUE(machine.interrupt_log.empty());
}

TEST(DirectWrite, GivenEightyCharactersAtRow25ThenTheLastRowFillsAndTheCursorStays) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path());
  KitState state;
  hatchtpl::set_video_segment(state, pc::colour_text_segment);
  pc::Registers place;
  // BIOS function 0x02 places the cursor, with the row in DH and the column in DL.
  place.ax = 0x0200;
  place.dx = 0x0305;  // row 4, column 6 (0-based)
  pc::Registers ignored;
  machine.interrupt(0x10, place, ignored);
  // Taken after the cursor call, so that the comparison at the end covers direct_write alone.
  const size_t calls = machine.interrupt_log.size();
  std::string text;
  for (int i = 0; i < 80; ++i) text += static_cast<char>('A' + i % 26);

  hatchtpl::direct_write(machine, state, text, 25, 1, 0x1F);

  EXPECT_EQ(machine.row_text(25), text);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(machine.attribute_at(25, col), 0x1F) << col;
  EXPECT_EQ(machine.row_text(24), std::string(80, ' '));
  // These count from 0, like the values in DX.
  EXPECT_EQ(machine.cursor_row(), 3);
  EXPECT_EQ(machine.cursor_column(), 5);
  EXPECT_EQ(machine.interrupt_log.size(), calls);
}

// A cell lies at (row - 1) * 160 + (col - 1) * 2, two bytes for each character. From row 24,
// column 71, that is 3820, so ten of the 15 characters fill the row and five go to row 25. The
// screen holds 2000 cells, and a start outside it writes nothing at all, rather than the part that
// would reach the screen.
TEST(DirectWrite, GivenATextPastTheRowEndThenItRunsOnAndStopsAtTheScreenEnd) {
  const struct {
    const char* name;
    int16_t row;
    int16_t col;
    size_t length;
    uint32_t first_offset;  // where the first cell lands
    size_t cells;          // how many are written
  } cases[] = {
      {"runs onto the next row", 24, 71, 15, 23 * 160 + 70 * 2, 15},
      {"stops at the end of row 25", 25, 76, 10, 24 * 160 + 75 * 2, 5},
      {"a very long text fills to the end only", 1, 1, 5000, 0, 2000},
      {"row 0 lies beyond the screen", 0, 1, 3, 0, 0},
      {"column 0 of row 1 lies before it", 1, 0, 3, 0, 0},
      {"row 26 lies beyond it", 26, 1, 3, 0, 0},
      {"an empty text", 10, 10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    ScriptedMachine machine(dir.path());
    KitState state;
    hatchtpl::set_video_segment(state, pc::colour_text_segment);
    // The whole memory is kept, so a write that strays before or after the screen is found as
    // well.
    const std::vector<uint8_t> before(machine.memory().begin(), machine.memory().end());

    hatchtpl::direct_write(machine, state, std::string(c.length, '#'), c.row, c.col, 0x4E);

    std::vector<uint8_t> expected = before;
    const size_t first = pc::linear(pc::colour_text_segment, 0) + c.first_offset;
    for (size_t cell = 0; cell < c.cells; ++cell) {
      expected[first + cell * 2] = '#';
      expected[first + cell * 2 + 1] = 0x4E;
    }
    const std::vector<uint8_t> after(machine.memory().begin(), machine.memory().end());
    EXPECT_TRUE(after == expected) << "memory differs from the expected cells";
  }
}

TEST(DirectWrite, WritesTheLowByteOfTheAttributeIntoTheSegmentSet) {
  support::ScratchDir dir;
  ScriptedMachine machine(dir.path(), true);
  KitState state;
  // No segment is set beforehand, so direct_write has to prepare the state itself and find the
  // monochrome segment. Of the attribute 0x1270, the low byte 0x70 is what reaches the cells.
  hatchtpl::direct_write(machine, state, "ok", 2, 3, 0x1270);
  EXPECT_EQ(state.write_segment, pc::mono_text_segment);
  EXPECT_EQ(machine.row_text(2).substr(2, 2), "ok");
  EXPECT_EQ(machine.attribute_at(2, 3), 0x70);
  EXPECT_EQ(machine.attribute_at(2, 4), 0x70);
}

TEST(DirectWrite, GivenACgaFoundByPrepareThenEachCellWaitsForTheRetrace) {
  const struct {
    const char* name;
    pc::AdapterAnswers answers;
    bool waits;
  } cases[] = {{"CGA", no_ega(false), true}, {"VGA", vga(0x08), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScratchDir dir;
    PortCountingMachine machine(dir.path());
    machine.adapter = c.answers;
    KitState state;

    hatchtpl::direct_write(machine, state, "CGA", 1, 1, 0x07);

    EXPECT_EQ(machine.row_text(1).substr(0, 3), "CGA");
    // A port never read has no entry in the map, and the lookup then creates one with 0, as the
    // VGA case expects.
    const int reads = machine.port_reads[0x3DA];
    if (c.waits) {
      // At least two status reads for each of the three cells; the exact number depends on how
      // long the polling lasts.
      EXPECT_GE(reads, 2 * 3);
    } else {
      EXPECT_EQ(reads, 0);
    }
  }
}

}  // namespace
