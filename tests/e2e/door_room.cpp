/*
 * Fills a door directory with its own copy of the sample files and describes how the door is to be
 * started there, without starting it. The constructor does the copying, the file calls work below
 * that directory, and each launch extends the plain one, so a change to `launch` reaches the other
 * two.
 */
#include "door_room.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr size_t message_lines = 17;

// ctest names the source tree; run by hand, the test finds it from here.
std::string sample_directory() {
  if (const char* source = std::getenv("DOORS_SOURCE")) return (fs::path(source) / "sample").string();
  // Three parents up from tests/e2e/door_room.cpp is the tree's root. A relative `__FILE__`
  // resolves against the working directory.
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "sample").string();
}

// Folds ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string program() {
  const char* bin = std::getenv("DOORS_BIN");
  return bin ? (fs::path(bin) / "wallscrl").string() : std::string();
}

// `scratch_` is declared before `door_dir_`, which needs it here. Subdirectories of the sample are
// not copied.
DoorRoom::DoorRoom() : sample_dir_(sample_directory()), door_dir_(scratch_.file("door")) {
  fs::create_directories(door_dir_);
  for (const auto& entry : fs::directory_iterator(sample_dir_))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(door_dir_) / entry.path().filename());
}

std::string DoorRoom::write(const std::string& name, const std::string& bytes) const {
  return scratch_.write("door/" + name, bytes);
}

std::string DoorRoom::read(const std::string& name) const { return scratch_.read("door/" + name); }

std::string DoorRoom::sample(const std::string& name) const {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(fs::path(sample_dir_) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names that differ only in case are all returned, so a second spelling of one file shows up.
std::vector<std::string> DoorRoom::names_matching(const std::string& name) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(door_dir_)) {
    const std::string stored = entry.path().filename().string();
    if (lower(stored) == lower(name)) names.push_back(stored);
  }
  return names;
}

support::DoorLaunch DoorRoom::launch(const std::vector<std::string>& args) const {
  support::DoorLaunch l;
  l.program = program();
  l.args = args;
  l.directory = door_dir_;
  l.log_path = log_path();
  return l;
}

support::DoorLaunch DoorRoom::launch_on_com1(const std::vector<std::string>& args,
                                             const std::string& line_path) const {
  support::DoorLaunch l = launch(args);
  l.environment["COM1"] = line_path;
  return l;
}

support::DoorLaunch DoorRoom::launch_on_stdio(const std::vector<std::string>& args, int line) const {
  support::DoorLaunch l = launch(args);
  l.stdin_fd = l.stdout_fd = line;
  l.controlling_terminal = true;
  l.environment["COM1"] = "stdio";
  l.environment["TERM"] = std::nullopt;
  return l;
}

// Three lines give the name, those three and 14 empty ones; lines past the 17th are dropped.
std::string message_file_bytes(const std::string& name, const std::vector<std::string>& lines) {
  std::string bytes = name + "\r\n";
  for (size_t i = 0; i < message_lines; ++i) bytes += (i < lines.size() ? lines[i] : std::string()) + "\r\n";
  return bytes;
}

}  // namespace e2e
