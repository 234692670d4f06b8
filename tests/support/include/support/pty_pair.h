// A pseudo-terminal pair for tests that play the caller: the test holds the
// master (the caller's side) and hands the slave's path, or a descriptor of
// it, to the program as its line. A fresh pair is cooked, as a board hands
// it over: echo, line editing, CR LF translation.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace support {

class PtyPair {
 public:
  PtyPair();  // throws std::runtime_error when no pty can be had
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& slave_path() const { return slave_path_; }
  int master_fd() const { return master_; }

  // A descriptor of the slave held by the pair (opened on first use, not as
  // a controlling terminal), for a program that takes its line as a
  // descriptor. While it is held, the master never sees the line close.
  int slave_fd();
  void close_slave();

  // The caller types: every byte goes in, or std::runtime_error.
  void write(const std::string& bytes);

  // What arrives: each waits at most `timeout` and returns what it has then.
  // Bytes read beyond what a call returns are kept for the next.
  std::string read_available(std::chrono::milliseconds timeout);  // the first bytes to come, and all there with them
  std::string read_exactly(size_t count, std::chrono::milliseconds timeout);
  std::string read_until(const std::string& needle, std::chrono::milliseconds timeout);  // up to and with the needle

  // True once every holder of the slave has closed it (the program let go of the line).
  bool line_closed() const { return line_closed_; }

  // The caller hangs up: the master closes and the slave sees the line gone.
  void close_caller();

  // The slave's settings, as the program's side of the line sees them.
  termios line_settings() const;

 private:
  bool fill(std::chrono::steady_clock::time_point deadline);
  std::string take(size_t count);

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::string pending_;
  bool line_closed_ = false;
};

}  // namespace support
