// Shared pieces of the line tests: an environment of the test's own, a wait
// for bytes to cross the pty, and a field-by-field termios comparison.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "portavex/tty_port.h"

namespace porttest {

using namespace std::chrono_literals;

inline portavex::EnvironmentLookup environment(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

inline portavex::TtyPortOptions options_for(const std::string& com1) {
  portavex::TtyPortOptions o;
  o.environment = environment({{"COM1", com1}});
  return o;
}

// Opens port 1 (or `port`) with the board's settings kept and the handshake given.
inline void open_port(portavex::SerialPort& line, int16_t port = 1, int16_t handshake = 0) {
  uint16_t irq = 0;
  line.serial_open(port, irq, 0, 0, 0, handshake, 0);
}

// Bytes written on the master reach the slave a moment later.
inline int16_t wait_for_bytes(portavex::SerialPort& line, int16_t at_least = 1) {
  auto deadline = std::chrono::steady_clock::now() + 3s;
  int16_t n = line.serial_bytes_waiting();
  while (n < at_least && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    n = line.serial_bytes_waiting();
  }
  return n;
}

// Reads `count` bytes through the port, waiting for each to cross.
inline std::string read_through(portavex::SerialPort& line, size_t count) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (line.serial_bytes_waiting() == 0) {
      std::this_thread::sleep_for(1ms);
      continue;
    }
    got += static_cast<char>(line.serial_read_byte());
  }
  return got;
}

// Bytes the kernel holds for the descriptor, not yet read by the port.
inline int kernel_queued(int fd) {
  int n = 0;
  ::ioctl(fd, FIONREAD, &n);
  return n;
}

inline void wait_kernel_queued(int fd, int count) {
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (kernel_queued(fd) < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
}

inline void expect_same_settings(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  for (size_t i = 0; i < NCCS; ++i) EXPECT_EQ(a.c_cc[i], b.c_cc[i]) << "c_cc[" << i << "]";
  EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
  EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
}

inline std::string all_byte_values() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

}  // namespace porttest
