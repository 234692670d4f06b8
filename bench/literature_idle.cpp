// How much a literature door costs while its page waits for Esc. QUILLA01 is
// started on the display in DISPLAY; once its page is up (a fixed time after
// the start: the header, its pause and the fades), its CPU time and its
// wake-ups (context switches, all its threads) are taken over a while; then
// Esc is typed with xdotool and the door must end with exit code 0. The time
// from the Esc to the end is the page's fade out, the sign-off's fade in and
// its 1-second pause.
//
// Then the door's pauses, in a machine of this program's own with the window
// attached as the door has it: how late each 1- and 2-second pause returns
// after the tick count has reached its end (a sleep that outlasts a tick
// would show here).
//
// Needs a display: run it under a virtual one, for example
//
//   xvfb-run -s "-screen 0 640x480x24" build-bench/bin/bench_literature_idle
//
//   --seconds=N        how long the waiting page is measured (default 20)
//   --settle=N         seconds from the start until the page waits (default 8)
//   --program=PATH     the door to run (default quilla01 beside this program)
//   --pauses=N         pauses of each length measured (default 3)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/host_machine.h"
#include "proc_figures.h"
#include "trelkin/pause.h"
#include "vga/adapter.h"
#include "vga/sdl_window.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Usage {
  double cpu_ticks = 0;  // utime + stime of the process, in clock ticks
  double cpu_ns = 0;     // time on a CPU of all its threads, from the scheduler
  double switches = 0;   // voluntary + nonvoluntary context switches, all threads
};

Usage usage_of(pid_t pid) {
  Usage u;
  u.cpu_ticks = static_cast<double>(bench::cpu_ticks(pid));
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    u.switches += static_cast<double>(bench::context_switches(task.path() / "status"));
    u.cpu_ns += std::atof(bench::read_text(task.path() / "schedstat").c_str());
  }
  return u;
}

pid_t start(const std::string& program) {
  const pid_t pid = fork();
  if (pid == 0) {
    const char* argv[] = {program.c_str(), nullptr};
    execv(program.c_str(), const_cast<char* const*>(argv));
    _exit(127);
  }
  return pid;
}

// The exit code, or -1 when the door has not ended within the time given.
int wait_exit(pid_t pid, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

std::string beside_this_program(const std::string& name) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / name).string();
}

std::string text_option(int argc, char** argv, const char* name, const std::string& fallback) {
  const size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, length) == 0) return argv[i] + length;
  return fallback;
}

double option(int argc, char** argv, const char* name, double fallback) {
  const std::string text = text_option(argc, argv, name, "");
  return text.empty() ? fallback : std::atof(text.c_str());
}

int64_t steady_microseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The local time of day to the microsecond, from the clock the machine's ticks follow.
double seconds_of_day_now() {
  timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm {};
  const time_t now = ts.tv_sec;
  localtime_r(&now, &tm);
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
}

const double ticks_per_second = static_cast<double>(pc::ticks_per_day) / 86400.0;

// The moment the tick count first reaches `seconds` of the day: its next tick at or after it.
double tick_reaching(double seconds) {
  return std::ceil(seconds * ticks_per_second) / ticks_per_second;
}

// Milliseconds each pause of `n` seconds returned after the tick count reached its end.
std::vector<double> pause_lateness_ms(pc::HostMachine& machine, int16_t n, int count) {
  std::vector<double> late;
  for (int i = 0; i < count; ++i) {
    // The pause's end as it works it out: the tick count's time at its call, rounded, plus n.
    const double start = machine.peek32(pc::bios_data_segment, pc::bios_tick_count_offset) / ticks_per_second;
    int16_t seconds = n;
    trelkin::pause_seconds(machine, seconds);
    const double returned = seconds_of_day_now();
    const double end = std::round(start) + n;
    late.push_back(1000.0 * (returned - tick_reaching(end)));
  }
  return late;
}

void measure_pauses(int count) {
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  pc::HostMachine machine(1, argv);
  machine.release_terminal();
  vga::SdlWindow window("pauses");
  vga::Adapter screen(window, steady_microseconds);
  vga::attach_host_window(machine, window, screen);
  pc::Registers in, out;
  in.ax = vga::mode_12h;
  machine.interrupt(0x10, in, out);
  if (!screen.active()) {
    std::printf("  pauses: no window could be opened\n");
    return;
  }
  for (int16_t n : {int16_t {1}, int16_t {2}}) {
    const auto late = pause_lateness_ms(machine, n, count);
    std::printf("  %d-second pause ends  %8.1f ms to %.1f ms after its tick (%d pauses)\n", n,
                *std::min_element(late.begin(), late.end()), *std::max_element(late.begin(), late.end()), count);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = option(argc, argv, "--seconds=", 20);
  const double settle = option(argc, argv, "--settle=", 8);
  const std::string program = text_option(argc, argv, "--program=", beside_this_program("quilla01"));
  const int pauses = static_cast<int>(option(argc, argv, "--pauses=", 3));
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "literature_idle: no DISPLAY to open the door's window on\n");
    return 1;
  }
  const pid_t pid = start(program);
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  if (wait_exit(pid, 0) != -1) {
    std::fprintf(stderr, "literature_idle: %s ended before its page was up\n", program.c_str());
    return 1;
  }
  const Usage before = usage_of(pid);
  const auto from = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Usage after = usage_of(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();

  const auto esc_at = Clock::now();
  const bool typed = std::system("xdotool key Escape >/dev/null 2>&1") == 0;
  const int code = wait_exit(pid, 20);
  const double esc_to_end = std::chrono::duration<double>(Clock::now() - esc_at).count();
  if (code == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  const double tick_seconds = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const double stat_cpu = (after.cpu_ticks - before.cpu_ticks) * tick_seconds;
  std::printf("literature_idle %s: page waiting for Esc over %.1f s\n", program.c_str(), wall);
  std::printf("  cpu (utime+stime)     %8.3f %% of a core\n", 100.0 * stat_cpu / wall);
  std::printf("  cpu (scheduler)       %8.3f %% of a core\n", 100.0 * (after.cpu_ns - before.cpu_ns) / 1e9 / wall);
  std::printf("  wake-ups              %8.1f a second\n", (after.switches - before.switches) / wall);
  std::printf("  Esc to end            %8.3f s (Esc %s, exit code %d)\n", esc_to_end, typed ? "typed" : "NOT typed",
              code);
  if (pauses > 0) measure_pauses(pauses);
  return typed && code == 0 ? 0 : 1;
}
