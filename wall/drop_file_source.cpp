#include "wall/drop_file_source.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace wallscrl {
namespace {

constexpr uint8_t carriage_return = 13;
constexpr uint8_t line_feed = 10;
constexpr uint8_t end_of_file_mark = 26;

// A DOS text file read a buffer at a time, so a file far longer than the
// lines it needs is never read whole.
class TextReader {
 public:
  TextReader(pc::Machine& machine, int16_t handle) : machine_(machine), handle_(handle) {}

  // The next line, or false at the end of the file.
  bool next_line(std::string& line) {
    line.clear();
    if (peek() < 0) return false;
    for (int c = peek(); c >= 0; c = peek()) {
      advance();
      if (c == carriage_return) {
        if (peek() == line_feed) advance();  // the LF after a CR belongs to its line end
        break;
      }
      if (c == line_feed) break;
      if (c != 0) line += static_cast<char>(c);
    }
    return true;
  }

  bool failed() const { return failed_; }

 private:
  // The next byte, or -1 at the end of the file (its end, a byte 26, or a read error).
  int peek() {
    if (ended_) return -1;
    if (pos_ == end_ && !fill()) return -1;
    const uint8_t c = buffer_[pos_];
    if (c == end_of_file_mark) {
      ended_ = true;
      return -1;
    }
    return c;
  }

  void advance() { ++pos_; }

  bool fill() {
    uint16_t done = 0;
    if (machine_.read_file(handle_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), done) != 0)
      failed_ = true;
    pos_ = 0;
    end_ = failed_ ? 0 : done;
    if (end_ == 0) ended_ = true;
    return end_ != 0;
  }

  pc::Machine& machine_;
  int16_t handle_;
  std::array<uint8_t, 512> buffer_ {};
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

bool read_lines_from(pc::Machine& machine, int16_t handle, size_t count, std::vector<std::string>& lines) {
  TextReader reader(machine, handle);
  lines.clear();
  std::string line;
  while (lines.size() < count && reader.next_line(line)) lines.push_back(line);
  return !reader.failed() && lines.size() == count;
}

bool read_bytes_from(pc::Machine& machine, int16_t handle, size_t count, std::string& bytes) {
  bytes.clear();
  std::array<uint8_t, 256> chunk {};
  while (bytes.size() < count) {
    const size_t want = std::min(chunk.size(), count - bytes.size());
    uint16_t done = 0;
    if (machine.read_file(handle, chunk.data(), static_cast<uint16_t>(want), done) != 0) return false;
    if (done == 0) return false;
    bytes.append(chunk.begin(), chunk.begin() + done);
  }
  return true;
}

// Opens `path` for reading, runs `read` on the handle and closes the file
// again whatever `read` found.
template <typename Read>
bool with_open_file(pc::Machine& machine, const std::string& path, Read read) {
  int16_t handle = -1;
  if (machine.open_file(path, pc::OpenMode::read, handle) != 0) return false;
  bool ok = false;
  try {
    ok = read(handle);
  } catch (...) {
    machine.close_file(handle);
    throw;
  }
  const bool closed = machine.close_file(handle) == 0;
  return ok && closed;
}

}  // namespace

bool read_text_lines(pc::Machine& machine, const std::string& path, size_t count,
                     std::vector<std::string>& lines) {
  return with_open_file(machine, path,
                        [&](int16_t handle) { return read_lines_from(machine, handle, count, lines); });
}

bool read_record(pc::Machine& machine, const std::string& path, size_t count, std::string& bytes) {
  return with_open_file(machine, path,
                        [&](int16_t handle) { return read_bytes_from(machine, handle, count, bytes); });
}

}  // namespace wallscrl
