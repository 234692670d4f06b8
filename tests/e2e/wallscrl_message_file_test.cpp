// The message file as boards keep it: shared by nodes that run as different
// users, linked from several door directories, in a directory the door may
// not write, or present under two spellings. A caller on port 1 posts and
// reads the wall back; the post must land in the file every node reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door_room.h"
#include "remote_drop_files.h"
#include "support/pty_pair.h"
#include "wall_caller.h"
#include "watched_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const Post the_post {"Pat Poster", {"on the shared wall"}};
const std::string other_spelling_bytes = message_file_bytes("Other Spelling", {"copied in by the sysop"});
constexpr uid_t other_user = 4242;
constexpr gid_t other_group = 4343;

std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Where the wall lives for one case: the door's directory and, beside it, a
// directory the links of a shared wall lead to.
struct Board {
  const DoorRoom& room;
  std::string shared_dir;
  std::string door_file(const std::string& name) const { return room.door_dir() + "/" + name; }
  std::string shared_file(const std::string& name) const { return shared_dir + "/" + name; }
};

struct MessageFileCase {
  std::string name;
  bool needs_a_user_other_than_root;
  std::function<void(const Board&)> arrange;
  std::function<void(const Board&)> check;  // once the call has posted and ended
};

void PrintTo(const MessageFileCase& c, std::ostream* out) { *out << c.name; }

// The door's directory made writable again however the test ends, so its
// scratch directory can be removed.
struct WritableAtTheEnd {
  std::string dir;
  ~WritableAtTheEnd() {
    std::error_code ignored;
    fs::permissions(dir, fs::perms(0755), ignored);
  }
};

const std::string posted = message_file_bytes(the_post.name, the_post.lines);

std::vector<MessageFileCase> message_file_cases() {
  return {
      {"SharedByUsers", false,
       [](const Board& b) {
         fs::permissions(b.door_file("WALLSCRL.TXT"), fs::perms(0666));
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(b.door_file("WALLSCRL.TXT").c_str(), other_user, other_group), 0);
         }
       },
       [](const Board& b) {
         const struct stat st = stat_of(b.door_file("WALLSCRL.TXT"));
         EXPECT_EQ(st.st_mode & 07777, 0666u);
         if (::geteuid() == 0) {
           EXPECT_EQ(st.st_uid, other_user);
           EXPECT_EQ(st.st_gid, other_group);
         }
         EXPECT_EQ(b.room.read("WALLSCRL.TXT"), posted);
       }},
      {"LinkedToASharedWall", false,
       [](const Board& b) {
         fs::rename(b.door_file("WALLSCRL.TXT"), b.shared_file("wall.txt"));
         fs::create_symlink("wall.txt", b.shared_file("WALL.LNK"));
         fs::create_symlink("../shared/WALL.LNK", b.door_file("WALLSCRL.TXT"));
       },
       [](const Board& b) {
         EXPECT_TRUE(fs::is_symlink(b.door_file("WALLSCRL.TXT")));
         EXPECT_EQ(fs::read_symlink(b.door_file("WALLSCRL.TXT")), "../shared/WALL.LNK");
         EXPECT_TRUE(fs::is_symlink(b.shared_file("WALL.LNK")));
         EXPECT_EQ(b.room.read("../shared/wall.txt"), posted);
         EXPECT_EQ(names_in(b.shared_dir), (std::vector<std::string> {"WALL.LNK", "wall.txt"}));
       }},
      {"InADirectoryTheDoorMayNotWrite", true,
       [](const Board& b) {
         fs::permissions(b.door_file("WALLSCRL.TXT"), fs::perms(0666));
         fs::permissions(b.room.door_dir(), fs::perms(0555));
       },
       [](const Board& b) { EXPECT_EQ(b.room.read("WALLSCRL.TXT"), posted); }},
      {"UnderTwoSpellings", false, [](const Board& b) { b.room.write("wallscrl.txt", other_spelling_bytes); },
       [](const Board& b) {
         // The smaller name in byte order is the one both reading and posting name.
         EXPECT_EQ(b.room.read("WALLSCRL.TXT"), posted);
         EXPECT_EQ(b.room.read("wallscrl.txt"), other_spelling_bytes);
       }},
  };
}

class WallscrlMessageFile : public ::testing::TestWithParam<MessageFileCase> {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
    if (GetParam().needs_a_user_other_than_root && ::geteuid() == 0)
      GTEST_SKIP() << "root writes any directory, so the door's in-place write is tested on the scripted machine";
  }
};

TEST_P(WallscrlMessageFile, GivenTheBoardsMessageFileWhenACallerPostsThenTheFileStaysAsKeptAndTheNextReadShowsThePost) {
  const MessageFileCase& c = GetParam();
  const RemoteDropFile drop = remote_drop_file("DoorSys");
  DoorRoom room;
  room.write(drop.path, drop.bytes);
  const WritableAtTheEnd writable {room.door_dir()};
  const Board board {room, room.door_dir() + "/../shared"};
  fs::create_directories(board.shared_dir);
  ASSERT_NO_FATAL_FAILURE(c.arrange(board));
  const std::vector<std::string> door_names = names_in(room.door_dir());

  support::PtyPair pty;
  pty.slave_fd();
  WatchedTerminal caller(pty, WatchedTerminal::Kind::bbs_caller);
  support::DoorProcess door(room.launch_on_com1({drop.command}, pty.slave_path()));

  ASSERT_NO_FATAL_FAILURE(see_menu(caller, drop.bbs_name));
  ASSERT_NO_FATAL_FAILURE(post_and_read_back(caller, drop.bbs_name, the_post));
  caller.type("q\r");
  EXPECT_EQ(door.wait_exit(exit_wait), 0) << room.log();

  EXPECT_EQ(names_in(room.door_dir()), door_names);  // no temporary file stays
  c.check(board);
  EXPECT_EQ(room.log(), "");
}

INSTANTIATE_TEST_SUITE_P(EachWayABoardKeepsIt, WallscrlMessageFile, ::testing::ValuesIn(message_file_cases()),
                         [](const ::testing::TestParamInfo<MessageFileCase>& run) { return run.param.name; });

}  // namespace
}  // namespace e2e
