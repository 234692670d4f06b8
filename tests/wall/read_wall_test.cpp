// Reading the wall: the poster's line, one row per item over the art, the
// closing prompt, and the failures that end the call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wall/wall_menu.h"
#include "wall_rig.h"

namespace {

using wall_test::crlf;
using wall_test::esc;

// Every test begins with art that writes its text on row 23, outside the rows of the poster, the
// message and the prompt, so it cannot be mistaken for any of them.
class ReadWallTest : public wall_test::WallFixture {
 protected:
  void SetUp() override {
    start();
    dir.write("scrawl.ans", esc + "[23;60Hart");
  }

  // Reads the wall once; a key comes once the message is on the screen.
  void read_with_key() {
    // Queued before the call, because read_wall does not return until the closing prompt has had
    // its key.
    machine.press(support::typed_key('x'), machine.now() + 300);
    wallscrl::read_wall(door);
    EXPECT_FALSE(any_file_open());
  }

  // Rows 4 to 20 from column 3, blanks at the end dropped.
  std::vector<std::string> message_rows() const {
    std::vector<std::string> rows;
    for (int r = 4; r <= 20; ++r) {
      // Index 2 is column 3, where the items begin.
      std::string text = machine.row_text(r).substr(2);
      // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
      // erased and the row compares equal to an empty line.
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }

  std::string poster_row() const {
    // Starts at column 21. The blank that is drawn before the name stays in the result, hence "
    // Sam" in the expectations.
    std::string text = machine.row_text(2).substr(20);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

using Rows = std::vector<std::string>;

Rows padded(Rows rows) {
  // Rows 4 to 20 make 17, and those without an item must be blank.
  rows.resize(17);
  return rows;
}

TEST_F(ReadWallTest, GivenAPublicMessageWhenReadThenTheNameAndEveryLineShowInTheirPlaces) {
  Rows lines = {"First line", "", "Third line"};
  std::string file = "Sam Smith" + crlf;
  // Writes the full 17 lines as a post does, with empty ones after the third.
  for (size_t i = 0; i < 17; ++i) file += (i < lines.size() ? lines[i] : "") + crlf;
  dir.write("WALLSCRL.TXT", file);
  read_with_key();

  EXPECT_EQ(poster_row(), " Sam Smith");
  // Column 21 is the leading blank, so column 22 is the first letter of the name.
  EXPECT_EQ(machine.attribute_at(2, 22), 7);
  EXPECT_EQ(message_rows(), padded(lines));
  EXPECT_EQ(machine.attribute_at(4, 3), 7);
  const std::string prompt = "Press (ENTER) To Continue";
  EXPECT_EQ(text_at(21, 27, prompt.size()), prompt);
  EXPECT_EQ(machine.attribute_at(21, 27), 11);
  EXPECT_NE(line.sent.find("\fPress S to Stop or P to Pause"), std::string::npos);
  // The art must be sent before the move to the poster's place, or it could paint over the
  // message.
  EXPECT_LT(line.sent.find("art"), line.sent.find(esc + "[2;21H"));
  EXPECT_EQ(text_at(23, 60, 3), "art");
}

TEST_F(ReadWallTest, GivenAPrivateMessageThenAPublicOneWhenReadInOneCallThenOnlyTheFirstIsMarked) {
  dir.write("WALLSCRL.TXT", "@Jane Doe" + crlf + "secret" + crlf);
  read_with_key();
  EXPECT_EQ(poster_row(), " Jane Doe (Privately)");
  // A name of @ alone is private with nothing left to show. The leading blank and the one before
  // the mark then stand side by side.
  dir.write("WALLSCRL.TXT", "@" + crlf + "x" + crlf);
  read_with_key();
  EXPECT_EQ(poster_row(), "  (Privately)");
  // The third message is public and read through the same door, so a private mark kept from the
  // earlier reads would show here.
  dir.write("WALLSCRL.TXT", "Sam" + crlf + "open" + crlf);
  read_with_key();
  EXPECT_EQ(poster_row(), " Sam");
  EXPECT_EQ(message_rows()[0], "open");
}

TEST_F(ReadWallTest, GivenStoredLinesWhenReadThenEachItemIsOneRow) {
  // Rows follow items, not lines of the file. "Hello,   world" takes two rows, and a comma in the
  // name pushes "Smith" down into the first message row. Quotes keep a line with a comma together.
  const struct {
    const char* what;
    std::string file;
    std::string poster;
    Rows rows;
  } cases[] = {
      {"a comma in a line", "Sam" + crlf + "Hello,   world" + crlf + "next" + crlf, " Sam", {"Hello", "world", "next"}},
      {"a comma in the name", "Sam, Smith" + crlf + "L1" + crlf, " Sam", {"Smith", "L1"}},
      {"blanks around a line", "Sam" + crlf + "   in the middle   " + crlf, " Sam", {"in the middle"}},
      {"a quoted line", "Sam" + crlf + "  \"quoted, kept\"  " + crlf + "after" + crlf, " Sam",
       {"quoted, kept", "after"}},
      {"fewer than 18 items", "Sam" + crlf + "only" + crlf, " Sam", {"only"}},
      {"no name line", "A first message line" + crlf + "second" + crlf, " A first message line", {"second"}},
      {"no line end at the end", "Sam" + crlf + "last", " Sam", {"last"}},
      {"a byte 26 ends it", "Sam" + crlf + "one" + crlf + "\x1a" + "two" + crlf, " Sam", {"one"}},
      {"Linux line ends", "Sam Smith\nOne\n\n  Three\n", " Sam Smith", {"One", "", "Three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("WALLSCRL.TXT", c.file);
    read_with_key();
    EXPECT_EQ(poster_row(), c.poster);
    EXPECT_EQ(message_rows(), padded(c.rows));
  }
}

TEST_F(ReadWallTest, GivenMoreThanEighteenItemsWhenReadThenTheRowsRunPastRowTwentyBeforeThePrompt) {
  std::string file = "Sam" + crlf;
  // Item i goes to row i + 3, so item 17 is on row 20 and item 22 on row 25.
  for (int i = 1; i <= 22; ++i) file += "item " + std::to_string(i) + crlf;
  dir.write("WALLSCRL.TXT", file);
  read_with_key();
  // Looked for in the bytes sent, because the prompt is later written on row 21, which item 18 had
  // used.
  const size_t last = line.sent.find(esc + "[25;3Hitem 22" + crlf);
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(line.sent.find(esc + "[4;3Hitem 1" + crlf), std::string::npos);
  // The prompt's move to row 21 must follow the last item, even though the items have already run
  // past that row.
  EXPECT_GT(line.sent.find(esc + "[21;1H"), last);
}

TEST_F(ReadWallTest, GivenNoArtFileWhenReadThenTheKitSaysSoAndTheMessageIsStillDrawn) {
  // Takes away the art that SetUp wrote. The missing file gives a notice, and the call goes on.
  std::filesystem::remove(dir.file("scrawl.ans"));
  dir.write("WALLSCRL.TXT", "Sam" + crlf + "still here" + crlf);
  read_with_key();
  EXPECT_NE(line.sent.find("Data file not found."), std::string::npos);
  EXPECT_EQ(poster_row(), " Sam");
  EXPECT_EQ(message_rows()[0], "still here");
}

TEST_F(ReadWallTest, GivenTheArtStoppedWithSWhenReadThenTheMessageIsDrawnOverWhatWasShown) {
  dir.write("scrawl.ans", std::string(600, '*'));
  dir.write("WALLSCRL.TXT", "Sam" + crlf + "over the art" + crlf);
  // Queued before the read, so the key is already there when the art starts.
  line.queue_input("S");
  read_with_key();
  // The count covers the message and the prompt as well. A total below the 600 stars of the art
  // proves that the art was cut short.
  EXPECT_LT(line.sent.size(), 600u);
  EXPECT_EQ(message_rows()[0], "over the art");
}

TEST_F(ReadWallTest, GivenAMessageFileThatCannotBeReadWhenReadThenTheCallEndsWithTheMessage) {
  const struct {
    const char* what;
    std::string message_dir;
    const char* file;  // nullptr: none
    const char* message;
  } cases[] = {
      {"missing", "", nullptr, "File not found"},
      {"directory missing", "NOWHERE\\", nullptr, "Path not found"},
      {"empty", "", "", "Input past end of file"},
      {"only a byte 26", "", "\x1a", "Input past end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.file("WALLSCRL.TXT"));
    // A non-null pointer to no characters still makes a file, one of zero bytes. Only nullptr
    // leaves the name missing.
    if (c.file) dir.write("WALLSCRL.TXT", c.file);
    door.strings.message_dir = c.message_dir;
    forget_output();
    expect_program_end([&] { wallscrl::read_wall(door); });
    EXPECT_EQ(machine.console_output, fatal_output(c.message));
    EXPECT_FALSE(any_file_open());
    // The hint that opens the art display was not sent, even for a file that exists but has no
    // items. The first item must therefore be read before the screen is touched.
    EXPECT_EQ(line.sent.find("Press S to Stop"), std::string::npos);
  }
}

TEST_F(ReadWallTest, GivenAMessageDirectoryWhenReadThenTheFileIsTakenFromThere) {
  dir.write("MSGS/WALLSCRL.TXT", "Dana" + crlf + "from the directory" + crlf);
  // Spelled in lower case against MSGS on the disk, so the directory is found without regard to
  // case here as well.
  door.strings.message_dir = "msgs\\";
  read_with_key();
  EXPECT_EQ(poster_row(), " Dana");
  EXPECT_EQ(message_rows()[0], "from the directory");
}

}  // namespace
