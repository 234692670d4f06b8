// The host's window for the VGA: shows the adapter's frames in an SDL window
// (640 x 480 scaled by a whole number, nearest neighbour) and turns the
// window's key presses into BIOS keys. Only a real display counts: X11 or
// Wayland. Closing the window ends the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine_base.h"
#include "vga/adapter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pc {
class HostMachine;
}

namespace vga {

class SdlWindow : public Display {
 public:
  // Touches nothing of SDL: a program that never sets the mode never opens it.
  explicit SdlWindow(std::string title);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window once; later calls find it open. False when there is no
  // X11 or Wayland display or the window cannot be made.
  bool open() override;
  // Shows the adapter as it stands, at most once a frame period: a frame
  // that comes sooner than that after the last one waits for its slot.
  void frame(const Adapter& adapter) override;

  // Shows the adapter's pending change, then reads the window's events
  // without waiting: key presses go into the machine's key buffer, an expose
  // redraws, closing the window throws pc::ProgramEnd{0}. True when it pushed
  // a key.
  bool pump(pc::MachineBase& machine, Adapter& adapter);

  bool is_open() const { return window_ != nullptr; }
  // The display connection's descriptor: it becomes readable when the window
  // has events to pump, so a wait for keys can sleep on it. -1 while the
  // window is closed, or when the display gives no descriptor.
  int event_fd() const { return event_fd_; }

 private:
  using Clock = std::chrono::steady_clock;

  bool create(int scale);
  void close();
  void redraw();
  void wait_for_frame_slot();
  void push_key(pc::MachineBase& machine, int32_t keycode, uint16_t modifiers, bool& pushed);

  std::string title_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_started_ = false;
  std::vector<uint32_t> pixels_;
  Clock::time_point last_slot_ {};  // when the last frame's slot began
  bool has_slot_ = false;
  int event_fd_ = -1;
};

// Wires the window into a literature program's machine: the adapter is the
// machine's VGA, every keyboard poll pumps the window, and the machine's idle
// waits wake on the window's events.
void attach_host_window(pc::HostMachine& machine, SdlWindow& window, Adapter& adapter);

}  // namespace vga
