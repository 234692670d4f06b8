// The kit's start: the line method and port it settles on, the FOSSIL probe,
// the emulation, the local screen's segment under DESQview or by adapter, and
// the door's network test.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "pc/program_end.h"

namespace {

using kit_test::esc;

class KitStart : public kit_test::KitFixture {
 protected:
  // Starts as the fixture does but keeps the record of what the start did.
  void start_keeping_record(const std::string& port_text, const std::string& graphics_text = "1") {
    texts.set(24, kit_test::wallscrl_banner(graphics_text));
    texts.set(33, port_text);
    texts.set(34, graphics_text);
    texts.set(35, "60");
    // The kit writes back into the door's own method and irq: a start on port 0 turns method into
    // comm_local, and irq receives the answer of the serial-port kit.
    kit.start_kit(texts, settings, method, handshake, irq);
  }
  // The first logged call of an interrupt vector with the given AX (or AH alone).
  std::optional<support::ScriptedMachine::InterruptCall> logged(uint8_t vector, uint16_t ax, bool ah_only = false) {
    // Returns a copy of the earliest match, or nothing if there is none. With ah_only the low byte
    // is ignored, so 0x0400 finds any call with AH = 4 whatever AL held; the FOSSIL test can then
    // check the whole of AX by itself.
    for (const auto& call : machine.interrupt_log)
      if (call.vector == vector && (ah_only ? call.in.ah() == (ax >> 8) : call.in.ax == ax)) return call;
    return std::nullopt;
  }
  bool fossil_probed() { return logged(0x14, 0x0400, true).has_value(); }
};

TEST_F(KitStart, GivenPort0WhenStartedThenTheCallIsLocalWithNoProbeAndNoPort) {
  start_keeping_record("0");
  EXPECT_EQ(method, hatchtpl::comm_local);
  EXPECT_EQ(state().comm_method, hatchtpl::comm_local);
  EXPECT_EQ(state().local_mode, 1);
  EXPECT_FALSE(fossil_probed());
  // A local call still goes through the open routine once, with port 0, so one recorded opening
  // does not mean that a port is in use.
  ASSERT_EQ(line.opens.size(), 1u);
  EXPECT_EQ(line.opens[0].port, 0);
  EXPECT_EQ(line.opens[0].use_fossil, 0);
  EXPECT_TRUE(line.carrier_watch_modes.empty());
  EXPECT_EQ(machine.row_text(25).substr(41, 10), "Local Mode");
}

TEST_F(KitStart, GivenAFossilDriverAnsweringWhenStartedThenTheLineIsOpenedThroughIt) {
  machine.probes.fossil = true;
  line.irq_answer = 7;
  start_keeping_record("2");
  const auto probe = logged(0x14, 0x0400, true);
  ASSERT_TRUE(probe.has_value());
  EXPECT_EQ(probe->in.ax, 0x0400);  // the whole of AX is loaded, AL holds nothing left over
  EXPECT_EQ(probe->in.dx, 1);       // the driver counts ports from 0
  EXPECT_EQ(method, hatchtpl::comm_fossil);
  EXPECT_EQ(state().comm_method, hatchtpl::comm_fossil);
  ASSERT_EQ(line.opens.size(), 1u);
  const auto& open = line.opens[0];
  EXPECT_EQ(open.port, 2);
  // Data bits, parity and baud go in as 0 through the driver, while the handshake is still passed
  // on.
  EXPECT_EQ(open.data_bits, 0);
  EXPECT_EQ(open.parity, 0);
  EXPECT_EQ(open.baud, 0);
  EXPECT_EQ(open.handshake, hatchtpl::handshake_rts_cts);
  EXPECT_EQ(open.use_fossil, 1);
  EXPECT_EQ(irq, 7);  // the serial-port kit's answer reaches the door's word
  EXPECT_EQ(line.carrier_watch_modes, std::vector<int16_t> {1});
  EXPECT_EQ(state().kit_texts[32], "38400 (Fossil)");
  EXPECT_EQ(texts[32], "38400");  // the door's table is not changed
  EXPECT_EQ(machine.row_text(25).substr(41, 14), "38400 (Fossil)");
}

TEST_F(KitStart, GivenNoFossilDriverWhenStartedThenTheUartIsOpenedAndTheDoorsMethodBecomes1) {
  start_keeping_record("2");
  EXPECT_TRUE(fossil_probed());
  // The driver was looked for and gave no answer, so the kit falls back to the UART and writes
  // that choice into the door's variable.
  EXPECT_EQ(method, hatchtpl::comm_uart);
  EXPECT_EQ(state().comm_method, hatchtpl::comm_uart);
  ASSERT_EQ(line.opens.size(), 1u);
  EXPECT_EQ(line.opens[0].port, 2);
  EXPECT_EQ(line.opens[0].use_fossil, 0);
  EXPECT_EQ(line.carrier_watch_modes, std::vector<int16_t> {1});
  EXPECT_EQ(state().kit_texts[32], "38400");
}

TEST_F(KitStart, GivenMethod1WhenStartedOnPort3ThenTheUartIsOpenedWithoutAProbe) {
  method = hatchtpl::comm_uart;
  start_keeping_record("3");
  EXPECT_FALSE(fossil_probed());
  ASSERT_EQ(line.opens.size(), 1u);
  EXPECT_EQ(line.opens[0].port, 3);
  EXPECT_EQ(line.opens[0].use_fossil, 0);
  EXPECT_EQ(state().comm_method, hatchtpl::comm_uart);
}

TEST_F(KitStart, GivenMethod5WhenStartedOnPort2ThenNoPortIsOpenedButTheCallIsRemote) {
  method = 5;
  // Set to something other than 0, so the 0 seen on opening shows that the door's interrupt number
  // is held back along with its port.
  irq = 9;
  start_keeping_record("2");
  EXPECT_FALSE(fossil_probed());
  ASSERT_EQ(line.opens.size(), 1u);
  EXPECT_EQ(line.opens[0].port, 0);
  EXPECT_EQ(line.opens[0].irq, 0);
  EXPECT_EQ(line.opens[0].handshake, 0);
  EXPECT_EQ(line.opens[0].use_fossil, 0);
  EXPECT_TRUE(line.carrier_watch_modes.empty());
  EXPECT_EQ(method, 5);
  EXPECT_EQ(state().comm_method, 5);
  EXPECT_EQ(state().local_mode, 0);
  EXPECT_EQ(machine.row_text(25).substr(41, 6), "38400 ");
  EXPECT_THROW(kit.exit_to_bbs(), pc::ProgramEnd);
  // No port was opened for this method, so leaving must not close one.
  EXPECT_EQ(line.count("serial_close"), 0);
}

TEST_F(KitStart, GivenAHexadecimalPortTextWhenStartedThenItIsReadAsAUartAddress) {
  method = hatchtpl::comm_uart;
  start_keeping_record("&H2F8");
  // Hexadecimal 2F8 is 2 * 256 + 15 * 16 + 8 = 760. The number is kept and passed on as it is, not
  // cut down to a small port number.
  EXPECT_EQ(state().port_number, 760);
  ASSERT_EQ(line.opens.size(), 1u);
  EXPECT_EQ(line.opens[0].port, 760);
}

TEST_F(KitStart, GivenTheGraphicsTextWhenStartedThenTheEmulationAndItsClearFormFollow) {
  const struct {
    const char* graphics;
    int16_t emulation;
    const char* clear;
  } cases[] = {{"1", 1, "\x1b[0m\x1b[2J"}, {"2", 2, "\f"}, {"7", 7, "\f"}, {"-1", -1, "\f"}, {"", 0, "\f"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graphics);
    // Calls start_kit directly on a fresh rig, because the clearing bytes of the start are what is
    // compared. The emulation keeps the number as read, even 7 or -1, and of these values only 1
    // takes the ANSI form; an empty text reads as 0.
    kit_test::KitRig rig;
    rig.texts.set(33, "1");
    rig.texts.set(34, c.graphics);
    rig.texts.set(35, "60");
    rig.kit.start_kit(rig.texts, rig.settings, rig.method, rig.handshake, rig.irq);
    EXPECT_EQ(rig.state().emulation, c.emulation);
    EXPECT_EQ(rig.line.sent, c.clear);
  }
}

TEST_F(KitStart, GivenTheTablesWhenStartedThenTheKitWorksFromItsOwnCopies) {
  // Has to come before the start, which copies this setting into local_avatar and hands it to the
  // local screen.
  settings.set(19, 0);
  start_keeping_record("1");
  EXPECT_EQ(state().kit_texts, texts);
  EXPECT_EQ(state().kit_settings, settings);
  EXPECT_EQ(state().page_length, 23);
  EXPECT_EQ(state().inactivity_limit, 120);
  EXPECT_EQ(state().display_abortable, 1);
  EXPECT_EQ(state().local_avatar, 0);
  EXPECT_EQ(local().local_avatar, 0);
  EXPECT_EQ(state().line_end, "\r\n");
  // The length of 2 is given because the text begins with a zero byte, where the string would
  // otherwise end.
  EXPECT_EQ(state().key_left, std::string("\0K", 2));
  EXPECT_EQ(local().window_bottom, 23);
  EXPECT_EQ(local().cursor_row, 1);
  EXPECT_EQ(local().cursor_col, 1);
}

TEST_F(KitStart, GivenAnOldScreenWhenStartedThenItIsClearedAndOnlyTheStatusAreaIsDrawn) {
  // A row is 160 bytes and a cell two, so offset 20 is column 11. Row 24 is marked as well, so its
  // banner must be drawn over the old character.
  for (int row = 1; row <= 25; ++row) machine.poke8(0xB800, static_cast<uint16_t>((row - 1) * 160 + 20), 'Q');
  start_keeping_record("1");
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(machine.row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(machine.row_text(24), kit_test::wallscrl_banner("1"));
}

// ------------------------------------------------------------ the local screen's segment

TEST_F(KitStart, GivenDesqviewAnswersWhenStartedThenItsBufferIsTheLocalScreen) {
  // An answer in BX of 2, 0x0200 or 0x0203 counts as DESQview, while 0, 0x0100 and 0x8000 do not.
  // When it counts, segment 0x2000 has to reach both of the kit's segment words and the local
  // screen alike; otherwise all three hold 0xB800.
  const struct {
    uint16_t bx;
    bool present;
  } cases[] = {{2, true}, {0x0203, true}, {0x0200, true}, {0x0100, false}, {0, false}, {0x8000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bx);
    kit_test::KitRig rig;
    rig.machine.probes.desqview_dos_bx = c.bx;
    rig.machine.probes.desqview_buffer = 0x2000;
    rig.texts.set(33, "1");
    rig.texts.set(34, "1");
    rig.texts.set(35, "60");
    rig.kit.start_kit(rig.texts, rig.settings, rig.method, rig.handshake, rig.irq);

    const auto& log = rig.machine.interrupt_log;
    auto call = std::find_if(log.begin(), log.end(), [](const auto& i) { return i.vector == 0x21 && i.in.ax == 0x2B01; });
    ASSERT_NE(call, log.end());
    EXPECT_EQ(call->in.bx, 0);
    EXPECT_EQ(call->in.cx, 0x4445);
    EXPECT_EQ(call->in.dx, 0x5351);

    const uint16_t segment = c.present ? 0x2000 : 0xB800;
    EXPECT_EQ(rig.state().desqview_present, c.present ? 1 : 0);
    EXPECT_EQ(rig.state().screen_segment, segment);
    EXPECT_EQ(rig.state().write_segment, segment);
    EXPECT_EQ(rig.local().screen_segment, segment);
    EXPECT_EQ(rig.state().adapter_code != 0, !c.present);  // the adapter is not examined under DESQview
    // Row 25 starts at 24 * 160 and its second cell lies two bytes further, so this shows that the
    // status area was drawn in the chosen segment.
    EXPECT_EQ(rig.machine.peek8(segment, 24 * 160 + 2), 'J');  // the user name on row 25

    EXPECT_THROW(rig.kit.exit_to_bbs(), pc::ProgramEnd);
    // By the end of the call this service has run once where DESQview was found, and not at all
    // elsewhere.
    EXPECT_EQ(rig.machine.service_counts["int21-2b05"], c.present ? 1 : 0);
  }
}

TEST_F(KitStart, GivenAMonochromeAdapterWhenStartedThenTheScreenIsAtB000) {
  // Both values must be in place before the start, because the kit examines the adapter during it.
  machine.poke16(0x40, 0x63, 0x3B4);  // the monochrome display controller
  machine.adapter.display_code = 0x07;  // a VGA with a monochrome display
  start_keeping_record("1");
  EXPECT_EQ(state().adapter_code, 6);
  EXPECT_EQ(state().screen_segment, 0xB000);
  EXPECT_EQ(local().screen_segment, 0xB000);
}

// ------------------------------------------------------------ the network test

TEST(DetectNetwork, GivenAnyAnswerOfTheStationCallWhenAskedThenThereIsNoNetwork) {
  // The kit makes the call and answers 0 whatever station comes back. It needs no start for this,
  // and the single log entry shows that no other interrupt is used.
  for (const uint16_t station : std::vector<uint16_t> {0, 1, 5, 255}) {
    SCOPED_TRACE(station);
    kit_test::KitRig rig;
    rig.machine.probes.network_al = station;
    EXPECT_EQ(rig.kit.detect_network(), 0);
    ASSERT_EQ(rig.machine.interrupt_log.size(), 1u);
    EXPECT_EQ(rig.machine.interrupt_log[0].vector, 0x21);
    EXPECT_EQ(rig.machine.interrupt_log[0].in.ax, 0xDC00);
  }
}

}  // namespace
