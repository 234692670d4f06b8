// What a call of the real door costs the board's machine, with a caller on a
// pty as COM1 (bench/door_call.sh builds the programs and runs this):
//   start:  the time from fork/exec to the first byte on the caller's side,
//           over a few starts (target under 20 ms);
//   idle:   the door's CPU time (utime + stime from /proc/<pid>/stat) and
//           its wake-ups (context switches) while it waits at the menu, in
//           each line mode: a caller on a pty, a local call on a terminal,
//           a board's stdio door;
//   memory: the peak resident size (VmHWM from /proc/<pid>/status) of a
//           whole call, read just before the caller quits (target under 16 MB).
// Measure the Release build: sanitizer builds are far bigger and slower.
//
//   bench_door_call [--wallscrl=PATH] [--idle-seconds=N] [--starts=N]
//   (defaults: build/bin/wallscrl of this source tree, 30 s, 5 starts)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "door_session.h"
#include "proc_figures.h"

namespace {

using namespace bench;

const char* mode_name(LineMode mode) {
  switch (mode) {
    case LineMode::pty: return "a caller on a pty";
    case LineMode::local: return "a local call";
    case LineMode::stdio: return "a board's stdio door";
  }
  return "";
}

using bench::read_text;

// utime + stime in seconds.
double cpu_seconds(pid_t pid) {
  const long ticks = bench::cpu_ticks(pid);
  if (ticks < 0) fail("no /proc stat for the door");
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long context_switches(pid_t pid) { return bench::context_switches("/proc/" + std::to_string(pid) + "/status"); }

long peak_resident_kb(pid_t pid) {
  std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  fail("no VmHWM for the door");
}

struct Options {
  std::string wallscrl = (fs::path(__FILE__).parent_path().parent_path() / "build" / "bin" / "wallscrl").string();
  double idle_seconds = 30;
  int starts = 5;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--wallscrl=")) o.wallscrl = arg.substr(11);
    else if (arg.starts_with("--idle-seconds=")) o.idle_seconds = std::max(1.0, std::atof(arg.c_str() + 15));
    else if (arg.starts_with("--starts=")) o.starts = std::max(1, std::atoi(arg.c_str() + 9));
    else fail("unknown argument " + arg);
  }
  if (::access(o.wallscrl.c_str(), X_OK) != 0) fail("no program at " + o.wallscrl + " (run scripts/build)");
  return o;
}

// Starts the door, times the first byte on the line, and ends it again.
double time_to_first_byte(const Options& o, const fs::path& sample) {
  DoorDirectory room(sample);
  CallerLine caller;
  const auto start = clock_type::now();
  const pid_t pid = start_door(o.wallscrl, room.path(), caller);
  const bool came = caller.read_some(std::chrono::duration_cast<std::chrono::milliseconds>(prompt_wait));
  const double ms = ms_since(start);
  end_door(pid);
  if (!came) fail("the door sent nothing");
  return ms;
}

struct CallFigures {
  long peak_kb = 0;
  std::optional<int> exit_code;
};

struct IdleFigures {
  double cpu = 0, wall = 0;
  long wakeups = 0;
};

// The door waiting at its menu for o.idle_seconds, then ended.
IdleFigures idle_at_menu(const Options& o, const fs::path& sample, LineMode mode) {
  DoorDirectory room(sample);
  CallerLine caller;
  const pid_t pid = start_door(o.wallscrl, room.path(), caller, mode);
  expect(caller, menu_prompt, pid);
  caller.drain(500ms);
  IdleFigures f;
  const double cpu_before = cpu_seconds(pid);
  const long switches_before = context_switches(pid);
  const auto idle_start = clock_type::now();
  const auto idle_end = idle_start + std::chrono::duration<double>(o.idle_seconds);
  while (clock_type::now() < idle_end) caller.read_some(100ms);
  f.cpu = cpu_seconds(pid) - cpu_before;
  f.wakeups = context_switches(pid) - switches_before;
  f.wall = ms_since(idle_start) / 1000;
  end_door(pid);
  return f;
}

// A whole call: the menu, a read of the wall, a post, the quit.
CallFigures whole_call(const Options& o, const fs::path& sample) {
  DoorDirectory room(sample);
  CallerLine caller;
  CallFigures f;
  const pid_t pid = start_door(o.wallscrl, room.path(), caller);
  expect(caller, menu_prompt, pid);
  caller.type("r\r");
  expect(caller, "Press (ENTER) To Continue", pid);
  caller.type("\r");
  expect(caller, menu_prompt, pid);
  caller.type("p\r");
  expect(caller, "Your Name", pid);
  caller.type("Bench Caller\r");
  expect(caller, "Message (blank line quits):", pid);
  caller.type("a line on the wall\r\r");
  expect(caller, menu_prompt, pid);
  f.peak_kb = peak_resident_kb(pid);
  caller.type("q\r");
  f.exit_code = wait_exit(pid, exit_wait);
  if (!f.exit_code) end_door(pid);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const fs::path sample = fs::path(__FILE__).parent_path().parent_path() / "sample";
  ::signal(SIGPIPE, SIG_IGN);

  std::vector<double> starts;
  for (int i = 0; i < o.starts; ++i) starts.push_back(time_to_first_byte(o, sample));
  std::sort(starts.begin(), starts.end());
  std::printf("start to first byte: median %.2f ms, best %.2f ms, worst %.2f ms over %d starts (target < 20 ms)\n",
              starts[starts.size() / 2], starts.front(), starts.back(), o.starts);
  std::fflush(stdout);

  for (LineMode mode : {LineMode::pty, LineMode::local, LineMode::stdio}) {
    const IdleFigures idle = idle_at_menu(o, sample, mode);
    std::printf("idle at the menu, %s: cpu %.3f s over %.1f s wall = %.3f %% of a core, %.1f wake-ups a second\n",
                mode_name(mode), idle.cpu, idle.wall, 100.0 * idle.cpu / idle.wall,
                static_cast<double>(idle.wakeups) / idle.wall);
    std::fflush(stdout);
  }

  const CallFigures f = whole_call(o, sample);
  std::printf("peak memory of a whole call (VmHWM): %ld kB = %.2f MB (target < 16 MB)\n", f.peak_kb,
              static_cast<double>(f.peak_kb) / 1024.0);
  if (f.exit_code) std::printf("exit code after Q: %d\n", *f.exit_code);
  else std::printf("the door did not exit after Q within %lld s\n", static_cast<long long>(exit_wait.count()));
  return f.exit_code == 0 ? 0 : 1;
}
