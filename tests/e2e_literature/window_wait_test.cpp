// The literature doors' window on a virtual X display, wired into a host
// machine as a door wires it: the machine's waits watch the window's display
// connection, which turns readable when a key is typed into the window, and
// a key typed while the keyboard read waits ends the wait.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "pc/host/host_machine.h"
#include "vga/adapter.h"
#include "vga/sdl_window.h"
#include "virtual_display.h"

namespace {

using e2e_literature::VirtualDisplay;

constexpr int hang_guard_ms = 10'000;  // a deadline only against a hang

int64_t steady_microseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sets an environment variable for the test's life, then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class WindowWait : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.available()) GTEST_SKIP() << display.why_unavailable();
    machine.release_terminal();
    vga::attach_host_window(machine, window, screen);
  }

  void interrupt(uint8_t vector, uint16_t ax) {
    in.ax = ax;
    machine.interrupt(vector, in, out);
  }
  void set_mode_12h() {
    interrupt(0x10, vga::mode_12h);
    ASSERT_TRUE(screen.active()) << "the window did not open on " << display.name();
  }
  bool window_has_events(int timeout_ms) {
    pollfd p {window.event_fd(), POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
  }
  // Keyboard polls until the window has nothing more to tell (its opening's
  // map, focus and expose events).
  void pump_until_quiet() {
    for (int i = 0; i < 1000 && window_has_events(0); ++i) interrupt(0x16, 0x0100);
    ASSERT_FALSE(window_has_events(0));
  }

  VirtualDisplay display;
  ScopedVariable x_display {"DISPLAY", display.name().c_str()};
  ScopedVariable no_wayland {"WAYLAND_DISPLAY", nullptr};
  ScopedVariable no_driver_choice {"SDL_VIDEODRIVER", nullptr};
  char name[6] = "QUILL";
  char* argv[2] = {name, nullptr};
  pc::HostMachine machine {1, argv};
  vga::SdlWindow window {"WINDOWWAIT"};
  vga::Adapter screen {window, steady_microseconds};
  pc::Registers in, out;
};

TEST_F(WindowWait, TheMachinesWaitsWatchTheWindowsDisplayConnectionOnceTheModeSetOpensIt) {
  interrupt(0x16, 0x0100);
  EXPECT_FALSE(machine.key_sources_wake_waits()) << "no window is open yet";
  set_mode_12h();
  interrupt(0x16, 0x0100);
  EXPECT_GE(window.event_fd(), 0);
  EXPECT_TRUE(machine.key_sources_wake_waits());
}

TEST_F(WindowWait, AKeyTypedIntoTheWindowMakesItsDescriptorReadableAndTheNextPollBuffersIt) {
  set_mode_12h();
  pump_until_quiet();
  ASSERT_TRUE(display.key("Escape"));
  ASSERT_TRUE(window_has_events(hang_guard_ms)) << "the key never reached the window's descriptor";
  interrupt(0x16, 0x0100);
  ASSERT_FALSE(out.zero()) << "the poll found no key";
  interrupt(0x16, 0x0000);
  EXPECT_EQ(out.al(), 0x1B);
}

TEST_F(WindowWait, AKeyTypedWhileTheKeyboardReadWaitsEndsTheWait) {
  set_mode_12h();
  pump_until_quiet();
  // The key is typed once the machine is about to block in its wait; a wait
  // that no key ends is given up after the hang guard.
  std::thread typist;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(hang_guard_ms);
  machine.add_before_wait([&] {
    if (!typist.joinable()) typist = std::thread([this] { display.key("Return"); });
    if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("no key ended the wait");
  });
  EXPECT_NO_THROW(interrupt(0x16, 0x0000));  // read a key: waits while none is buffered
  typist.join();
  EXPECT_EQ(out.al(), 0x0D);
}

}  // namespace
