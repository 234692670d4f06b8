// Posting: the questions, the lines asked for, the exact bytes of the file,
// the replacement of the old message in one step, and the failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/terminal_guard.h"
#include "wall/item_reader.h"
#include "wall/message_file.h"
#include "wall/wall_menu.h"
#include "wall_rig.h"

namespace {

using wall_test::crlf;
using wall_test::esc;

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  // Directories are listed along with files, which the test with a directory named wallscrl.txt
  // relies on.
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, and the tests compare the whole list. Upper case
  // sorts before lower case, so "WALLSCRL.001" comes ahead of "wallscrl.000".
  std::sort(names.begin(), names.end());
  return names;
}

// A file held open with an exclusive flock, as a door holds the temporary
// file of a post it is writing.
class HeldFile {
 public:
  // An flock belongs to the open file description, so this lock conflicts with one tried through
  // another open of the same file, even in this process. Read access is enough to take it. A
  // failed open gives -1, which makes the flock fail and the path is reported.
  explicit HeldFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  // Closing the only descriptor also releases the lock.
  ~HeldFile() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int fd_;
};

// A post through a machine of the test's own, the kit started as the door starts it.
void post_on(support::ScriptedMachine& machine, const std::string& keys) {
  support::RecordingLine line;
  fexist::Fexist files(machine);
  hatchtpl::Kit kit(machine, line, files);
  wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, wall_test::remote_caller());
  kit.start_kit(tables.texts, tables.settings, tables.method, tables.handshake, tables.irq);
  // The empty first string is the message directory, so the wall file is expected directly in the
  // machine's own directory.
  wallscrl::WallDoor door {kit, {"", "Header", "Prompt"}, ""};
  // Cleared after the kit has started, so a test can compare the whole console output with the one
  // message it expects from the post.
  machine.console_output.clear();
  machine.type(keys);
  // When the post ends the program, pc::ProgramEnd leaves through here, and the caller has to
  // catch it.
  wallscrl::post_wall(door);
}

// Tests whose post succeeds go through post(). Those that expect the program to end type the keys
// and call post_wall themselves, because the checks after the call in post() would not be reached.
class PostWallTest : public wall_test::WallFixture {
 protected:
  void SetUp() override { start(); }

  void post(const std::string& keys) {
    // All keys are queued before the call, so the script must answer every question the post asks.
    machine.type(keys);
    wallscrl::post_wall(door);
    // No key may be left over. This proves that the input ended exactly where the script meant it
    // to, for example after the 17th line without a further blank one.
    EXPECT_EQ(machine.keys_waiting(), 0u);
    EXPECT_FALSE(any_file_open());
  }

  // The names in the scratch directory.
  std::vector<std::string> files_in(const std::string& sub = "") const { return names_in(dir.path() + "/" + sub); }
};

// The file as a post writes it: the name, then 17 lines.
std::string stored(const std::string& name, std::vector<std::string> lines) {
  // Pads with empty lines up to 17. stored("Sam", {}) is therefore "Sam" and its line end followed
  // by 17 bare line ends.
  lines.resize(17);
  std::string bytes = name + crlf;
  for (const auto& l : lines) bytes += l + crlf;
  return bytes;
}

TEST_F(PostWallTest, GivenAPostWhenAskedThenTheQuestionsAndFieldsAreShownInTheirColours) {
  // A name, one line, and a blank line that ends the message.
  post("Sam\rHi\r\r");
  const std::string question = "Your Name (Start With A @ For Private, ie. @John Doe): ";
  EXPECT_EQ(text_at(1, 1, question.size() + 3), question + "Sam");
  EXPECT_EQ(machine.attribute_at(1, 1), 11);
  // The question is 55 characters long, so this is column 56, the first of the name field. The
  // typed text has its own colour, apart from the question's.
  EXPECT_EQ(machine.attribute_at(1, static_cast<int>(question.size()) + 1), 3);
  EXPECT_EQ(text_at(2, 1, 27), "Message (blank line quits):");
  EXPECT_EQ(machine.attribute_at(2, 1), 11);
  EXPECT_EQ(text_at(3, 1, 2), "Hi");
  EXPECT_EQ(machine.attribute_at(3, 1), 3);
  // The name field is 20 wide and each line field 75, painted before typing.
  EXPECT_NE(line.sent.find(std::string(20, ' ') + esc + "[20D"), std::string::npos);
  // The blanks must be followed at once by a move back over the same number of columns. That
  // leaves the cursor at the start of the painted field, where typing begins.
  EXPECT_NE(line.sent.find(std::string(75, ' ') + esc + "[75D"), std::string::npos);
}

TEST_F(PostWallTest, GivenEachShapeOfMessageWhenPostedThenTheFileHoldsTheNameAndSeventeenLines) {
  std::vector<std::string> full;
  std::string full_keys = "Full Poster\r";
  for (int i = 1; i <= 17; ++i) {
    full.push_back(std::string(73, static_cast<char>('a' + i)) + (i < 10 ? "0" : "") + std::to_string(i));
    full_keys += full.back() + "\r";
  }
  // The case of 17 full lines has no closing blank, since the last line itself ends the input. In
  // the two cut cases the surplus keys are still consumed, which post() checks by finding none
  // waiting.
  const struct {
    const char* what;
    std::string keys;
    std::string bytes;
  } cases[] = {
      {"three lines and a blank", "Sam Smith\rOne\rTwo, with a comma\rThree\r\r",
       stored("Sam Smith", {"One", "Two, with a comma", "Three"})},
      {"a blank first line", "Sam\r\r", stored("Sam", {})},
      {"a private name", "@Jane\rsecret\r\r", stored("@Jane", {"secret"})},
      {"an empty name", "\rnameless\r\r", stored("", {"nameless"})},
      {"17 full lines end the input", full_keys, stored("Full Poster", full)},
      {"a name cut at 20", "12345678901234567890XYZ\rline\r\r", stored("12345678901234567890", {"line"})},
      {"a line cut at 75", "Sam\r" + std::string(80, 'z') + "\r\r", stored("Sam", {std::string(75, 'z')})},
  };
  // The cases share one directory, so every post after the first replaces the message of the case
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    post(c.keys);
    EXPECT_EQ(dir.read("wallscrl.txt"), c.bytes);
    // The message file alone is left, so the temporary file has gone after each post.
    EXPECT_EQ(files_in(), std::vector<std::string> {"wallscrl.txt"});
  }
}

TEST_F(PostWallTest, GivenALongPostThenAShorterOneWhenPostedThenNothingOfTheFirstRemains) {
  // The first message is longer, so a rewrite in place without cutting the file would leave
  // "three" and "four" behind the second.
  post("First\rone\rtwo\rthree\rfour\r\r");
  post("Second\ronly\r\r");
  EXPECT_EQ(dir.read("wallscrl.txt"), stored("Second", {"only"}));
}

TEST_F(PostWallTest, GivenAPostWhenReadBackThenTheReaderShowsWhatWasTyped) {
  post("@Jane Doe\rHello\rWorld\r\r");
  // The key is timed 300 ticks ahead so that it answers the closing prompt and does not arrive
  // while the art or the message is being drawn.
  machine.press(support::typed_key('x'), machine.now() + 300);
  wallscrl::read_wall(door);
  // The @ typed with the name is stored in the file but not shown. The reader turns it into the
  // mark after the name.
  EXPECT_EQ(text_at(2, 21, 22), " Jane Doe (Privately) ");
  EXPECT_EQ(text_at(4, 3, 6), "Hello ");
  EXPECT_EQ(text_at(5, 3, 6), "World ");
  // Row 20 holds the 17th line, since the first is on row 4. It was stored empty and must show as
  // blanks.
  EXPECT_EQ(text_at(20, 3, 5), "     ");
}

TEST_F(PostWallTest, GivenAnOldMessageUnderTheOtherCaseWhenPostedThenItIsReplacedAndNoTemporaryFileStays) {
  dir.write("WALLSCRL.TXT", "Old\r\nold\r\n");
  post("New\rnew\r\r");
  // The new message takes over the spelling already on the disk. On a host that tells case apart,
  // a file created as wallscrl.txt would stand beside the old one.
  EXPECT_EQ(files_in(), std::vector<std::string> {"WALLSCRL.TXT"});
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), stored("New", {"new"}));
}

// Posts on other lines hold the temporary files they are writing.
TEST_F(PostWallTest, GivenTemporariesHeldByLiveWritersWhenPostedThenTheNextFreeNameIsUsedAndTheirsKept) {
  // One name is in lower case and the next in upper case, so the search for a free name has to see
  // both spellings as taken. The locks are held until the test ends.
  HeldFile first(dir.write("wallscrl.000", "another post"));
  HeldFile second(dir.write("WALLSCRL.001", "another post"));
  post("Sam\rline\r\r");
  EXPECT_EQ(files_in(), (std::vector<std::string> {"WALLSCRL.001", "wallscrl.000", "wallscrl.txt"}));
  EXPECT_EQ(dir.read("wallscrl.000"), "another post");
  EXPECT_EQ(dir.read("WALLSCRL.001"), "another post");
  EXPECT_EQ(dir.read("wallscrl.txt"), stored("Sam", {"line"}));
}

// Doors killed in the middle of their posts left every temporary name taken.
TEST_F(PostWallTest, GivenEveryTemporaryNameLeftByDeadWritersWhenPostedThenThePostIsMadeAndNoneStays) {
  dir.write("WALLSCRL.TXT", stored("Old", {"old"}));
  // Takes all of .000 to .999 in alternating case. Nobody holds a lock on them, which is what sets
  // them apart from the files of live writers in the test above.
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, n % 2 ? "WALLSCRL.%03d" : "wallscrl.%03d", n);
    dir.write(name, "half a post");
  }
  post("New\rnew\r\r");
  // One post clears away all 1000 leftovers, not just the one whose name it needs.
  EXPECT_EQ(files_in(), std::vector<std::string> {"WALLSCRL.TXT"});
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), stored("New", {"new"}));
}

TEST_F(PostWallTest, GivenAMessageDirectoryWhenPostedThenTheFileIsWrittenThere) {
  std::filesystem::create_directory(dir.file("Msgs"));
  // The directory on the disk is "Msgs", so the configured path too is matched without regard to
  // case. The value carries its own trailing backslash.
  door.strings.message_dir = "MSGS\\";
  post("Sam\rthere\r\r");
  EXPECT_EQ(files_in("Msgs"), std::vector<std::string> {"wallscrl.txt"});
  EXPECT_EQ(dir.read("Msgs/wallscrl.txt"), stored("Sam", {"there"}));
}

TEST_F(PostWallTest, GivenAMissingDirectoryWhenPostedThenPathNotFoundEndsTheCall) {
  door.strings.message_dir = "NOWHERE\\";
  machine.type("Sam\rline\r\r");
  expect_program_end([&] { wallscrl::post_wall(door); });
  EXPECT_EQ(machine.console_output, fatal_output("Path not found"));
  EXPECT_FALSE(any_file_open());
}

TEST_F(PostWallTest, GivenTheMessageNameTakenByADirectoryWhenPostedThenTheAccessErrorEndsTheCallAndNothingStays) {
  // A directory cannot be replaced by the finished temporary file, so the post fails on the
  // message name itself.
  std::filesystem::create_directory(dir.file("wallscrl.txt"));
  machine.type("Sam\rline\r\r");
  expect_program_end([&] { wallscrl::post_wall(door); });
  EXPECT_EQ(machine.console_output, fatal_output("Path/File access error"));
  // The one name left is the directory. The failed post has removed its own temporary file.
  EXPECT_EQ(files_in(), std::vector<std::string> {"wallscrl.txt"});
  EXPECT_FALSE(any_file_open());
}

// A read-only message file cannot be opened for writing, as on DOS, so a
// post ends with the access error and the frozen message stays as it was.
TEST_F(PostWallTest, GivenAReadOnlyMessageFileWhenPostedThenTheAccessErrorEndsTheCallAndTheMessageStays) {
  const std::string old = stored("Keeper", {"frozen"});
  const std::string path = dir.write("WALLSCRL.TXT", old);
  // On a POSIX host a rename over a read-only file succeeds if the directory is writable. The
  // refusal therefore has to come from a check of the message file itself, which this test guards.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  machine.type("Sam\rline\r\r");
  expect_program_end([&] { wallscrl::post_wall(door); });
  EXPECT_EQ(machine.console_output, fatal_output("Path/File access error"));
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), old);
  EXPECT_EQ(files_in(), std::vector<std::string> {"WALLSCRL.TXT"});
  EXPECT_FALSE(any_file_open());
}

// A disk that takes only half of each write: the post finds no room.
class FullDiskMachine : public support::ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  uint16_t write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) override {
    // DOS reports a full disk by a short count and no error code. The post has to compare done
    // with the count it asked for: of 100 bytes only 50 are written here, and the call still
    // succeeds.
    return ScriptedMachine::write_file(handle, buffer, static_cast<uint16_t>(count / 2), done);
  }
};

TEST(PostWallFullDisk, GivenNoRoomOnTheDiskWhenPostedThenDiskFullEndsTheCallAndTheOldMessageStays) {
  support::ScratchDir dir;
  dir.write("WALLSCRL.TXT", "Old\r\nkept\r\n");
  FullDiskMachine machine(dir.path());
  try {
    post_on(machine, "Sam\rline\r\r");
    // Reached only if post_on returns, that is, if the short write went unnoticed.
    ADD_FAILURE() << "the program did not end";
  } catch (const pc::ProgramEnd&) {
  }
  EXPECT_EQ(machine.console_output, wall_test::WallRig::fatal_output("Disk full"));
  // The failure comes while the temporary file is being written, before the old message is
  // touched.
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), "Old\r\nkept\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("WALLSCRL.000")));
}

// SIGTERM arrives while the door writes its post.
class SignalledMidWriteMachine : public support::ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  uint16_t write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) override {
    // raise() runs the handler in this thread before it returns. The signal thus lands when the
    // temporary file is already open and nothing of this write has been done.
    std::raise(SIGTERM);
    return ScriptedMachine::write_file(handle, buffer, count, done);
  }
};

TEST(PostWallSignalled, GivenADoorEndedBySigtermMidPostThenItsTemporaryIsRemovedAndTheOldMessageStays) {
  support::ScratchDir dir;
  dir.write("WALLSCRL.TXT", "Old\r\nkept\r\n");
  // The statement runs in a child process, which the signal ends, while this process goes on to
  // inspect the directory. The handlers are installed in the child only. KilledBySignal requires
  // that the child dies of SIGTERM itself, so a handler that cleans up and then exits with a code
  // would fail.
  EXPECT_EXIT(
      {
        pc::install_signal_handlers();
        SignalledMidWriteMachine machine(dir.path());
        post_on(machine, "Sam\rline\r\r");
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // The child died without unwinding its stack, so the removal of the temporary file cannot have
  // come from a destructor.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string> {"WALLSCRL.TXT"});
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), "Old\r\nkept\r\n");
}

// A reader on another line of the board, through a machine of its own, reads
// the message again and again while the door posts: it must always find a
// whole message, the old one or a new one.
TEST_F(PostWallTest, GivenAReaderOnAnotherLineWhenPostsAreMadeThenItAlwaysReadsAWholeMessage) {
  const int posts = 60;
  auto lines_of = [](int n) {
    std::vector<std::string> lines;
    // Gives 3 to 16 lines, depending on the number: post 13 has 16 and post 14 has 3 again.
    // Changing lengths make the remains of another post show up. The number in every line lets the
    // reader work out what the whole message must be.
    for (int i = 0; i < 3 + n % 14; ++i) lines.push_back("post " + std::to_string(n) + " line " + std::to_string(i));
    return lines;
  };
  // A message is there before the reader starts, so from then on a failed open means that a post
  // left a gap without a file.
  dir.write("wallscrl.txt", stored("Poster 0", lines_of(0)));

  std::atomic<bool> posting {true};
  std::atomic<int> reads {0};
  // Not locked: the reader thread alone writes to it, and this thread looks at it only after the
  // join.
  std::vector<std::string> problems;
  std::thread reader([&] {
    support::ScriptedMachine other(dir.path());
    // Goes on to at least five complete reads, so the test still checks something if all the posts
    // are done before the thread gets going.
    while (posting.load() || reads.load() < 5) {
      int16_t handle = -1;
      if (const uint16_t error = other.open_file("WALLSCRL.TXT", pc::OpenMode::read, handle); error != 0) {
        problems.push_back("open failed: " + std::to_string(error));
        continue;
      }
      wallscrl::ItemReader items(other, handle);
      std::vector<std::string> read;
      std::string item;
      while (!items.at_end()) {
        if (items.read_item(item) != wallscrl::ItemStatus::read) problems.push_back("read failed");
        read.push_back(item);
      }
      other.close_file(handle);
      ++reads;
      // A whole message is the name and 17 lines, 18 items. The size is tested first, so read[0]
      // is not touched when nothing was read, and the prefix test ensures that a number can follow
      // for stoi.
      if (read.size() != 18 || read[0].rfind("Poster ", 0) != 0) {
        problems.push_back("torn: " + std::to_string(read.size()) + " items");
        continue;
      }
      // Skips the 7 characters of "Poster ", so "Poster 12" gives 12.
      const int n = std::stoi(read[0].substr(7));
      std::vector<std::string> expected = lines_of(n);
      expected.resize(17);
      // The lines are rebuilt from the number in the name, so 18 items taken from two different
      // posts are also caught.
      if (!std::equal(expected.begin(), expected.end(), read.begin() + 1)) problems.push_back("mixed: " + read[0]);
    }
  });
  for (int n = 1; n <= posts; ++n) {
    std::string keys = "Poster " + std::to_string(n) + "\r";
    for (const auto& l : lines_of(n)) keys += l + "\r";
    // lines_of gives at most 16 lines, so a blank one is needed to end the message.
    post(keys + (lines_of(n).size() < 17 ? "\r" : ""));
  }
  posting = false;
  // The join has to come before problems is read, as it is what makes the thread's entries visible
  // here.
  reader.join();
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(dir.read("wallscrl.txt"), stored("Poster " + std::to_string(posts), lines_of(posts)));
}

}  // namespace
