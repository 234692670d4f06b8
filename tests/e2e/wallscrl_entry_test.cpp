// The real WALLSCRL program started as a board starts it, with a drop file
// it cannot use: the drop file's path as its command line, standard output
// a board's log (not a terminal). It says so in one line and ends at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../wall/drop_file_fixtures.h"
#include "door_room.h"

namespace e2e {
namespace {

using fixtures::numbered_lines;
using fixtures::text_file;

std::string error_output(const std::string& path) {
  return "\nERROR: " + path + " not found or BBS type not recognized\n";
}

class WallscrlEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }
};

TEST_F(WallscrlEntry, GivenAnUnusableDropFileWhenStartedThenExactlyTheErrorLineAndExitCodeZero) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
  };
  const Case cases[] = {
      {{"missing\\chain.txt"}, "MISSING\\CHAIN.TXT"},
      {{"readme.txt"}, "README.TXT"},
      {{"door.sys"}, "DOOR.SYS"},
      {{"pcboard.sys"}, "PCBOARD.SYS"},
      {{"my", "door.sys"}, "MY DOOR.SYS"},  // the whole tail is the path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DoorRoom room;  // a fresh log for each run
    room.write("README.TXT", "not a drop file\r\n");
    room.write("DOOR.SYS", text_file(numbered_lines(19, {})));           // one line short
    room.write("PCBOARD.SYS", fixtures::PcboardRecord {}.bytes(126));  // one byte short
    support::DoorProcess door(room.launch(c.args));
    EXPECT_EQ(door.wait_exit(exit_wait), 0);
    EXPECT_EQ(room.log(), error_output(c.path));
  }
}

}  // namespace
}  // namespace e2e
