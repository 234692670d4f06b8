// How fast the real door shows its art to a caller, against cat of the same
// file to the same kind of line. WALLSCRL (measure the Release build) runs
// with a drop file and a caller on a pty as COM1; its "scrawl.ans" is 1 MB:
// the art of /work/shared/corpus/art (or --art=DIR) concatenated, else the
// sample's art repeated. The caller reads the wall (R), timed from the
// display's header to the "Press (ENTER) To Continue" prompt. cat writes the
// same file to a fresh pty in raw mode, as the door sets its line, timed as
// `time cat` would (its start to its last byte, the CPU of its whole run); one
// reader drains both. The two run in turn
// in every round (door, cat, door, cat ...), and each round gives
//   the ratio  cat seconds / door seconds  (target 0.5 or more), and
//   the CPU    door CPU / cat CPU over those stretches (target 3 or less),
// the CPU from /proc: the run time in schedstat (nanoseconds), with the
// coarser utime + stime ticks beside it.
//
// With --line=local the pty is the sysop's terminal of a local call (what
// arrives is the painted local screen, timed from the key that asks for the
// wall), with --line=stdio a board's stdio door on it; the default is a
// caller on the pty as COM1.
//
//   bench_display_vs_cat [--wallscrl=PATH] [--rounds=N] [--art=DIR] [--bytes=N] [--line=pty|local|stdio]
//   (defaults: build/bin/wallscrl of this source tree, 7 rounds, 1000000 bytes)
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door_session.h"
#include "proc_figures.h"

namespace {

using namespace bench;
const std::string display_header = "Press S to Stop or P to Pause";
const std::string after_display = "Press (ENTER) To Continue";
constexpr auto display_wait = 120s;

struct Options {
  fs::path source = fs::path(__FILE__).parent_path().parent_path();
  std::string wallscrl = (source / "build" / "bin" / "wallscrl").string();
  fs::path art = "/work/shared/corpus/art";
  int rounds = 7;
  size_t bytes = 1'000'000;
  LineMode line = LineMode::pty;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--wallscrl=")) o.wallscrl = arg.substr(11);
    else if (arg.starts_with("--rounds=")) o.rounds = std::max(1, std::atoi(arg.c_str() + 9));
    else if (arg.starts_with("--art=")) o.art = arg.substr(6);
    else if (arg.starts_with("--bytes=")) o.bytes = static_cast<size_t>(std::max(1, std::atoi(arg.c_str() + 8)));
    else if (arg == "--line=pty") o.line = LineMode::pty;
    else if (arg == "--line=local") o.line = LineMode::local;
    else if (arg == "--line=stdio") o.line = LineMode::stdio;
    else fail("unknown argument " + arg);
  }
  if (::access(o.wallscrl.c_str(), X_OK) != 0) fail("no program at " + o.wallscrl + " (run scripts/build)");
  o.wallscrl = fs::absolute(o.wallscrl).string();  // the door starts in a directory of its own
  return o;
}

// The art files of `dir` in name order, one after the other; empty when
// there are none.
std::string corpus_art(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string art;
  for (const auto& file : files) art += read_text(file);
  return art;
}

// `bytes` of art: the corpus's, else the sample's, repeated as often as it takes.
std::string big_art(const Options& o, std::string& origin) {
  std::string unit = corpus_art(o.art);
  origin = o.art.string();
  if (unit.empty()) {
    unit = read_text(o.source / "sample" / "scrawl.ans");
    origin = "the sample's scrawl.ans";
  }
  if (unit.empty()) fail("no art to show");
  std::string art;
  while (art.size() < o.bytes) art += unit;
  art.resize(o.bytes);
  return art;
}

struct Stretch {
  double seconds = 0;
  long long cpu_ns = 0;
  long cpu_ticks = 0;
};

struct Mark {
  clock_type::time_point at;
  long long cpu_ns;
  long cpu_ticks;
};

Mark mark(pid_t pid) {
  const long long ns = bench::cpu_ns(pid);
  const long ticks = bench::cpu_ticks(pid);
  if (ns < 0 || ticks < 0) fail("no /proc figures for process " + std::to_string(pid));
  return {clock_type::now(), ns, ticks};
}

Stretch between(const Mark& from, const Mark& to) {
  return {std::chrono::duration<double>(to.at - from.at).count(), to.cpu_ns - from.cpu_ns,
          to.cpu_ticks - from.cpu_ticks};
}

// One read of the wall: from the display's header to the prompt after it.
Stretch door_display(const Options& o, const fs::path& sample, const std::string& art) {
  DoorDirectory room(sample);
  std::ofstream(room.path() / "scrawl.ans", std::ios::binary | std::ios::trunc) << art;
  CallerLine caller;
  const pid_t pid = start_door(o.wallscrl, room.path(), caller, o.line);
  expect(caller, menu_prompt, pid);
  caller.drain(200ms);
  // A local call's screen is painted in snapshots, which may never hold the
  // header: there the stretch starts at the key.
  const Mark before_key = mark(pid);
  caller.type("r\r");
  if (o.line != LineMode::local && !caller.wait_for(display_header, display_wait))
    fail("the door never showed its display header");
  const Mark start = o.line == LineMode::local ? before_key : mark(pid);
  if (!caller.wait_for(after_display, display_wait)) fail("the door never finished its display");
  const Mark end = mark(pid);
  caller.type("\r");
  expect(caller, menu_prompt, pid);
  caller.type("q\r");
  if (!wait_exit(pid, exit_wait)) end_door(pid);
  return between(start, end);
}

// cat of the same file to a fresh pty in raw mode, as `time cat` sees it:
// from the start to its last byte, and the CPU of its whole run, read from
// its zombie before it is reaped.
Stretch cat_display(const fs::path& file, size_t bytes) {
  CallerLine caller;
  const auto start = clock_type::now();
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    ::setsid();
    const int line = ::open(caller.slave_path().c_str(), O_RDWR | O_NOCTTY);
    if (line < 0) ::_exit(125);
    termios raw {};
    ::tcgetattr(line, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(line, TCSANOW, &raw);
    ::dup2(line, STDOUT_FILENO);
    ::execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (!caller.wait_for_bytes(bytes, display_wait)) fail("cat's output did not all arrive");
  const auto last_byte = clock_type::now();
  siginfo_t info {};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  Mark end = mark(pid);
  end.at = last_byte;
  ::waitpid(pid, nullptr, 0);
  return between(Mark {start, 0, 0}, end);
}

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  std::string origin;
  const std::string art = big_art(o, origin);
  char name[] = "/tmp/bench_display_vs_cat_XXXXXX";
  if (!::mkdtemp(name)) fail("no scratch directory");
  const fs::path scratch = name;
  const fs::path cat_file = scratch / "scrawl.ans";
  std::ofstream(cat_file, std::ios::binary) << art;

  std::printf("%s: %zu bytes of art from %s, %d rounds (door, then cat)\n", o.wallscrl.c_str(), art.size(),
              origin.c_str(), o.rounds);
  std::printf("round   door s    cat s   ratio   door cpu ms  cat cpu ms  cpu x   (utime+stime ticks door/cat)\n");
  std::vector<double> ratios, cpu_factors, door_ms, cat_ms;
  for (int round = 1; round <= o.rounds; ++round) {
    const Stretch door = door_display(o, o.source / "sample", art);
    const Stretch cat = cat_display(cat_file, art.size());
    const double ratio = cat.seconds / door.seconds;
    const double cpu_factor = static_cast<double>(door.cpu_ns) / static_cast<double>(std::max(cat.cpu_ns, 1LL));
    ratios.push_back(ratio);
    cpu_factors.push_back(cpu_factor);
    door_ms.push_back(static_cast<double>(door.cpu_ns) / 1e6);
    cat_ms.push_back(static_cast<double>(cat.cpu_ns) / 1e6);
    std::printf("%5d  %7.4f  %7.4f  %6.3f  %11.2f  %10.2f  %5.2f   (%ld/%ld)\n", round, door.seconds, cat.seconds, ratio,
                static_cast<double>(door.cpu_ns) / 1e6, static_cast<double>(cat.cpu_ns) / 1e6, cpu_factor,
                door.cpu_ticks, cat.cpu_ticks);
    std::fflush(stdout);
  }
  const Spread r = spread(ratios);
  const Spread c = spread(cpu_factors);
  std::printf("ratio cat/door  min %.3f  median %.3f  max %.3f  (target >= 0.5 in every round)\n", r.min, r.median,
              r.max);
  std::printf("cpu door/cat    min %.2f  median %.2f  max %.2f  (target <= 3)\n", c.min, c.median, c.max);
  const Spread d = spread(door_ms);
  const Spread k = spread(cat_ms);
  std::printf("cpu ms door     min %.2f  median %.2f  max %.2f;  cat  min %.2f  median %.2f  max %.2f\n", d.min,
              d.median, d.max, k.min, k.median, k.max);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return 0;
}
