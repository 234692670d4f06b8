/*
 * Runs a private X server for a test, reads its screen back as text and colours, and sends keys
 * and close requests to it. The constructor starts Xvfb and learns its display number through a
 * pipe; the resulting `name_` is what every later command uses to reach that server. If the start
 * fails, `name_` stays empty and `why_` holds the reason, so callers check `available()` first.
 * Screenshots pass from xwd through `parse_xwd` into pixels, which `row` and `cell_in` then read
 * on the grid of VGA text cells.
 */
#include "virtual_display.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "support/font_cells.h"
#include "vga/adapter.h"

namespace e2e_literature {
namespace {

bool on_path(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's exit status is dropped, so callers judge by the output, which is empty if the pipe
// could not be opened. Appending by count keeps zero bytes, which a binary screen dump needs.
std::string run_capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

uint32_t be32(const std::string& d, size_t at) {
  // Each char goes through uint8_t first: where char is signed, a byte of 0xFF would otherwise
  // widen to 0xFFFFFFFF and overwrite the higher bytes.
  return (static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8) | static_cast<uint8_t>(d[at + 3]);
}

// The XWD dump of a 24-bit screen: a big-endian header, the colour map, then
// 32-bit pixels in the byte order the header gives.
std::optional<Screenshot> parse_xwd(const std::string& d) {
  // The last header field read below ends at byte 79, so this length covers them all. It also
  // turns the empty output of a failed xwd into nullopt.
  if (d.size() < 100) return std::nullopt;
  const uint32_t header_size = be32(d, 0), width = be32(d, 16), height = be32(d, 20);
  const uint32_t byte_order = be32(d, 28), bits_per_pixel = be32(d, 44), bytes_per_line = be32(d, 48);
  const uint32_t colours = be32(d, 76);
  // The colour map takes 12 bytes an entry: a header of 104 bytes and 256 colours put the first
  // pixel at 104 + 3072 = 3176.
  const size_t start = header_size + static_cast<size_t>(colours) * 12;
  if (bits_per_pixel != 32 || d.size() < start + static_cast<size_t>(bytes_per_line) * height) return std::nullopt;
  Screenshot shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by the dump's own line length, as a line may be padded beyond width * 4.
      const size_t at = start + y * bytes_per_line + x * 4;
      const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(d[at + i])); };
      // Light cyan, 0x55FFFF, is stored as FF FF 55 00 when the order is 0 and as 00 55 FF FF
      // otherwise; both give the same value. The mask then drops the unused top byte, so pixels
      // compare directly with 0xRRGGBB.
      const uint32_t v = byte_order == 0 ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24)
                                         : (b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24);
      shot.pixels[y * width + x] = v & 0xFFFFFF;
    }
  return shot;
}

}  // namespace

std::string Screenshot::row(int number) const {
  std::string text;
  const int top = (number - 1) * vga::cell_height;
  for (int column = 0; column < vga::text_columns; ++column)
    text += support::character_of_cell([&](int x, int y) {
      // Any colour but black counts as drawn, so text reads the same during a fade. Pixels beyond
      // the screen count as blank, which lets an empty screenshot be read.
      const int px = column * vga::cell_width + x, py = top + y;
      return px < width && py < height && at(px, py) != 0;
    });
  return text.erase(text.find_last_not_of(' ') + 1);
}

bool Screenshot::cell_in(int row_number, int column, uint32_t rgb) const {
  bool any = false;
  for (int y = (row_number - 1) * vga::cell_height; y < row_number * vga::cell_height && y < height; ++y)
    for (int x = (column - 1) * vga::cell_width; x < column * vga::cell_width && x < width; ++x) {
      // Black is background and is skipped; a single drawn pixel of another colour fails the cell,
      // and a cell with nothing drawn gives false.
      if (at(x, y) == 0) continue;
      if (at(x, y) != rgb) return false;
      any = true;
    }
  return any;
}

VirtualDisplay::VirtualDisplay() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"})
    if (!on_path(tool)) {
      why_ = std::string(tool) + " is not installed";
      return;
    }
  int fds[2];
  if (::pipe(fds) != 0) {
    why_ = "no pipe";
    return;
  }
  support::DoorLaunch launch;
  launch.program = run_capture("command -v Xvfb");
  // The shell's answer ends in a newline, which would otherwise become part of the program's path.
  launch.program.erase(launch.program.find_last_not_of("\n") + 1);
  // With -displayfd Xvfb picks a free display number itself and writes it to descriptor 1, here
  // the pipe, so servers running side by side do not collide.
  launch.args = {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"};
  launch.directory = "/";
  launch.stdout_fd = fds[1];
  server_ = std::make_unique<support::DoorProcess>(launch);
  ::close(fds[1]);
  // Xvfb writes the number of the display it took once it is ready.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number counts only once its newline has come, since a read may deliver just part of it.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p {fds[0], POLLIN, 0};
    // Waits in slices of 200 ms so that the deadline is checked even if nothing arrives.
    if (::poll(&p, 1, 200) <= 0) continue;
    char c[16];
    const ssize_t n = ::read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    why_ = "Xvfb did not start";
    // With no server held, the destructor has nothing to kill.
    server_.reset();
    return;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() {
  if (server_) server_->kill();
}

std::optional<Screenshot> VirtualDisplay::screenshot() const {
  return parse_xwd(run_capture("xwd -root -silent -display " + name_ + " 2>/dev/null"));
}

bool VirtualDisplay::key(const std::string& key_name) const {
  // True means that xdotool succeeded, not that the program has acted on the key; wait for the
  // next screen to learn that.
  return std::system(("DISPLAY=" + name_ + " xdotool key " + key_name + " >/dev/null 2>&1").c_str()) == 0;
}

bool VirtualDisplay::close_window(const std::string& title) const {
  const std::string found =
      run_capture("DISPLAY=" + name_ + " xdotool search --name '^" + title + "$' 2>/dev/null | head -1");
  // No match leaves an empty string, which strtoul turns into 0, never a valid window.
  const unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
  if (window == 0) return false;
  ::Display* x = XOpenDisplay(name_.c_str());
  if (!x) return false;
  XEvent event {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  // The request is a WM_PROTOCOLS message carrying WM_DELETE_WINDOW, so the program ends by its
  // own close handling rather than being killed.
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}

}  // namespace e2e_literature
