#include "portavex/tty_port.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>

#include "pc/host/terminal_guard.h"
#include "port_fixture.h"
#include "support/pty_pair.h"

namespace {

using namespace porttest;
using support::PtyPair;

TEST(TtyPort, GivenCookedPtyWhenOpenedThenEveryByteValueCrossesBothWaysUnchanged) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  ASSERT_TRUE(port.has_device());

  // A cooked line would alter some of these: 3 would raise a signal, 4 would mean end of file and
  // 13 would become 10.
  pair.write(all_byte_values());
  EXPECT_EQ(read_through(port, 256), all_byte_values());

  port.serial_send_text(all_byte_values());
  EXPECT_EQ(pair.read_exactly(256, 3s), all_byte_values());
}

TEST(TtyPort, GivenCookedPtyWhenCallerTypesThenNothingIsEchoedAndCrStaysCr) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);

  pair.write("ab\rc\n");
  EXPECT_EQ(read_through(port, 5), "ab\rc\n");
  EXPECT_EQ(pair.read_available(100ms), "");  // no echo

  port.serial_send_text("line\r\nnext\n");
  EXPECT_EQ(pair.read_exactly(11, 3s), "line\r\nnext\n");  // LF not turned into CR LF
}

// A telnet client's Enter is CR LF or CR NUL: one Enter, even when the two
// bytes arrive in two reads.
TEST(TtyPort, GivenCrFollowedDirectlyByLfOrNulThenTheSecondByteIsDroppedAndEveryOtherByteKept) {
  struct Arrival {
    std::string sent;
    std::string taken;
  };
  const std::vector<Arrival> cases[] = {
      {{"a\r\nb", "a\rb"}},
      {{std::string("a\r\0b", 4), "a\rb"}},
      {{"a\rb", "a\rb"}},
      {{"a\nb", "a\nb"}},
      {{std::string("\0\n", 2), std::string("\0\n", 2)}},
      {{"\r\r\n\n", "\r\r\n"}},
      {{"x\r", "x\r"}, {"\ny", "y"}},
  };
  for (const auto& arrivals : cases) {
    PtyPair pair;
    portavex::TtyPort port(options_for(pair.slave_path()));
    open_port(port);
    for (const Arrival& a : arrivals) {
      pair.write(a.sent);
      EXPECT_EQ(read_through(port, a.taken.size()), a.taken) << ::testing::PrintToString(a.sent);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.serial_bytes_waiting(), 0) << ::testing::PrintToString(arrivals.back().sent);
  }
}

// An idle wait may wake on a line that becomes ready when a byte comes, never
// on one that is ready for ever; input that ends is told once.
TEST(TtyPort, GivenALineThatIsReadyForEverThenNoWaitWakesOnItAndItsEndIsTold) {
  PtyPair pair;
  int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_fd, 0);
  struct Case {
    std::string com1;
    int stdio_input;
    bool wakes;
    bool ends;
  };
  const Case cases[] = {
      {pair.slave_path(), 0, true, false},
      {"/dev/null", 0, false, true},
      {"stdio", null_fd, false, true},
  };
  for (const Case& c : cases) {
    portavex::TtyPortOptions o = options_for(c.com1);
    o.stdio_input_fd = c.stdio_input;
    o.stdio_output_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::vector<int> woken, ended;
    o.on_input_fd = [&](int fd) { woken.push_back(fd); };
    o.on_input_ended = [&](int fd) { ended.push_back(fd); };
    portavex::TtyPort port(o);
    open_port(port);
    for (int i = 0; i < 3; ++i) port.serial_bytes_waiting();
    EXPECT_EQ(woken.size(), c.wakes ? 1u : 0u) << c.com1;
    EXPECT_EQ(ended.size(), c.ends ? 1u : 0u) << c.com1;
    port.serial_close();
    ::close(o.stdio_output_fd);
  }
  ::close(null_fd);
}

TEST(TtyPort, WhileOpenTheLineIsRawAndAfterCloseItsSettingsAreBackExactly) {
  PtyPair pair;
  termios before = pair.line_settings();
  ASSERT_TRUE(before.c_lflag & ECHO);  // a fresh pty is cooked, as a board hands it over
  {
    portavex::TtyPort port(options_for(pair.slave_path()));
    open_port(port);
    termios raw = pair.line_settings();
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    // With both at zero a read returns at once even when nothing has arrived, so polling the port
    // cannot block.
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&before));  // baud 0 keeps the speed
    // Closed explicitly here, then destroyed at the end of the scope; the second comparison shows
    // that the destructor does not disturb the restored settings.
    port.serial_close();
    expect_same_settings(pair.line_settings(), before);
  }
  expect_same_settings(pair.line_settings(), before);
}

TEST(TtyPort, GivenNonZeroBaudWhenOpenedThenTheLineRunsAtThatSpeed) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  uint16_t irq = 7;
  port.serial_open(1, irq, 0, 0, 9600, 0, 0);
  termios t = pair.line_settings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(irq, 7);  // a tty has no interrupt line to report
}

// The handshake number acts as two bits: 1 turns on XON/XOFF, 2 turns on RTS/CTS, and 3 is both.
struct FlowCase {
  int16_t handshake;
  bool xon_xoff;
  bool rts_cts;
};

class TtyPortFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(TtyPortFlow, HandshakeSetsTheLinesFlowControlBits) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port, 1, GetParam().handshake);
  termios t = pair.line_settings();
  EXPECT_EQ((t.c_iflag & IXON) != 0, GetParam().xon_xoff);
  EXPECT_EQ((t.c_iflag & IXOFF) != 0, GetParam().xon_xoff);
  EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, GetParam().rts_cts);
}

INSTANTIATE_TEST_SUITE_P(Handshakes, TtyPortFlow,
                         ::testing::Values(FlowCase {0, false, false}, FlowCase {1, true, false},
                                           FlowCase {2, false, true}, FlowCase {3, true, true}));

TEST(TtyPort, GivenOpenLineWhenCallerHangsUpThenCarrierIsLostAndStaysLost) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  EXPECT_EQ(port.serial_carrier_lost(), 0);

  pair.close_caller();
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  // Polling and sending on the dead line must neither fail nor bring the carrier back.
  EXPECT_EQ(port.serial_bytes_waiting(), 0);
  port.serial_send_text("nobody hears this");
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  port.serial_close();
}

TEST(TtyPort, GivenCarrierLostWhileReadingThenBytesAlreadyReceivedStillRead) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  pair.write("xy");
  // This wait moves both bytes into the port's own buffer; the hang-up that follows can then no
  // longer take them away.
  ASSERT_EQ(wait_for_bytes(port, 2), 2);
  pair.close_caller();
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  EXPECT_EQ(port.serial_read_byte(), 'x');
  EXPECT_EQ(port.serial_read_byte(), 'y');
  EXPECT_EQ(port.serial_read_byte(), -1);
}

TEST(TtyPort, GivenCarrierWatchWhenCallerHangsUpDuringAFullBufferThenSendGivesUp) {
  PtyPair pair;
  auto options = options_for(pair.slave_path());
  options.send_stall_limit = std::chrono::hours(1);  // only the carrier can end this send
  portavex::TtyPort port(options);
  open_port(port);
  port.serial_set_carrier_watch(1);

  // The hang-up comes from another thread because the send below is still waiting for room when it
  // happens. The delay lets the send fill the pty first.
  std::thread caller([&pair] {
    std::this_thread::sleep_for(100ms);
    pair.close_caller();
  });
  port.serial_send_text(std::string(1 << 20, 'z'));  // far more than a pty holds
  caller.join();
  EXPECT_EQ(port.serial_carrier_lost(), 1);
}

TEST(TtyPort, GivenCarrierWatchWhenSighupArrivesDuringAFullBufferThenSendGivesUp) {
  pc::install_signal_handlers();
  PtyPair pair;  // the caller stays, reading nothing: only the hang-up can end this send
  auto options = options_for(pair.slave_path());
  options.send_stall_limit = std::chrono::minutes(1);
  portavex::TtyPort port(options);
  open_port(port);
  port.serial_set_carrier_watch(1);

  // raise delivers the signal to the thread that calls it, so the sending thread is not
  // interrupted itself and has to notice the recorded hang-up while it waits.
  std::thread board([] {
    std::this_thread::sleep_for(100ms);
    ::raise(SIGHUP);
  });
  auto start = std::chrono::steady_clock::now();
  port.serial_send_text(std::string(1 << 20, 'z'));
  auto took = std::chrono::steady_clock::now() - start;
  board.join();
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  EXPECT_LT(took, std::chrono::seconds(30));  // not the stall limit
  // Left set, the hang-up would make ports in later tests of this process report a lost carrier.
  pc::clear_hangup();
}

TEST(TtyPort, GivenNoReaderWhenTheLineStallsThenSendGivesUpAndTheLineRecovers) {
  PtyPair pair;
  auto options = options_for(pair.slave_path());
  options.send_stall_limit = 50ms;
  portavex::TtyPort port(options);
  open_port(port);
  port.serial_set_carrier_watch(1);

  std::string text;
  // The numbers from 0 to 19999 with their commas make 108890 bytes, and since they keep counting
  // up, a gap or a swap in what arrives would show.
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",";
  port.serial_send_text(text);
  port.serial_send_text("lost while stalled");
  // A stall only means that nobody is reading; it must not be taken for a hang-up, even with the
  // watch on.
  EXPECT_EQ(port.serial_carrier_lost(), 0);

  // Reading here also makes room in the pty, which is what lets the line recover. What arrives
  // must be a prefix of the text: the unsent rest is dropped, and so is the send made while
  // stalled.
  std::string got = pair.read_available(1s);
  ASSERT_LT(got.size(), text.size());
  EXPECT_EQ(got, text.substr(0, got.size()));  // in order, nothing skipped
  port.serial_send_text("after");
  EXPECT_EQ(pair.read_exactly(5, 3s), "after");
}

TEST(TtyPort, DiscardInputDropsBothTheBufferAndWhatTheDeviceHolds) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  pair.write("abc");
  ASSERT_EQ(wait_for_bytes(port, 3), 3);  // in the port's buffer
  pair.write("def");
  // The kernel's count is asked for directly, because polling through the port would pull these
  // bytes into its buffer and leave only one of the two places tested.
  wait_kernel_queued(port.fd_for_input(), 3);  // still in the device
  ASSERT_EQ(kernel_queued(port.fd_for_input()), 3);

  port.serial_discard_input();
  EXPECT_EQ(port.serial_bytes_waiting(), 0);
  EXPECT_EQ(kernel_queued(port.fd_for_input()), 0);
  // The line must still receive after the discard, with nothing old ahead of the new byte.
  pair.write("X");
  EXPECT_EQ(read_through(port, 1), "X");
}

TEST(TtyPort, GivenAFloodFromTheCallerThenEveryByteArrivesInOrder) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  std::string flood;
  // Upper and lower case alphabets take turns: 0 gives 'A', 26 gives 'a', and 52 gives 'A' again.
  // Lost or swapped bytes break the pattern.
  for (int i = 0; i < 30000; ++i) flood += static_cast<char>('A' + i % 26 + (i / 26) % 2 * 32);
  // Writing and reading have to overlap, since the pty may not hold all 30000 bytes and the writer
  // would then wait for a reader.
  std::thread caller([&] { pair.write(flood); });
  std::string got = read_through(port, flood.size());
  caller.join();
  EXPECT_EQ(got, flood);
}

TEST(TtyPort, DtrChangesOnAPtyAreHarmless) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  port.serial_set_dtr(0);
  port.serial_set_dtr(1);
  EXPECT_EQ(port.serial_carrier_lost(), 0);
  port.serial_send_text("ok");
  EXPECT_EQ(pair.read_exactly(2, 3s), "ok");
}

// Both ports see the same signal, but only the one with a device has a carrier to lose.
TEST(TtyPort, GivenSighupThenTheCarrierIsLostButAPortWithoutDeviceKeepsIt) {
  pc::install_signal_handlers();
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  portavex::TtyPort none(options_for(""));
  open_port(none, 0);
  ::raise(SIGHUP);
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  EXPECT_EQ(none.serial_carrier_lost(), 0);
  pc::clear_hangup();
}

TEST(TtyPort, CloseReleasesTheDeviceSoTheCallerSeesTheLineGo) {
  PtyPair pair;
  portavex::TtyPort port(options_for(pair.slave_path()));
  open_port(port);
  EXPECT_GE(port.fd_for_input(), 0);
  port.serial_close();
  EXPECT_FALSE(port.has_device());
  EXPECT_EQ(port.fd_for_input(), -1);
  // Takes off anything still queued on the master before asking whether the slave side has gone.
  pair.read_available(200ms);
  EXPECT_TRUE(pair.line_closed());
}

}  // namespace

namespace {

// A port on the pty's slave as COM1, gathering its sends.
portavex::TtyPortOptions gathering_on(support::PtyPair& pty) {
  portavex::TtyPortOptions options;
  // The lookup holds a reference to the pty, so the pty must outlive the port; the tests declare
  // it first for that reason.
  options.environment = [&pty](const std::string& name) { return name == "COM1" ? pty.slave_path() : ""; };
  options.gather = true;
  return options;
}

void open_com1(portavex::TtyPort& port) {
  uint16_t irq = 0;
  port.serial_open(1, irq, 0, 0, 0, 0, 0);
}

// A door sends in pieces of a few bytes; gathered, they leave as blocks, in
// order, and nothing stays behind once the owner flushes or the port closes.
TEST(TtyPortGathering, GivenGatheringWhenSmallPiecesAreSentThenTheyLeaveInOrderOnFlushOrClose) {
  support::PtyPair pty;
  portavex::TtyPort port(gathering_on(pty));
  open_com1(port);
  ASSERT_TRUE(port.has_device());
  std::string expected;
  // The pieces are 8 or 9 bytes long, 890 in all, so they stay below the 4096 bytes that the next
  // test uses to fill a block.
  for (int i = 0; i < 100; ++i) {
    std::string piece = "piece " + std::to_string(i) + ";";
    port.serial_send_text(piece);
    expected += piece;
  }
  port.flush_output();
  EXPECT_EQ(pty.read_exactly(expected.size(), std::chrono::seconds(5)), expected);

  // No flush follows, so these bytes can only arrive if closing sends what is still gathered.
  port.serial_send_text("last words");
  port.serial_close();
  EXPECT_EQ(pty.read_exactly(10, std::chrono::seconds(5)), "last words");
}

// The send does not look at the line itself: a hang-up it has not yet seen
// is found where the bytes would be written, so they never reach the line.
TEST(TtyPortGathering, GivenCarrierWatchWhenTheLineHasHungUpUnseenThenNothingSentAfterwardsReachesIt) {
  for (const bool gather : {true, false}) {
    SCOPED_TRACE(gather ? "gathering" : "writing every send");
    pc::install_signal_handlers();
    support::PtyPair pty;
    auto options = gathering_on(pty);
    options.gather = gather;
    portavex::TtyPort port(options);
    open_com1(port);
    port.serial_set_carrier_watch(1);
    ::raise(SIGHUP);  // the board hangs up; the caller's side stays open to read
    port.serial_send_text("after the hang-up");
    port.flush_output();
    EXPECT_EQ(pty.read_available(200ms), "");
    EXPECT_EQ(port.serial_carrier_lost(), 1);
    pc::clear_hangup();
    port.serial_close();
  }
}

TEST(TtyPortGathering, GivenGatheringWhenABlockFillsThenItLeavesWithoutAFlush) {
  support::PtyPair pty;
  portavex::TtyPort port(gathering_on(pty));
  open_com1(port);
  // Exactly one full block. The read comes before the close, so the close cannot be what sends it.
  const std::string block(4096, 'x');
  port.serial_send_text(block);
  EXPECT_EQ(pty.read_exactly(block.size(), std::chrono::seconds(5)), block);
  port.serial_close();
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// Polls as a door does after a piece, again while the coarse clock may move
// meanwhile, until the answers are promised right after a poll.
bool polled_and_promised(portavex::TtyPort& port) {
  for (int i = 0; i < 100; ++i) {
    port.serial_bytes_waiting();
    port.serial_carrier_lost();
    if (port.serial_answers_unchanged(true)) return true;
  }
  return false;
}

// The promise a display's runs rest on: after a look that found nothing,
// the answers are the last look's until the coarse clock moves, and nothing
// is promised while bytes are held, once the carrier is gone, after a
// hang-up signal, or when the port writes and looks at every call.
TEST(TtyPortGathering, GivenALookThatFoundNothingWhenAskedBeforeTheNextLookThenTheAnswersStandAndNotOtherwise) {
  pc::install_signal_handlers();
  const struct {
    const char* what;
    bool gather;
    std::function<void(support::PtyPair&, portavex::TtyPort&)> then;
    bool promised;
  } cases[] = {
      {"nothing more", true, [](support::PtyPair&, portavex::TtyPort&) {}, true},
      {"the clock moves", true, [](support::PtyPair&, portavex::TtyPort&) { std::this_thread::sleep_for(30ms); },
       false},
      {"a byte is held", true,
       [](support::PtyPair& pty, portavex::TtyPort& port) {
         pty.write("k");
         std::this_thread::sleep_for(30ms);
         ASSERT_EQ(port.serial_bytes_waiting(), 1);
       },
       false},
      {"the board hangs up", true, [](support::PtyPair&, portavex::TtyPort&) { ::raise(SIGHUP); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::PtyPair pty;
    portavex::TtyPort port(gathering_on(pty));
    open_com1(port);
    port.serial_set_carrier_watch(1);
    ASSERT_TRUE(polled_and_promised(port));
    c.then(pty, port);
    EXPECT_EQ(port.serial_answers_unchanged(true), c.promised);
    pc::clear_hangup();
    port.serial_close();
  }
}

TEST(TtyPortGathering, GivenALostCarrierOrNoGatheringWhenAskedRightAfterAPollThenNothingIsPromised) {
  support::PtyPair pty;
  auto options = gathering_on(pty);
  options.gather = false;
  portavex::TtyPort writing(options);
  open_com1(writing);
  writing.serial_bytes_waiting();
  EXPECT_FALSE(writing.serial_answers_unchanged(false));
  writing.serial_close();

  support::PtyPair other;
  portavex::TtyPort port(gathering_on(other));
  open_com1(port);
  ASSERT_TRUE(polled_and_promised(port));
  other.close_caller();  // the caller's side goes: a look finds the hang-up
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(port.serial_carrier_lost(), 1);
  EXPECT_FALSE(port.serial_answers_unchanged(true));
  EXPECT_FALSE(port.serial_answers_unchanged(false));
  port.serial_close();
}

}  // namespace
