// How long a palette fade of the literature doors lasts in the host's window,
// and how many of its steps the window shows. A fade is 64 steps of the
// whole DAC, one per retrace wait; the window shows a frame at most once a
// frame period, so every step is seen and a fade lasts about 64 periods.
// Needs a display: run it under a virtual one, for example
//
//   xvfb-run -s "-screen 0 640x480x24" build-bench/bin/bench_literature_fade
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "literature/palette.h"
#include "pc/host/host_machine.h"
#include "vga/adapter.h"
#include "vga/sdl_window.h"

namespace {

// The window, counting the frames it is handed.
struct CountingWindow : vga::Display {
  vga::SdlWindow window {"fade"};
  int frames = 0;
  bool open() override { return window.open(); }
  void frame(const vga::Adapter& adapter) override {
    ++frames;
    window.frame(adapter);
  }
};

int64_t steady_microseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void fade(benchmark::State& state) {
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  pc::HostMachine machine(1, argv);
  machine.release_terminal();
  CountingWindow display;
  vga::Adapter screen(display, steady_microseconds);
  machine.fit_card(&screen);
  pc::Registers in, out;
  in.ax = vga::mode_12h;
  machine.interrupt(0x10, in, out);
  if (!screen.active()) {
    state.SkipWithError("no display to open a window on");
    return;
  }
  screen.print("Every step of the fade is shown.", 15);
  literature::Palette palette(machine);
  int fades = 0, frames = 0;
  for (auto _ : state) {
    const int before = display.frames;
    if (fades % 2 == 0)
      palette.fade_palette_out();
    else
      palette.fade_palette_in();
    frames += display.frames - before;
    ++fades;
  }
  state.counters["frames_per_fade"] = benchmark::Counter(static_cast<double>(frames) / fades);
}

BENCHMARK(fade)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
