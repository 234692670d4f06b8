// How much CPU the host machine costs a door that waits for a key.
//
// Two loops run for a while each, and each reports its CPU time as a share
// of the wall time:
//   release: the kit's idle pass: keyboard status (INT 16h 01h), a tick-count
//            read, the DOS idle release (INT 28h);
//   spin:    a busy wait with no release: keyboard status and a tick read,
//            as a tick wait or a chat loop polls.
// Run with standard input not a terminal (</dev/null), so no key ends a wait.
//
//   bench_idle [--seconds=N]   (default 10 s per loop)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/host/host_machine.h"

namespace {

double cpu_seconds() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void interrupt(pc::Machine& m, uint8_t vector, uint16_t ax) {
  pc::Registers in, out;
  in.ax = ax;
  m.interrupt(vector, in, out);
}

struct Result {
  double wall = 0, cpu = 0;
  long passes = 0;
};

template <typename Pass>
Result measure(double seconds, Pass pass) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const double cpu_start = cpu_seconds();
  Result r;
  while (std::chrono::duration<double>(clock::now() - start).count() < seconds) {
    pass();
    ++r.passes;
  }
  r.wall = std::chrono::duration<double>(clock::now() - start).count();
  r.cpu = cpu_seconds() - cpu_start;
  return r;
}

void report(const char* name, const Result& r) {
  std::fprintf(stderr, "idle %-8s wall %6.2f s  cpu %6.3f s  cpu/wall %6.3f %%  passes %ld\n", name, r.wall, r.cpu,
               100.0 * r.cpu / r.wall, r.passes);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
  char name[] = "bench_idle";
  char* machine_argv[] = {name, nullptr};
  Result release, spin;
  {
    pc::HostMachine m(1, machine_argv);
    volatile uint32_t sink = 0;
    release = measure(seconds, [&] {
      interrupt(m, 0x16, 0x0100);
      sink = m.peek32(pc::bios_data_segment, pc::bios_tick_count_offset);
      interrupt(m, 0x28, 0);
    });
    spin = measure(seconds, [&] {
      interrupt(m, 0x16, 0x0100);
      sink = m.peek32(pc::bios_data_segment, pc::bios_tick_count_offset);
    });
    (void)sink;
  }
  report("release", release);
  report("spin", spin);
  return 0;
}
