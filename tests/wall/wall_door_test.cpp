// The whole door: from the command tail through the kit's start, the cursor,
// "string.dat" and the title to the menu, until the program ends.
#include "wall/wall_door.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "wall/door_strings.h"
#include "wall/item_reader.h"
#include "wall_rig.h"

namespace {

using wall_test::crlf;

struct DoorRun {
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  wall_test::AnsweringLine line;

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

// Every ESC "[" ... sequence in the caller's bytes, each once.
std::set<std::string> escape_sequences(const std::string& bytes) {
  std::set<std::string> found;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
    found.insert(bytes.substr(at, end + 1 - at));
  }
  return found;
}

std::string avatar(std::initializer_list<int> codes) {
  std::string s(1, '\x16');
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// A remote caller through a whole call: the menu, the wall read over the art,
// a post, and back to the board, typing on the line as each prompt arrives.
// What the caller is sent is in the forms of the caller's emulation only.
TEST(RunWallDoor, GivenARemoteCallerOfAnEmulationWhenCallingThroughThenTheCallerGetsItsFormsAndThePostIsStored) {
  const std::string field_returns[] = {"\x1b[1D", "\x1b[20D", "\x1b[75D"};  // every emulation's input fields
  const struct {
    const char* graphics;
    const char* banner_tag;
    std::set<std::string> escapes;  // beyond the fields' returns
    std::vector<std::string> sent;  // forms the caller must get
    bool avatar_codes;
  } cases[] = {
      {"0",
       "(ASCII)",
       {},
       {"\f\r" + std::string(29, ' ') + "The Wall of This Board",  // a form feed clears, blanks centre
        std::string(27, ' ') + "(R)ead The Wallscrawl",              // no colours
        "\r" + std::string(27, ' ') + "Press (ENTER) To Continue"},
       false},
      {"2",
       "  (AVT)",
       {"\x1b[0m"},  // the exit's attribute reset
       {"\f" + avatar({8, 1, 29}) + "The Wall of This Board",
        avatar({1, 8}) + std::string(27, ' ') + "(" + avatar({1, 15}) + "R" + avatar({1, 9}) + ")" + avatar({1, 1}) +
            "ead The Wallscrawl",
        avatar({8, 2, 21}) + avatar({1, 7}) + " Sam Smith",  // the poster over the art
        avatar({8, 21, 1}) + avatar({1, 11})},               // the closing prompt
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graphics);
    DoorRun door;
    door.dir.write("string.dat", "\"\",\"The Wall of This Board\",\"Your Choice: \"\r\n");
    door.dir.write("scrawl.ans", "*** THE WALL ***");
    door.dir.write("WALLSCRL.TXT", "Sam Smith" + crlf + "Old words" + crlf);
    door.dir.write("DORINFO1.DEF", "My Board\r\nSys\r\nOp\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nTown\r\n" +
                                       std::string(c.graphics) + "\r\n30\r\n45\r\n");
    door.machine.set_command_tail("DORINFO1.DEF");
    door.line.answer("Your Choice: ", "r\r")
        .answer("Press (ENTER) To Continue", "\r")
        .answer("Your Choice: ", "p\r")
        .answer("ie. @John Doe): ", "Bob Poster\r")
        .answer("Message (blank line quits):", "Hello from the wall\r\r")
        .answer("Your Choice: ", "q\r");
    door.run();
    EXPECT_TRUE(door.line.done());

    const std::string& sent = door.line.sent;
    const size_t art = sent.find("*** THE WALL ***");
    ASSERT_NE(art, std::string::npos);
    EXPECT_LT(art, sent.find("Old words"));
    std::set<std::string> escapes = c.escapes;
    escapes.insert(std::begin(field_returns), std::end(field_returns));
    EXPECT_EQ(escape_sequences(sent), escapes);
    EXPECT_EQ(sent.find('\x16') != std::string::npos, c.avatar_codes);
    for (const std::string& form : c.sent)
      EXPECT_NE(sent.find(form), std::string::npos) << testing::PrintToString(form);

    EXPECT_EQ(door.dir.read("WALLSCRL.TXT"), "Bob Poster" + crlf + "Hello from the wall" + crlf + [] {
      std::string empty_lines;
      for (int i = 0; i < 16; ++i) empty_lines += crlf;
      return empty_lines;
    }());
    EXPECT_EQ(door.machine.row_text(24).substr(65, 7), c.banner_tag);
    EXPECT_NE(door.machine.row_text(25).find("Returning to BBS..."), std::string::npos);
    EXPECT_EQ(door.line.calls.back(), "serial_close");
  }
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
