// The real WALLSCRL program started as a board starts it: the drop file's
// path as its command line, the drop file's directory as its working
// directory, standard output a pipe (a board's log), not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../wall/drop_file_fixtures.h"
#include "support/scratch_dir.h"

namespace {

using fixtures::numbered_lines;
using fixtures::text_file;

struct ProgramRun {
  int exit_code = -1;
  std::string out;
};

std::string program() {
  const char* bin = std::getenv("DOORS_BIN");
  return bin ? std::string(bin) + "/wallscrl" : std::string();
}

// Runs the program in `directory` with `args`; standard input is empty.
ProgramRun run_wallscrl(const std::string& directory, const std::vector<std::string>& args) {
  ProgramRun run;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return run;
  const std::string path = program();
  std::vector<std::string> argv_text = {path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::alarm(60);  // a program that never ends fails the test instead of hanging it
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string error_output(const std::string& path) {
  return "\nERROR: " + path + " not found or BBS type not recognized\n";
}

struct DropFile {
  std::string name;  // as stored in the directory
  std::string bytes;
};

// One usable drop file of each kind, every one naming a local call.
std::vector<DropFile> one_of_each_kind() {
  return {
      {"DORINFO1.DEF", text_file({"WALL BBS", "A", "B", "COM0", "2400 BAUD,N,8,1", "x", "JOHN", "DOE", "x", "1",
                                  "x", "45"})},
      {"DOOR.SYS", text_file(numbered_lines(20, {{1, "COM0:"}, {2, "2400"}, {10, "JANE DOE"}, {19, "30"},
                                                 {20, "GR"}}),
                             "\n")},
      {"INFO.BBS", text_file(numbered_lines(9, {{1, "BOB"}, {3, "1"}, {5, "TRUE"}, {7, "60"}}))},
      {"CALLINFO.BBS", text_file(numbered_lines(29, {{1, "ALICE"}, {2, "2"}, {5, "25"}, {28, "LOCAL"},
                                                     {29, "COM1"}}))},
      {"SFDOORS.DAT", text_file(numbered_lines(11, {{2, "CAROL"}, {5, "9600"}, {6, "0"}, {7, "90"}}))},
      {"CHAIN.TXT", text_file(numbered_lines(32, {{3, "DAVE"}, {14, "1"}, {16, "3600"}, {21, "0"}}), "\n")},
      {"PCBOARD.SYS", [] {
         fixtures::PcboardRecord record;
         record.port = '0';
         return record.bytes();
       }()},
  };
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

class WallscrlEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    if (program().empty()) GTEST_FAIL() << "DOORS_BIN is not set";
  }
  support::ScratchDir dir;
};

TEST_F(WallscrlEntry, DISABLED_GivenADropFileOfEachKindWhenStartedWithItsPathThenNoErrorAndExitCodeZero) {
  for (const auto& file : one_of_each_kind()) {
    dir.write("node1/" + file.name, file.bytes);
    for (const std::string& path : {"node1/" + file.name, lower("NODE1\\" + file.name), "NODE1\\" + file.name}) {
      SCOPED_TRACE(path);
      const ProgramRun run = run_wallscrl(dir.path(), {path});
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
    }
  }
}

TEST_F(WallscrlEntry, DISABLED_GivenNoCommandLineWhenStartedThenALocalCallWithNoError) {
  const ProgramRun run = run_wallscrl(dir.path(), {});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
}

TEST_F(WallscrlEntry, GivenAnUnusableDropFileWhenStartedThenExactlyTheErrorLineAndExitCodeZero) {
  dir.write("README.TXT", "not a drop file\r\n");
  dir.write("DOOR.SYS", text_file(numbered_lines(19, {})));
  dir.write("PCBOARD.SYS", fixtures::PcboardRecord{}.bytes(126));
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
    const ProgramRun run = run_wallscrl(dir.path(), c.args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, error_output(c.path));
  }
}

}  // namespace
