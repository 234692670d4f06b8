// One literature door: the shared program with this door's content. It runs
// on the local display and keyboard only: the VGA in a window of its own.
#include <chrono>
#include <cstdio>

#include "literature/door_flow.h"
#include "pc/host/host_machine.h"
#include "pc/program_end.h"
#include "vga/adapter.h"
#include "vga/sdl_window.h"

namespace {

int64_t steady_microseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  pc::HostMachine machine(argc, argv);
  // The terminal the program was started from is neither its screen nor its keyboard.
  machine.release_terminal();
  vga::SdlWindow window(DOOR_NAME);
  vga::Adapter screen(window, steady_microseconds);
  vga::attach_host_window(machine, window, screen);
  try {
    literature::run_literature_door(machine, screen, literature::DOOR_CONTENT());
  } catch (const pc::ProgramEnd& end) {
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    return end.exit_code;
  }
  return 0;
}
