// The door's tables for the kit: every text and setting, and the two tags
// written into the status banner.
#include "wall/door_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "wall_rig.h"

namespace {

using wall_test::crlf;
using wall_test::WallFixture;

// No start() is called here, because the tables are what the kit is started from and have to be
// built before it runs.
class DoorTablesTest : public WallFixture {};

TEST_F(DoorTablesTest, GivenACallerWhenTheTablesAreBuiltThenEveryTextIsAsTheDoorGivesIt) {
  wallscrl::CallerInfo info = wall_test::remote_caller("1");
  info.city = "Springfield";
  const wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, info);
  const std::string ff = "\f";
  // The parts add up to one screen row: 16 for the title, 49 blanks, 7 for the emulation tag, a
  // blank, 6 for the multitasker tag and a last blank make 80.
  const std::string banner = " Hatchwerk v2.50" + std::string(49, ' ') + " (ANSI)" + " " + " (DOS)" + " ";
  // The kit numbers its texts from 1 and this array from 0, so expected[23], the banner, is
  // compared with texts[24]. Texts 30 to 35 come from the caller's values, and the greeting in
  // text 3 holds the name as well.
  const std::string expected[37] = {
      ff + crlf + crlf + "Sysop Chat Mode Entered...",
      "\xFE ESC to End Chat Mode" + crlf,
      crlf + "Hello Jane Caller, this is the Sysop." + crlf,
      "",
      "",
      crlf + crlf + "Sysop Chat Mode Ended." + crlf,
      crlf + crlf + "**** Warning - User inactivity timeout in 30 seconds.",
      crlf + "**** User inactivity timeout, Hanging Up...",
      "ERROR: ",
      ff + "Press S to Stop or P to Pause" + crlf,
      ff + "Press P to Pause" + crlf,
      "P",
      "S",
      " Hanging Up...",
      "No Carrier, Communication Lost.",
      crlf + crlf + "Data file not found." + crlf,
      "  Returning to BBS...",
      "Exceeded  ",
      crlf + crlf + "**** Time Limit Exceeded. Call Back Tomorrow ****" + crlf + crlf,
      "More Y/N ? ",
      "Y",
      "N",
      "\b\b\b\b\b\b\b\b\b\b\b\b",
      banner,
      " Paused   ",
      crlf + "The Sysop has shelled to DOS...",
      "Sysop DOS Shell Function:" + crlf + crlf + "Type EXIT to return to door",
      crlf + "The Sysop has Returned from DOS, Thanks for Waiting!",
      crlf + "**** Warning: Less than 2 minutes remaining this call." + crlf,
      "Jane Caller",
      "Springfield",
      "38400 Baud",
      "1",
      "1",
      "60",
      "Local Mode",
      " min. ",
  };
  for (int16_t i = 1; i <= 37; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tables.texts[i], expected[i - 1]);
  }
  EXPECT_EQ(tables.texts[24].size(), 80u);
}

TEST_F(DoorTablesTest, GivenACallerWhenTheTablesAreBuiltThenEverySettingAndLineParameterIsSet) {
  const wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, wall_test::remote_caller());
  // Settings are numbered from 1 like the texts, so the last value here belongs to settings[20].
  const int16_t expected[20] = {55, 15, 120, 18, 72, 23, 1, 27, 1, 0, 5, 1, 120, 1, 0, 0, 1, 42, 1, 1};
  for (int16_t i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tables.settings[i], expected[i - 1]);
  }
  // These three are not part of the settings array; they go to start_kit as separate arguments
  // after it.
  EXPECT_EQ(tables.method, 0);
  EXPECT_EQ(tables.handshake, 2);
  EXPECT_EQ(tables.irq, 0);
}

TEST_F(DoorTablesTest, GivenTheNetworkCallWhenTheTablesAreBuiltThenItIsAskedAndTheSliceIsGivenUp) {
  machine.probes.network_al = 1;
  const wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, wall_test::remote_caller());
  EXPECT_EQ(tables.settings[20], 1);
  bool asked = false;
  // The settings test expects 1 in settings[20] without setting this probe, so the value alone
  // does not prove that the network was asked. Only the interrupt log does, and |= keeps a match
  // found anywhere in it.
  for (const auto& call : machine.interrupt_log) asked |= call.vector == 0x21 && call.in.ax == 0xDC00;
  EXPECT_TRUE(asked);
}

// The cases fit a comparison as text and not as a number. Exactly "0" and exactly "1" have tags of
// their own, and whatever sorts from "2" upwards gets the Avatar tag. So "2x" and "A" get it, but
// "10" sorts before "2" and leaves the seven columns blank. Byte 0x80 counts as high, so bytes
// must compare as unsigned.
TEST_F(DoorTablesTest, GivenEachGraphicsTextWhenTheTablesAreBuiltThenTheBannerCarriesItsEmulationTag) {
  const struct {
    std::string graphics;
    std::string tag;  // columns 66 to 72
  } cases[] = {
      {"0", "(ASCII)"}, {"1", " (ANSI)"}, {"2", "  (AVT)"}, {"7", "  (AVT)"}, {"A", "  (AVT)"},
      {"2x", "  (AVT)"}, {"\x80", "  (AVT)"}, {"10", "       "}, {"", "       "}, {"-1", "       "},
      {"00", "       "}, {" 1", "       "}, {"1 ", "       "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("graphics \"" + c.graphics + "\"");
    const wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, wall_test::remote_caller(c.graphics));
    const std::string banner = tables.texts[24];
    ASSERT_EQ(banner.size(), 80u);
    EXPECT_EQ(banner.substr(0, 16), " Hatchwerk v2.50");
    EXPECT_EQ(banner.substr(16, 49), std::string(49, ' '));
    // substr counts from 0 and screen columns from 1, so column 66 is offset 65.
    EXPECT_EQ(banner.substr(65, 7), c.tag);
    EXPECT_EQ(banner.substr(72, 1), " ");
    EXPECT_EQ(banner.substr(73, 6), " (DOS)");
    EXPECT_EQ(banner.substr(79, 1), " ");
  }
}

TEST(DoorTablesMultitasker, GivenEachMultitaskerWhenTheTablesAreBuiltThenTheBannerCarriesItsTag) {
  const struct {
    const char* what;
    // A lambda without captures converts to a plain function pointer, so each case can carry the
    // step that prepares its machine.
    void (*set)(support::ScriptedMachine&);
    std::string tag;  // columns 74 to 79
  } cases[] = {
      {"none", [](support::ScriptedMachine&) {}, " (DOS)"},
      {"Windows", [](support::ScriptedMachine& m) { m.probes.windows_al = 3; }, " (WIN)"},
      {"DESQview", [](support::ScriptedMachine& m) { m.probes.desqview_version_bx = 0x0203; }, "  (DV)"},
      {"DoubleDOS", [](support::ScriptedMachine& m) { m.probes.doubledos_al = 1; }, "(DDOS)"},
      {"PC-MOS",
       [](support::ScriptedMachine& m) {
         // Answers one call only, the DOS version request with 3000h in both AX and BX, and
         // returns false for the others. Copying in to out first leaves AX as the only register
         // that changes.
         m.answer = [](uint8_t vector, const pc::Registers& in, pc::Registers& out) {
           if (vector != 0x21 || in.ax != 0x3000 || in.bx != 0x3000) return false;
           out = in;
           out.ax = 0x0105;
           return true;
         };
       },
       " (PCM)"},
      {"OS/2", [](support::ScriptedMachine& m) { m.set_dos_version(0x0014); }, "(OS/2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new rig, because a probe set for one multitasker would still answer in the
    // next round.
    wall_test::WallRig rig;
    c.set(rig.machine);
    const wallscrl::DoorTables tables = wallscrl::build_kit_tables(rig.kit, wall_test::remote_caller("1"));
    EXPECT_EQ(tables.texts[24].substr(73, 6), c.tag);
    // The emulation tag is checked again to show that tags of different lengths, such as "(DV)"
    // and "(DDOS)", are padded on the left and do not shift their neighbours.
    EXPECT_EQ(tables.texts[24].substr(65, 7), " (ANSI)");
    EXPECT_EQ(tables.texts[24].size(), 80u);
  }
}

TEST_F(DoorTablesTest, GivenTheLocalValuesWhenTheKitStartsFromTheTablesThenTheStatusRowShowsLocalModeAndTheAvatarTag) {
  start(wallscrl::local_caller_info());
  EXPECT_EQ(kit.state().local_mode, 1);
  EXPECT_EQ(kit.state().emulation, 2);
  // The 14 columns cover both tags: 7 for the emulation, the blank between them and 6 for the
  // multitasker, from column 66 to 79.
  EXPECT_EQ(text_at(24, 66, 14), "  (AVT)  (DOS)");
  EXPECT_NE(machine.row_text(25).find("Local Mode"), std::string::npos);
}

}  // namespace
