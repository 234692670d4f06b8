/*
 * Runs the door's command-tail phase against a scripted machine whose disk is a scratch directory,
 * and checks the caller values it returns or the way it ends the program. The fixture tests write
 * drop files, then go through take when values should come back, or through end_code when
 * pc::ProgramEnd should be thrown. Both put the tail into the machine first, because the phase
 * gets it from there and not as an argument. Screen rows, console output and open handles are then
 * read from the same machine. The last test goes through run_wall_door, to show that the same
 * ending leaves the whole door.
 */
#include <gtest/gtest.h>

#include <string>

#include "drop_file_fixtures.h"
#include "kit/fexist.h"
#include "pc/program_end.h"
#include "support/recording_line.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"
#include "wall/drop_files.h"
#include "wall/wall_door.h"

namespace {

using wallscrl::CallerInfo;

class CallParameters : public ::testing::Test {
 protected:
  CallerInfo take(const std::string& tail) {
    machine.set_command_tail(tail);
    return wallscrl::take_call_parameters(machine, fexist);
  }

  // Runs the phase on a tail that names an unusable drop file; the exit code it ends with.
  int end_code(const std::string& tail) {
    machine.set_command_tail(tail);
    try {
      wallscrl::take_call_parameters(machine, fexist);
    } catch (const pc::ProgramEnd& end) {
      return end.exit_code;
    }
    // Reached only when the phase returned normally. ADD_FAILURE does not stop the test, so -1
    // goes back to the caller, where it cannot match the expected 0.
    ADD_FAILURE() << "the program did not end for " << tail;
    return -1;
  }

  // The path must be given as the door prints it, upper-cased and without leading blanks, not as
  // it was typed in the tail.
  static std::string error_line(const std::string& path) {
    return "ERROR: " + path + " not found or BBS type not recognized";
  }

  // The order of these members matters: the machine is built on the directory's path and fexist on
  // the machine, and they are destroyed in reverse.
  support::ScratchDir dir;
  support::ScriptedMachine machine {dir.path()};
  fexist::Fexist fexist {machine};
};

TEST_F(CallParameters, GivenAnEmptyOrBlankTailWhenTakenThenTheLocalValuesWithNoFileRead) {
  for (const char* tail : {"", "   "}) {
    const CallerInfo info = take(tail);
    EXPECT_EQ(info.user_name, "Unknown");
    EXPECT_EQ(info.city, "Nowhere");
    EXPECT_EQ(info.speed_text, "0 BAUD,N,8,1");
    EXPECT_EQ(info.port_text, "0");
    EXPECT_EQ(info.graphics_text, "2");
    EXPECT_EQ(info.minutes_text, "180");
    EXPECT_EQ(info.bbs_name, "");
    EXPECT_EQ(machine.console_output, "");
    EXPECT_EQ(machine.transfer_area(), nullptr);  // not even a search was made
  }
}

TEST_F(CallParameters, GivenALowerCaseTailWhenTheFileIsThereThenItIsReadAndTheNameIsInProperCase) {
  // Lines that are not set hold filler such as L11, so the empty city and board name below show
  // that no filler line was taken for them.
  dir.write("Node1/door.sys",
            fixtures::text_file(fixtures::numbered_lines(
                20, {{1, "COM2:"}, {2, "2400"}, {10, "JOHN O'BRIEN-SMITH"}, {19, "42"}, {20, "GR"}})));
  const CallerInfo info = take("  node1\\door.sys");
  EXPECT_EQ(info.user_name, "John O'Brien-Smith");
  EXPECT_EQ(info.speed_text, "2400 Baud");
  EXPECT_EQ(info.port_text, "2");
  EXPECT_EQ(info.graphics_text, "1");
  EXPECT_EQ(info.minutes_text, "42");
  EXPECT_EQ(info.city, "");
  EXPECT_EQ(info.bbs_name, "");
  EXPECT_EQ(machine.console_output, "");
  // DOS gives a program handles 0 to 4 at its start, so the first file opened gets 5. Nothing
  // behind 5 means the drop file was closed again.
  EXPECT_FALSE(machine.disk().handle_path(5));
}

TEST_F(CallParameters, GivenADorinfoFileWhenTakenThenTheBoardNameComesToo) {
  // These lines end in a line feed alone, which must split them as well as CR LF does. The name
  // comes from two lines, "mary" and "ann", joined by a blank.
  dir.write("DORINFO1.DEF", fixtures::text_file({"MY BBS", "A", "B", "COM1", "9600 BAUD", "x", "mary", "ann",
                                                 "x", "1", "x", "30"},
                                                "\n"));
  const CallerInfo info = take("dorinfo1.def");
  EXPECT_EQ(info.user_name, "Mary Ann");
  EXPECT_EQ(info.bbs_name, "MY BBS");
  EXPECT_EQ(info.port_text, "1");
}

TEST_F(CallParameters, GivenAnUnusableDropFileWhenTakenThenTheErrorLineAndExitCodeZero) {
  dir.write("README.TXT", "a text\r\n");
  // One line fewer than the 20 that the successful DOOR.SYS test writes; the PCBOARD record below
  // is one byte short of its 127 in the same way.
  dir.write("SHORT/DOOR.SYS", fixtures::text_file(fixtures::numbered_lines(19, {})));
  dir.write("SHORT/PCBOARD.SYS", fixtures::PcboardRecord{}.bytes(126));
  // Writing a file beneath it makes CHAIN.TXT a directory, so the name matches a known kind but
  // cannot be read as a file.
  dir.write("DIR/CHAIN.TXT/keep", "x");
  // This file exists and is complete, so only its length can rule it out: 62 letters and the 9
  // characters of "\DOOR.SYS" make 71, over the 64 named in the case.
  dir.write(std::string(62, 'A') + "/DOOR.SYS", fixtures::text_file(fixtures::numbered_lines(20, {})));
  struct Case {
    const char* what;
    std::string tail;
    std::string path;
  };
  const Case cases[] = {
      {"no such file", "c:\\bbs\\door.sys", "C:\\BBS\\DOOR.SYS"},
      {"no kind", "readme.txt", "README.TXT"},
      {"one line short", "short\\door.sys", "SHORT\\DOOR.SYS"},
      {"one byte short", "short\\pcboard.sys", "SHORT\\PCBOARD.SYS"},
      {"a directory", "dir\\chain.txt", "DIR\\CHAIN.TXT"},
      {"trailing blank kept", "short\\door.sys ", "SHORT\\DOOR.SYS "},
      {"longer than 64", std::string(62, 'a') + "\\door.sys", std::string(62, 'A') + "\\DOOR.SYS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The junk gives row 1 something to lose: the row is blank afterwards only if the phase
    // cleared the screen. The output record is emptied next, so that it holds nothing but what the
    // phase writes.
    machine.console_write("junk on the screen\r\n");
    machine.console_output.clear();
    EXPECT_EQ(end_code(c.tail), 0);
    EXPECT_EQ(machine.console_output, "\r\n" + error_line(c.path) + "\r\n");
    EXPECT_EQ(machine.row_text(1), std::string(80, ' '));
    // The longest case gives 7 + 71 + 37 = 115 characters, more than a row holds, so only the
    // first 80 are compared with row 2.
    const std::string shown = error_line(c.path).substr(0, 80);
    EXPECT_EQ(machine.row_text(2).substr(0, shown.size()), shown);
    EXPECT_FALSE(machine.disk().handle_path(5));
  }
}

TEST_F(CallParameters, GivenADiskFaultOnTheDropFileWhenTakenThenTheErrorLineWithNoPrompt) {
  dir.write("FLOPPY/DOOR.SYS", fixtures::text_file(fixtures::numbered_lines(20, {})));
  // The file itself has its full 20 lines, so only the fault set on its directory can make the
  // read fail.
  machine.inject_disk_fault(dir.file("FLOPPY"), pc::DiskFault{});
  EXPECT_EQ(end_code("floppy\\door.sys"), 0);
  EXPECT_EQ(machine.console_output, "\r\n" + error_line("FLOPPY\\DOOR.SYS") + "\r\n");
  EXPECT_EQ(machine.prompts_shown(), 0);
  EXPECT_EQ(fexist.last_error, 71);
}

TEST(RunWallDoor, GivenAnUnusableDropFileWhenTheDoorRunsThenItEndsWithTheErrorLine) {
  // The directory stays empty, so door.sys is missing. The exact match of the console output also
  // shows that the door wrote nothing before the error line.
  support::ScratchDir dir;
  support::ScriptedMachine machine(dir.path());
  support::RecordingLine line;
  machine.set_command_tail("door.sys");
  try {
    wallscrl::run_wall_door(machine, line);
    ADD_FAILURE() << "the door did not end";
  } catch (const pc::ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(machine.console_output, "\r\nERROR: DOOR.SYS not found or BBS type not recognized\r\n");
}

}  // namespace
