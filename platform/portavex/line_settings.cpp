/*
 * Derives a door's line settings from a copy of those found, so the caller's own stay fit for
 * putting back. Raw mode is laid down first, then size, parity and speed, then flow control. That
 * order matters: raw mode clears IXON and IXOFF, which the handshake may set again.
 */
#include "portavex/line_settings.h"

#include <array>
#include <utility>

namespace portavex {
namespace {

constexpr tcflag_t xon = 021;   // DC1
constexpr tcflag_t xoff = 023;  // DC3

void make_raw(termios& t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                      IXOFF | IXANY | IMAXBEL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= static_cast<tcflag_t>(CREAD);
  // A read returns at once with whatever has arrived, even nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

void set_format(termios& t, const LineFormat& format) {
  static constexpr std::array<std::pair<int16_t, tcflag_t>, 4> sizes {
      {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}}};
  // CSIZE is a field of several bits, so the old size is cleared before the new one is set.
  for (const auto& [bits, flag] : sizes)
    if (format.data_bits == bits) t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | flag;
  // Both bits go first: a leftover PARODD would turn even parity into odd.
  if (format.parity != 0) {
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (format.parity == 1) t.c_cflag |= static_cast<tcflag_t>(PARENB | PARODD);
    if (format.parity == 2) t.c_cflag |= static_cast<tcflag_t>(PARENB);
  }
  speed_t speed = speed_for_baud(format.baud);
  // B0 as an output speed asks for a hangup, so a rate under 50, 0 included, leaves the speed
  // alone.
  if (speed != B0) {
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
  }
}

void set_flow_control(termios& t, int16_t handshake) {
  bool soft = handshake == handshake_xon_xoff || handshake == handshake_both;
  bool hard = handshake == handshake_rts_cts || handshake == handshake_both;
  if (soft) {
    t.c_iflag |= static_cast<tcflag_t>(IXON | IXOFF);
    t.c_cc[VSTART] = static_cast<cc_t>(xon);
    t.c_cc[VSTOP] = static_cast<cc_t>(xoff);
  }
  // make_raw leaves CRTSCTS as found, so it is cleared here when not asked for.
  if (hard) t.c_cflag |= static_cast<tcflag_t>(CRTSCTS);
  else t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
}

}  // namespace

termios raw_line_settings(const termios& found, const LineFormat& format) {
  termios t = found;
  make_raw(t);
  set_format(t, format);
  set_flow_control(t, format.handshake);
  return t;
}

speed_t speed_for_baud(int32_t baud) {
  static constexpr std::array<std::pair<int32_t, speed_t>, 18> speeds {{
      {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
      {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
      {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
      {57600, B57600}, {115200, B115200}, {230400, B230400},
  }};
  speed_t chosen = B0;
  // Rates ascend, so the last match is the highest: 56000 passes 38400 but not 57600 and gives
  // B38400.
  for (const auto& [rate, speed] : speeds)
    if (baud >= rate) chosen = speed;
  return chosen;
}

}  // namespace portavex
