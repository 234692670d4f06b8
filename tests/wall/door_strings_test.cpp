// "string.dat": its three items, and the failures that end the call.
#include "wall/door_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "wall_rig.h"

namespace {

using wall_test::WallFixture;
using wallscrl::DoorStrings;

// The kit is started before each test body, because every test here passes it straight to
// read_door_strings.
class DoorStringsTest : public WallFixture {
 protected:
  void SetUp() override { start(); }
};

TEST_F(DoorStringsTest, GivenTheItemsInEachLayoutWhenReadThenTheThreeTextsComeOut) {
  // The layouts differ only in how the three items are separated and quoted. An unquoted prompt
  // loses its trailing blank and a quoted one keeps it. The unquoted header "Hello, World" fills
  // two items, so the third text is "World" and "Pick" is left unread.
  const struct {
    const char* what;
    std::string bytes;
    DoorStrings strings;
  } cases[] = {
      {"three lines", "\r\nThe Wall\r\nYour Choice: \r\n", {"", "The Wall", "Your Choice:"}},
      {"three lines, Linux line ends", "\nThe Wall\nYour Choice: \n", {"", "The Wall", "Your Choice:"}},
      {"quoted prompt keeps its blank", "\"\",\"The Wall\",\"Your Choice: \"\r\n", {"", "The Wall", "Your Choice: "}},
      {"one line, quoted header with blanks and a comma", "C:\\MSG\\,\"   Hello, World\",Pick\r\n",
       {"C:\\MSG\\", "   Hello, World", "Pick"}},
      {"unquoted comma splits the header", "DIR\\\r\nHello, World\r\nPick\r\n", {"DIR\\", "Hello", "World"}},
      {"what follows the third item is ignored", "a,b,c,d,e\r\n", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("string.dat", c.bytes);
    EXPECT_EQ(wallscrl::read_door_strings(kit), c.strings);
    // Checked inside the loop, so a handle left open is reported against the layout that left it.
    EXPECT_FALSE(any_file_open());
  }
}

TEST_F(DoorStringsTest, GivenTheFileUnderAnotherCaseWhenReadThenItIsFound) {
  // The other tests write the name in lower case. Between them the two spellings show that the
  // lookup ignores case, as DOS does.
  dir.write("STRING.DAT", "x,y,z");
  EXPECT_EQ(wallscrl::read_door_strings(kit), (DoorStrings {"x", "y", "z"}));
}

TEST_F(DoorStringsTest, GivenAnUnusableFileWhenReadThenTheCallEndsWithTheMessageAndTheFileClosed) {
  const struct {
    const char* what;
    const char* bytes;  // nullptr: no file
    const char* message;
  } cases[] = {
      {"missing", nullptr, "File not found"},
      {"empty", "", "Input past end of file"},
      {"two items", "dir\\\r\nheader\r\n", "Input past end of file"},
      {"two items and a comma", "dir\\,header,", "Input past end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the file of the case before, so the nullptr case really has none. Removing a path
    // that does not exist is no error, so the first pass works too.
    std::filesystem::remove(dir.file("string.dat"));
    // Only nullptr skips the write. The "empty" case has a non-null pointer to no characters and
    // so gets a file of zero bytes.
    if (c.bytes) dir.write("string.dat", c.bytes);
    forget_output();
    expect_program_end([&] { wallscrl::read_door_strings(kit); });
    EXPECT_EQ(machine.console_output, fatal_output(c.message));
    EXPECT_FALSE(any_file_open());
  }
}

TEST_F(DoorStringsTest, GivenADirectoryNamedLikeTheFileWhenReadThenTheAccessErrorEndsTheCall) {
  // The name exists but cannot be opened as a file, which must give a different message from a
  // missing file.
  std::filesystem::create_directory(dir.file("string.dat"));
  expect_program_end([&] { wallscrl::read_door_strings(kit); });
  EXPECT_EQ(machine.console_output, fatal_output("Path/File access error"));
}

TEST_F(DoorStringsTest, GivenADiskFaultWhenReadThenTheCallEndsWithTheDeviceError) {
  dir.write("string.dat", "a,b,c");
  // The contents are three good items, so the error can come only from the fault.
  machine.inject_disk_fault(dir.file("string.dat"), pc::DiskFault {});
  expect_program_end([&] { wallscrl::read_door_strings(kit); });
  EXPECT_EQ(machine.console_output, fatal_output("Device I/O error"));
  EXPECT_FALSE(any_file_open());
}

}  // namespace
