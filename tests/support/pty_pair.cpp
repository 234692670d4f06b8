/*
 * Output from the slave reaches the master one poll and one read at a time and gathers in a
 * pending buffer; each timed read cuts its answer off the front, so leftovers stay in order for
 * the next. That the line has closed is noticed only while reading, so line_closed() can turn true
 * only after a read has met the end. From then on nothing more is fetched, but bytes already
 * buffered can still be taken. Closed descriptors go back to -1, which lets either side be closed
 * twice.
 */
#include "support/pty_pair.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace support {

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    // A constructor that throws gets no destructor call, so both failure paths close the master by
    // hand.
    if (master_ >= 0) ::close(master_);
    throw std::runtime_error("no pseudo-terminal to be had");
  }
  char name[128] {};
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    throw std::runtime_error("no name for the pseudo-terminal");
  }
  slave_path_ = name;
}

PtyPair::~PtyPair() {
  close_slave();
  close_caller();
}

int PtyPair::slave_fd() {
  // After close_slave() the next call opens the slave afresh, since -1 marks it as not held.
  if (slave_ < 0) slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slave_path_);
  return slave_;
}

void PtyPair::close_slave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

void PtyPair::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes; the loop goes on from `done`, and a signal merely
    // repeats the attempt.
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the caller's side takes no more bytes");
    done += static_cast<size_t>(n);
  }
}

// Reads once, waiting until the deadline for something; false when nothing came.
bool PtyPair::fill(std::chrono::steady_clock::time_point deadline) {
  if (master_ < 0 || line_closed_) return false;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd p {master_, POLLIN, 0};
  // poll takes a negative timeout as "wait for ever", so a deadline already past becomes 0: a look
  // without waiting.
  int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
  if (ready <= 0) return false;
  std::array<char, 4096> chunk;
  ssize_t n = ::read(master_, chunk.data(), chunk.size());
  if (n > 0) {
    pending_.append(chunk.data(), static_cast<size_t>(n));
    return true;
  }
  // The master reads EIO once no one holds the slave any more.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) line_closed_ = true;
  return false;
}

// substr and erase both stop at the end of the buffer, so a count beyond it yields what is there;
// this is how a timed-out read returns short.
std::string PtyPair::take(size_t count) {
  std::string out = pending_.substr(0, count);
  pending_.erase(0, count);
  return out;
}

std::string PtyPair::read_available(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pending_.empty() && std::chrono::steady_clock::now() < deadline && !line_closed_) fill(deadline);
  // Once something is there, a deadline of now drains what else has arrived without waiting; the
  // first empty poll ends it.
  while (fill(std::chrono::steady_clock::now())) {
  }
  return take(pending_.size());
}

std::string PtyPair::read_exactly(size_t count, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pending_.size() < count && std::chrono::steady_clock::now() < deadline && !line_closed_) fill(deadline);
  return take(count);
}

std::string PtyPair::read_until(const std::string& needle, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  size_t at = pending_.find(needle);
  while (at == std::string::npos && std::chrono::steady_clock::now() < deadline && !line_closed_) {
    fill(deadline);
    // The whole buffer is searched again, so a needle split between two reads is still found.
    at = pending_.find(needle);
  }
  // With "abcOKx" pending and the needle "OK", `at` is 3 and 5 bytes go out, leaving "x". Without
  // a match everything pending is handed over and gone from the buffer.
  return take(at == std::string::npos ? pending_.size() : at + needle.size());
}

void PtyPair::close_caller() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

// On Linux the master answers for the slave's settings.
termios PtyPair::line_settings() const {
  termios t {};
  if (master_ < 0 || ::tcgetattr(master_, &t) != 0) throw std::runtime_error("no settings to read");
  return t;
}

}  // namespace support
