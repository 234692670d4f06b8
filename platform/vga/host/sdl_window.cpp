#include "vga/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "pc/host/host_machine.h"
#include "pc/program_end.h"
#include "vga/key_map.h"

namespace vga {
namespace {

bool variable_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Only the drivers of the displays named in the environment are tried (a
// user's own SDL_VIDEODRIVER still wins, and is checked afterwards).
const char* drivers_to_try() {
  const bool x11 = variable_set("DISPLAY");
  const bool wayland = variable_set("WAYLAND_DISPLAY");
  if (x11 && wayland) return "x11,wayland";
  if (x11) return "x11";
  if (wayland) return "wayland";
  return nullptr;
}

// SDL's offscreen and dummy drivers (and any other) have nobody looking at them.
bool real_video_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// The largest whole scale at which the screen fits the display's usable area.
int scale_for_display() {
  SDL_Rect usable {};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / width, usable.h / height));
}

// The descriptor of the connection to the window's display server, which
// turns readable when the server sends the window an event. The Wayland
// client library is SDL's own dependency, so its call is looked up in the
// process rather than linked a second time.
int display_fd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return -1;
  switch (info.subsystem) {
    case SDL_SYSWM_X11: return ConnectionNumber(info.info.x11.display);
    case SDL_SYSWM_WAYLAND: {
      using GetFd = int (*)(wl_display*);
      const auto get_fd = reinterpret_cast<GetFd>(dlsym(RTLD_DEFAULT, "wl_display_get_fd"));
      return get_fd ? get_fd(info.info.wl.display) : -1;
    }
    default: return -1;
  }
}

}  // namespace

SdlWindow::SdlWindow(std::string title) : title_(std::move(title)) {}

SdlWindow::~SdlWindow() { close(); }

bool SdlWindow::open() {
  if (is_open()) return true;
  const char* drivers = drivers_to_try();
  if (!drivers) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  // The host machine handles the signals itself (it gives the terminal back).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 640 x 480 picture needs no GL stack: SDL's own renderer draws it
  // straight into the window's shared-memory image.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  video_started_ = true;
  if (!real_video_driver() || !create(scale_for_display())) {
    close();
    return false;
  }
  return true;
}

bool SdlWindow::create(int scale) {
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                             height * scale, SDL_WINDOW_SHOWN);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  // Whole-number scaling only, so every VGA pixel is the same square of screen pixels.
  if (SDL_RenderSetLogicalSize(renderer_, width, height) != 0) return false;
  if (SDL_RenderSetIntegerScale(renderer_, SDL_TRUE) != 0) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // Keys are read as presses, not as composed text.
  SDL_StopTextInput();
  pixels_.assign(static_cast<size_t>(width) * height, 0);
  if (SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width * static_cast<int>(sizeof(uint32_t))) != 0)
    return false;
  SDL_RaiseWindow(window_);
  redraw();
  event_fd_ = display_fd(window_);
  return true;
}

void SdlWindow::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  event_fd_ = -1;
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
}

void SdlWindow::redraw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::frame(const Adapter& adapter) {
  if (!is_open()) return;
  wait_for_frame_slot();
  adapter.render(pixels_);
  if (pixels_.size() != static_cast<size_t>(width) * height) return;
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width * static_cast<int>(sizeof(uint32_t)));
  redraw();
}

// Frames at most one a frame period, so a palette stepped once per retrace
// wait is seen step by step; a frame after a quiet spell shows at once. The
// slots are counted from where each frame began, so the time a frame takes
// to draw does not lengthen the period.
void SdlWindow::wait_for_frame_slot() {
  const auto now = Clock::now();
  const auto due = last_slot_ + std::chrono::microseconds(Adapter::frame_us);
  if (!has_slot_ || now >= due) {
    last_slot_ = now;
    has_slot_ = true;
    return;
  }
  SDL_PumpEvents();  // keeps the window answering its display while the program waits
  std::this_thread::sleep_until(due);
  last_slot_ = due;
}

bool SdlWindow::pump(pc::MachineBase& machine, Adapter& adapter) {
  if (!is_open()) return false;
  adapter.present();
  bool pushed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: throw pc::ProgramEnd{0};
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: throw pc::ProgramEnd{0};
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: redraw(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN: push_key(machine, event.key.keysym.sym, event.key.keysym.mod, pushed); break;
      default: break;
    }
  }
  return pushed;
}

void SdlWindow::push_key(pc::MachineBase& machine, int32_t keycode, uint16_t modifiers, bool& pushed) {
  const auto key = bios_key(keycode, modifiers);
  // A full buffer drops the key, as the BIOS does.
  if (!key || machine.keys_waiting() >= pc::HostMachine::key_buffer_limit) return;
  machine.push_key(*key);
  pushed = true;
}

void attach_host_window(pc::HostMachine& machine, SdlWindow& window, Adapter& adapter) {
  machine.fit_card(&adapter);
  machine.add_key_source([&machine, &window, &adapter] { return window.pump(machine, adapter); },
                         [&window] { return window.event_fd(); });
}

}  // namespace vga

// SDL's video start leaves a buffer of the message-bus library behind for
// good (it is freed only by a shutdown SDL never calls); a leak-checked build
// of a program with the window is told to expect it.
#if defined(__SANITIZE_ADDRESS__)
#define VGA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VGA_LEAK_CHECKED 1
#endif
#endif
#ifdef VGA_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
