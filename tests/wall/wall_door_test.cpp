// The whole door: from the command tail through the kit's start, the cursor,
// "string.dat" and the title to the menu, until the program ends.
#include "wall/wall_door.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wall/door_strings.h"
#include "wall/item_reader.h"
#include "wall_rig.h"

namespace {

using wall_test::crlf;

struct DoorRun {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  support::RecordingLine line;

  void run() {
    try {
      wallscrl::run_wall_door(machine, line);
      ADD_FAILURE() << "the door returned";
    } catch (const pc::ProgramEnd& end) {
      EXPECT_EQ(end.exit_code, 0);
    }
  }

  // Where in the interrupt log a call first stands, or -1.
  long first(uint8_t vector, uint16_t ax, uint16_t cx) const {
    for (size_t i = 0; i < machine.interrupt_log.size(); ++i) {
      const auto& call = machine.interrupt_log[i];
      if (call.vector == vector && call.in.ax == ax && (cx == 0 || call.in.cx == cx)) return static_cast<long>(i);
    }
    return -1;
  }
};

TEST(RunWallDoor, GivenALocalCallWhenTheDoorRunsThenTitleAndMenuFollowTheStartAndQuitEndsIt) {
  DoorRun door;
  door.dir.write("string.dat", "\"\",\"The Wall of This Board\",\"Your Choice: \"\r\n");
  door.machine.type("q\r");
  door.run();

  const std::string& sent = door.line.sent;
  const size_t title = sent.find("Ostrevane's First Official Door Release");
  const size_t name = sent.find("The Wallscrawl");
  const size_t menu = sent.find("The Wall of This Board");
  ASSERT_NE(title, std::string::npos);
  ASSERT_NE(menu, std::string::npos);
  EXPECT_LT(title, name);
  EXPECT_LT(name, menu);
  EXPECT_NE(sent.find("uit To " + crlf), std::string::npos);  // a local call has no board name
  EXPECT_EQ(door.line.opens.size(), 1u);
  EXPECT_EQ(door.line.opens[0].port, 0);

  // The normal cursor, once the kit has started (after its DESQview question).
  const long desqview = door.first(0x21, 0x2B01, 0x4445);
  const long cursor = door.first(0x10, 0x0100, 0x0607);
  ASSERT_GE(desqview, 0);
  EXPECT_GT(cursor, desqview);
  // A local call ends with the local screen cleared.
  EXPECT_EQ(door.machine.row_text(1), std::string(80, ' '));
}

TEST(RunWallDoor, GivenADorinfoCallWhenTheDoorRunsThenTheBoardNameIsTheLastTitleTextAndTheQuitLine) {
  DoorRun door;
  door.dir.write("string.dat", "\"\",Header,Choose\r\n");
  door.dir.write("DORINFO1.DEF", "My Board\r\nSys\r\nOp\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\n"
                                 "Town\r\n1\r\n30\r\n45\r\n");
  door.machine.set_command_tail("dorinfo1.def\r");
  door.machine.type("Q\r");
  door.run();

  const std::string& sent = door.line.sent;
  const size_t name = sent.find("The Wallscrawl");
  const size_t board = sent.find("[35CMy Board");
  ASSERT_NE(board, std::string::npos);
  EXPECT_LT(name, board);
  EXPECT_NE(sent.find("uit To My Board" + crlf), std::string::npos);
  ASSERT_EQ(door.line.opens.size(), 1u);
  EXPECT_EQ(door.line.opens[0].port, 1);
  EXPECT_EQ(door.line.opens[0].handshake, 2);
  EXPECT_NE(door.machine.row_text(24).find(" (ANSI)  (DOS)"), std::string::npos);
  EXPECT_NE(door.machine.row_text(25).find("Returning to BBS..."), std::string::npos);
}

TEST(RunWallDoor, GivenNoStringFileWhenTheDoorRunsThenTheCallEndsBeforeTheTitle) {
  DoorRun door;
  door.run();
  EXPECT_EQ(door.machine.console_output, wall_test::WallRig::fatal_output("File not found"));
  EXPECT_EQ(door.line.sent.find("Ostrevane"), std::string::npos);
}

// The files a sysop is given read as the door expects them.
TEST(SampleFiles, GivenTheSamplesWhenReadThenStringDatHasItsThreeTextsAndTheMessageItsEighteenLines) {
  const char* source = std::getenv("DOORS_SOURCE");
  // Run by hand, the tree is found from this file's own path.
  const std::string root =
      source ? source : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
  const std::string sample = root + "/sample/";
  wall_test::WallRig rig;
  rig.start();
  std::filesystem::copy_file(sample + "string.dat", rig.dir.file("string.dat"));
  EXPECT_EQ(wallscrl::read_door_strings(rig.kit),
            (wallscrl::DoorStrings {"", "The Wall of This Board", "Your Choice: "}));

  std::filesystem::copy_file(sample + "WALLSCRL.TXT", rig.dir.file("WALLSCRL.TXT"));
  const std::string bytes = rig.dir.read("WALLSCRL.TXT");
  size_t line_ends = 0;
  for (size_t at = bytes.find(crlf); at != std::string::npos; at = bytes.find(crlf, at + 2)) ++line_ends;
  EXPECT_EQ(line_ends, 18u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), crlf);
  EXPECT_EQ(bytes.find('\n'), bytes.find(crlf) + 1);
  EXPECT_EQ(bytes.find(','), std::string::npos);  // a comma would split a row

  int16_t handle = -1;
  ASSERT_EQ(rig.machine.open_file("WALLSCRL.TXT", pc::OpenMode::read, handle), 0);
  wallscrl::ItemReader reader(rig.machine, handle);
  std::string item;
  ASSERT_EQ(reader.read_item(item), wallscrl::ItemStatus::read);
  EXPECT_EQ(item, "The Sysop");
  size_t rows = 0;
  while (!reader.at_end()) {
    ASSERT_EQ(reader.read_item(item), wallscrl::ItemStatus::read);
    EXPECT_LE(item.size(), 75u);
    ++rows;
  }
  EXPECT_EQ(rows, 17u);
  rig.machine.close_file(handle);
}

}  // namespace
