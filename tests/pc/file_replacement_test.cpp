// Replacing a whole file through the machine: the old file's mode, owner and
// links kept, the new bytes written in place where the directory takes no new
// file, and the old file whole after a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos_disk.h"
#include "support/scratch_dir.h"
#include "support/scripted_machine.h"

namespace {

namespace fs = std::filesystem;

// Follows links, so for a symlink the answer is about its target. A failed stat marks the test as
// failed but does not stop it; the zeroed struct goes on to the caller's comparison.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Drops the file type and keeps the permission, set-id and sticky bits: a regular file's 0100640
// becomes 0640.
mode_t mode_of(const std::string& path) { return stat_of(path).st_mode & 07777; }

// Sorted because a directory iterator gives names in no fixed order, and the tests compare two
// listings with ==. A temporary file left behind shows up as an extra name.
std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The umask belongs to the whole process, so the old one must come back however the test ends; the
// destructor also runs when a failed ASSERT returns early.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  // A copy would set the old mask a second time at its own end.
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// Notes the mode of the file each write goes to.
class ModeWatchingMachine : public support::ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  std::vector<mode_t> modes_written;
  uint16_t write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) override {
    // The mode is read before the bytes go out, so a file that is too open only while it is being
    // filled is caught even if its final mode is right. A handle without a path is passed on
    // unrecorded.
    if (auto path = disk().handle_path(handle)) modes_written.push_back(mode_of(*path));
    return ScriptedMachine::write_file(handle, buffer, count, done);
  }
};

// A disk that takes only half of each write.
class HalfWriteMachine : public support::ScriptedMachine {
 public:
  using ScriptedMachine::ScriptedMachine;
  // Integer division: the three bytes of "new" become a request for one. The base's result and its
  // count in `done` are handed back unchanged.
  uint16_t write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) override {
    return ScriptedMachine::write_file(handle, buffer, static_cast<uint16_t>(count / 2), done);
  }
};

// Puts CAP_DAC_OVERRIDE out of (or back into) this thread's effective set.
bool set_dac_override(bool on) {
  // Pid 0 means the calling thread. Version 3 of the interface splits the capability sets over two
  // 32-bit data elements, hence the array.
  __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const uint32_t bit = 1u << CAP_DAC_OVERRIDE;
  // Changes just the effective set, starting from what capget returned. The bit stays in the
  // permitted set; without it there, the later call with `on` true would be refused.
  data[0].effective = on ? (data[0].effective | bit) : (data[0].effective & ~bit);
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A directory in which no new file can be made: no write permission, and,
// for root, no power to pass over it while the test runs.
class RefusedDirectory {
 public:
  explicit RefusedDirectory(std::string path) : path_(std::move(path)) {
    // 0555 still lets names be listed and existing files be opened; what it refuses is adding,
    // removing or renaming entries.
    fs::permissions(path_, fs::perms(0555));
    if (root_) {
      EXPECT_TRUE(set_dac_override(false));
    }
    // Proves the setup before the test relies on it. O_EXCL makes success mean a really new file;
    // where that works, the tests below would take the ordinary route and prove nothing about
    // writing in place.
    const std::string probe = path_ + "/PROBE";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_LT(fd, 0) << "the directory still takes new files";
    if (fd >= 0) ::close(fd);
  }
  // The capability comes back first, then write permission. The tests hold this object in an inner
  // block, so both are restored before the results are read and before the scratch directory goes.
  ~RefusedDirectory() {
    if (root_) set_dac_override(true);
    fs::permissions(path_, fs::perms(0755));
  }
  RefusedDirectory(const RefusedDirectory&) = delete;
  RefusedDirectory& operator=(const RefusedDirectory&) = delete;

 private:
  std::string path_;
  // Set by its initializer before the constructor body runs, so constructor and destructor agree
  // on whether the capability was touched.
  bool root_ = ::geteuid() == 0;
};

TEST(FileReplacement, GivenAnOldFileWhenReplacedThenItKeepsItsModeAndNoWriteGoesToALooserFile) {
  // With this mask a plainly created file gets 0644 at most, so the 0666 case passes only if the
  // old mode is set on purpose.
  Umask umask(022);
  for (const mode_t mode : {0666, 0640, 0604, 0600}) {
    SCOPED_TRACE(mode);
    support::ScratchDir dir;
    const std::string path = dir.write("WALLSCRL.TXT", "old");
    fs::permissions(path, fs::perms(mode));
    ModeWatchingMachine machine(dir.path());
    ASSERT_EQ(machine.replace_file("wallscrl.txt", "new"), 0);
    EXPECT_EQ(dir.read("WALLSCRL.TXT"), "new");
    EXPECT_EQ(mode_of(path), mode);
    // With no write recorded, the loop below would pass without checking anything.
    ASSERT_FALSE(machine.modes_written.empty());
    // Finds bits the written file had beyond the old mode. For an old mode of 0640, writing to a
    // 0600 file passes, while 0644 leaves 0004 and fails.
    for (const mode_t written : machine.modes_written) EXPECT_EQ(written & ~mode, 0u) << written;
  }
}

TEST(FileReplacement, GivenNoOldFileWhenWrittenThenItTakesTheUsualModeLessTheUmask) {
  for (const mode_t mask : {022, 027, 0}) {
    SCOPED_TRACE(mask);
    Umask umask(mask);
    support::ScratchDir dir;
    support::ScriptedMachine machine(dir.path());
    ASSERT_EQ(machine.replace_file("wallscrl.txt", "new"), 0);
    // For example, mask 027 gives 0640 and mask 0 gives 0666. The new file carries the name in the
    // case it was asked for.
    EXPECT_EQ(mode_of(dir.file("wallscrl.txt")), 0666 & ~mask);
  }
}

TEST(FileReplacement, GivenAnOldFileOfAnotherOwnerWhenReplacedByRootThenItKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  support::ScratchDir dir;
  const std::string path = dir.write("WALLSCRL.TXT", "old");
  // Bare numbers need no matching accounts, and the two differ so that a mix-up of user and group
  // would show.
  ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
  support::ScriptedMachine machine(dir.path());
  ASSERT_EQ(machine.replace_file("WALLSCRL.TXT", "new"), 0);
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), "new");
  EXPECT_EQ(stat_of(path).st_uid, 4242u);
  EXPECT_EQ(stat_of(path).st_gid, 4343u);
}

// The door's WALLSCRL.TXT links to a wall that several door directories share.
TEST(FileReplacement, GivenTheFileALinkWhenReplacedThenEveryLinkStaysAndTheFinalTargetGetsTheBytes) {
  struct Link {
    std::string at;  // under the scratch directory
    std::string to;  // as stored in the link; "@" stands for the scratch directory
  };
  const struct {
    const char* what;
    std::vector<Link> links;
    bool target_exists;
  } cases[] = {
      {"a relative link to a relative link", {{"door/WALLSCRL.TXT", "../shared/WALL.LNK"}, {"shared/WALL.LNK", "wall.txt"}},
       true},
      {"an absolute link", {{"door/WALLSCRL.TXT", "@/shared/wall.txt"}}, true},
      {"a link to a file not made yet", {{"door/WALLSCRL.TXT", "../shared/wall.txt"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScratchDir dir;
    fs::create_directories(dir.file("door"));
    fs::create_directories(dir.file("shared"));
    if (c.target_exists) dir.write("shared/wall.txt", "old");
    for (const Link& link : c.links) {
      std::string to = link.to;
      // The scratch path is known only at run time: "@/shared/wall.txt" becomes that path followed
      // by "/shared/wall.txt".
      if (to[0] == '@') to = dir.path() + to.substr(1);
      fs::create_symlink(to, dir.file(link.at));
    }
    const std::vector<std::string> door_names = names_in(dir.file("door"));
    const std::vector<std::string> shared_names = names_in(dir.file("shared"));
    // The machine's directory is door, so the final target lies outside it and is reached through
    // the links alone.
    support::ScriptedMachine machine(dir.file("door"));
    ASSERT_EQ(machine.replace_file("wallscrl.txt", "new"), 0);
    EXPECT_EQ(dir.read("shared/wall.txt"), "new");
    // is_symlink looks at the link itself, so a new file renamed over a link fails here even
    // though its bytes would read back correctly.
    for (const Link& link : c.links) EXPECT_TRUE(fs::is_symlink(dir.file(link.at))) << link.at;
    EXPECT_EQ(names_in(dir.file("door")), door_names);
    std::vector<std::string> shared_after = shared_names;
    // A dangling link gains its target as the one new name. It is appended out of order, so the
    // list is sorted again to match names_in.
    if (!c.target_exists) shared_after.push_back("wall.txt");
    std::sort(shared_after.begin(), shared_after.end());
    EXPECT_EQ(names_in(dir.file("shared")), shared_after);
  }
}

TEST(FileReplacement, GivenADirectoryThatTakesNoNewFileWhenAWritableFileIsReplacedThenItIsWrittenInPlace) {
  // The first old text has 22 bytes against 13 new ones, so without a truncation 9 old bytes would
  // trail. The second is shorter, so the file has to grow.
  for (const std::string& old : {std::string("a longer old message\r\n"), std::string("old")}) {
    SCOPED_TRACE(old);
    support::ScratchDir dir;
    const std::string path = dir.write("WALLSCRL.TXT", old);
    // The same inode afterwards tells a write in place from a new file moved over the old name.
    const ino_t inode = stat_of(path).st_ino;
    support::ScriptedMachine machine(dir.path());
    {
      RefusedDirectory refused(dir.path());
      EXPECT_EQ(machine.replace_file("wallscrl.txt", "the new one\r\n"), 0);
    }
    EXPECT_EQ(dir.read("WALLSCRL.TXT"), "the new one\r\n");
    EXPECT_EQ(stat_of(path).st_ino, inode);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> {"WALLSCRL.TXT"});
  }
}

TEST(FileReplacement, GivenADirectoryThatTakesNoNewFileWhenNothingMayBeWrittenThenTheAccessErrorAndNoChange) {
  const struct {
    const char* what;
    bool old_file;
    fs::perms mode;
  } cases[] = {
      {"a read-only file", true, fs::perms(0444)},
      {"no file yet", false, fs::perms(0644)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScratchDir dir;
    // The mode matters only where an old file exists; the other row's value goes unused.
    if (c.old_file) fs::permissions(dir.write("WALLSCRL.TXT", "frozen"), c.mode);
    const std::vector<std::string> names = names_in(dir.path());
    support::ScriptedMachine machine(dir.path());
    {
      RefusedDirectory refused(dir.path());
      EXPECT_EQ(machine.replace_file("wallscrl.txt", "new"), pc::dos_error::access_denied);
    }
    EXPECT_EQ(names_in(dir.path()), names);
    if (c.old_file) {
      EXPECT_EQ(dir.read("WALLSCRL.TXT"), "frozen");
    }
  }
}

TEST(FileReplacement, GivenAWriteInPlaceThatStopsShortThenDiskFullAndTheOldBytesArePutBack) {
  support::ScratchDir dir;
  dir.write("WALLSCRL.TXT", "the old message, whole\r\n");
  // The first write of "new" gets one byte of three. Putting the old text back with a single write
  // through this override would be halved too, to 12 of 24 bytes, and fail the comparison below.
  HalfWriteMachine machine(dir.path());
  {
    RefusedDirectory refused(dir.path());
    EXPECT_EQ(machine.replace_file("wallscrl.txt", "new"), pc::dos_error::disk_full);
  }
  EXPECT_EQ(dir.read("WALLSCRL.TXT"), "the old message, whole\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string> {"WALLSCRL.TXT"});
}

TEST(FileReplacement, GivenNoRoomOnTheHostThenDosHearsDiskFull) {
  // A full disk and a used-up quota are different host errors, but both must reach DOS as the same
  // code.
  EXPECT_EQ(pc::dos_error_from_errno(ENOSPC), pc::dos_error::disk_full);
  EXPECT_EQ(pc::dos_error_from_errno(EDQUOT), pc::dos_error::disk_full);
}

}  // namespace
