/*
 * Exercises the DOS view of a host directory, each test on its own scratch directory. Names go
 * through resolve, which yields a host path or sets a DOS error code; open and create turn a name
 * into a handle, which read, seek and close then use. Those handle calls return 0 for success or a
 * DOS error code, and pass their results back through reference arguments.
 */
#include "pc/dos_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace {

TEST(DosDisk, ResolvesEachComponentCaseBlind) {
  support::ScratchDir dir;
  std::string host = dir.write("Bbs/Node1/DOOR.SYS", "x");
  pc::DosDisk disk(dir.path());
  uint16_t error = 0;
  // Either slash separates components, and a drive letter with no slash after it still resolves
  // from the disk's root.
  for (const char* path : {"bbs\\node1\\door.sys", "BBS/NODE1/DOOR.SYS", "C:Bbs\\Node1\\Door.Sys"}) {
    auto found = disk.resolve(path, false, error);
    ASSERT_TRUE(found) << path;
    EXPECT_EQ(*found, host) << path;
  }
}

// A first post made one spelling, a sysop copied in another: every spelling,
// for reading or for writing, must name the same file.
TEST(DosDisk, GivenNamesThatDifferOnlyInCaseWhenResolvedThenEverySpellingNamesTheSmallest) {
  support::ScratchDir dir;
  // Two directories and several files differ only in case, so the host file system must tell case
  // apart. Capitals sort before small letters in ASCII, which makes MSGS/WALLSCRL.TXT the
  // smallest: at the second letter, S (0x53) comes before s (0x73).
  for (const char* name : {"Msgs/WALLSCRL.TXT", "MSGS/wallscrl.txt", "MSGS/WallScrl.Txt", "MSGS/WALLSCRL.TXT"})
    dir.write(name, name);
  pc::DosDisk disk(dir.path());
  uint16_t error = 0;
  for (const char* path : {"msgs\\wallscrl.txt", "Msgs\\WallScrl.Txt", "MSGS\\WALLSCRL.TXT", "Msgs/wallscrl.txt"}) {
    for (const bool for_create : {false, true}) {
      auto found = disk.resolve(path, for_create, error);
      ASSERT_TRUE(found) << path;
      EXPECT_EQ(*found, dir.file("MSGS/WALLSCRL.TXT")) << path << (for_create ? " for writing" : " for reading");
    }
  }
}

TEST(DosDisk, MissingFileAndMissingDirectoryGiveTheirDosCodes) {
  support::ScratchDir dir;
  dir.write("a/b.txt", "x");
  pc::DosDisk disk(dir.path());
  uint16_t error = 0;
  EXPECT_FALSE(disk.resolve("a\\c.txt", false, error));
  EXPECT_EQ(error, pc::dos_error::file_not_found);
  // Here the directory itself is absent, which DOS reports with a different code from a missing
  // last component.
  EXPECT_FALSE(disk.resolve("z\\b.txt", false, error));
  EXPECT_EQ(error, pc::dos_error::path_not_found);
}

TEST(DosDisk, CreateReusesAnExistingNameOfOtherCase) {
  support::ScratchDir dir;
  std::string host = dir.write("WALLSCRL.TXT", "old");
  pc::DosDisk disk(dir.path());
  uint16_t error = 0;
  auto target = disk.resolve("wallscrl.txt", true, error);
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, host);
  // With no existing match, the new file's name keeps the spelling it was asked for.
  auto fresh = disk.resolve("New.Txt", true, error);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, dir.file("New.Txt"));
}

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosDisk, WildcardsMatchCaseBlind) {
  // The pattern *.* also takes a name without a dot, as with README. A question mark needs a
  // character to stand for: DORINFO?.DEF takes dorinfo1.def but not dorinfo.def.
  const WildcardCase cases[] = {
      {"*.*", "README", true},    {"*.*", "door.sys", true},     {"DOOR.*", "door.sys", true},
      {"D?OR.SYS", "door.sys", true}, {"*.SYS", "door.txt", false}, {"DORINFO?.DEF", "dorinfo1.def", true},
      {"DORINFO?.DEF", "dorinfo.def", false}, {"*", "anything", true}, {"A*B", "AxxB", true},
      {"A*B", "AxxC", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::DosDisk::wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

}  // namespace

namespace {

TEST(DosDisk, OpeningAPipeOrADirectoryIsRefusedInsteadOfBlocking) {
  support::ScratchDir dir;
  std::string fifo = dir.file("DOOR.SYS");
  // Opening a FIFO for reading normally waits until a writer appears, so a plain open here would
  // hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("SUB"));
  pc::DosDisk disk(dir.path());
  int16_t handle = -1;
  EXPECT_EQ(disk.open("DOOR.SYS", pc::OpenMode::read, handle), pc::dos_error::access_denied);
  EXPECT_EQ(disk.open("SUB", pc::OpenMode::read, handle), pc::dos_error::access_denied);
}

}  // namespace

namespace {

TEST(DosDisk, AReadOnlyFileOpensForReadingOnlyAndCannotBeCutToNothing) {
  support::ScratchDir dir;
  const std::string path = dir.write("FROZEN.TXT", "kept");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  pc::DosDisk disk(dir.path());
  int16_t handle = -1;
  EXPECT_EQ(disk.open("frozen.txt", pc::OpenMode::write, handle), pc::dos_error::access_denied);
  EXPECT_EQ(disk.open("frozen.txt", pc::OpenMode::read_write, handle), pc::dos_error::access_denied);
  // create would empty an existing file, so the refusal must come before any truncation; the last
  // check reads the contents back to prove it.
  EXPECT_EQ(disk.create("frozen.txt", handle), pc::dos_error::access_denied);
  ASSERT_EQ(disk.open("frozen.txt", pc::OpenMode::read, handle), 0);
  EXPECT_EQ(disk.close(handle), 0);
  EXPECT_EQ(dir.read("FROZEN.TXT"), "kept");
}

TEST(DosDisk, SeekMovesFromStartCurrentOrEndAndRefusesToGoBeforeTheStart) {
  support::ScratchDir dir;
  dir.write("RECORDS.DAT", "0123456789");
  pc::DosDisk disk(dir.path());
  int16_t handle = -1;
  ASSERT_EQ(disk.open("records.dat", pc::OpenMode::read, handle), 0);
  // Starts at a value no seek below should give, so a position that was never stored shows up.
  uint32_t at = 99;
  uint8_t bytes[2] {};
  uint16_t done = 0;
  ASSERT_EQ(disk.seek(handle, 4, 0, at), 0);
  EXPECT_EQ(at, 4u);
  ASSERT_EQ(disk.read(handle, bytes, 2, done), 0);
  EXPECT_EQ(std::string(bytes, bytes + done), "45");
  // Origin 1 counts from the current position: the read of two bytes at 4 left it at 6, and one
  // more makes 7.
  ASSERT_EQ(disk.seek(handle, 1, 1, at), 0);
  EXPECT_EQ(at, 7u);
  // Origin 2 counts from the end: the file holds 10 bytes, so -1 lands on 9.
  ASSERT_EQ(disk.seek(handle, -1, 2, at), 0);
  EXPECT_EQ(at, 9u);
  // Past the end is allowed and reads nothing; before the start is not.
  ASSERT_EQ(disk.seek(handle, 20, 0, at), 0);
  ASSERT_EQ(disk.read(handle, bytes, 2, done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(disk.seek(handle, -1, 0, at), pc::dos_error::invalid_function);
  // Origins run from 0 to 2; 3 gets the same code as a position before the start.
  EXPECT_EQ(disk.seek(handle, 0, 3, at), pc::dos_error::invalid_function);
  EXPECT_EQ(disk.seek(99, 0, 0, at), pc::dos_error::invalid_handle);
  EXPECT_EQ(disk.close(handle), 0);
}

}  // namespace
