/*
 * Reads a file front to back through one buffer, which fill() reloads only when every byte in it
 * has been taken. The piece and line readers share position_ and length_, so each continues where
 * the last one stopped. An open or read error leaves through fatal_exit.
 */
#include "kit/display_file.h"

#include <algorithm>

#include "kit/dos_messages.h"
#include "kit/kit.h"

namespace hatchtpl {

namespace {

constexpr int carriage_return = 13;
constexpr int line_feed = 10;

}  // namespace

DisplayFile::DisplayFile(Kit& kit, const std::string& path, Reading reading)
    : kit_(kit),
      largest_read_bytes_(reading == Reading::pieces ? piece_buffer_bytes : line_buffer_bytes),
      read_bytes_(reading == Reading::pieces ? first_piece_read_bytes : line_buffer_bytes) {
  // The machine knows no sharing modes: a plain read open lets other
  // programs read and write the file meanwhile, as a shared open does.
  const uint16_t error = kit_.machine().open_file(path, pc::OpenMode::read, handle_);
  if (error != pc::dos_error::none) kit_.fatal_exit(dos_error_message(error));
  open_ = true;
}

DisplayFile::~DisplayFile() { close(); }

void DisplayFile::close() {
  // A failed close loses nothing of a file that was only read.
  if (open_) kit_.machine().close_file(handle_);
  open_ = false;
}

// False means the end of the file or a closed file with nothing left in the buffer; bytes loaded
// before close() can still be taken.
bool DisplayFile::fill() {
  if (position_ < length_) return true;
  if (!open_) return false;
  if (buffer_.size() < read_bytes_) buffer_.resize(read_bytes_);
  uint16_t done = 0;
  const uint16_t error =
      kit_.machine().read_file(handle_, buffer_.data(), static_cast<uint16_t>(read_bytes_), done);
  if (error != pc::dos_error::none) kit_.fatal_exit(dos_error_message(error));
  position_ = 0;
  length_ = std::min<size_t>(done, read_bytes_);
  // Piece reads grow 384, 768, 1536 and so on up to 49152 bytes; line reads start at their
  // largest, so they stay at 512.
  read_bytes_ = std::min(read_bytes_ * 2, largest_read_bytes_);
  return length_ > 0;
}

bool DisplayFile::at_end() { return !fill(); }

int DisplayFile::next_byte() {
  if (!fill()) return -1;
  return buffer_[position_++];
}

int DisplayFile::peek_byte() {
  if (!fill()) return -1;
  return buffer_[position_];
}

std::string DisplayFile::read_piece() {
  if (length_ - position_ >= piece_bytes) {  // the usual case: a whole piece in the buffer
    const auto* start = reinterpret_cast<const char*>(buffer_.data() + position_);
    position_ += piece_bytes;
    return std::string(start, piece_bytes);
  }
  // Fewer than 12 bytes are left here, so the piece is joined across reads: with 5 left, 7 come
  // from the next one.
  std::string piece;
  while (piece.size() < piece_bytes && fill()) {
    const size_t take = std::min(piece_bytes - piece.size(), length_ - position_);
    piece.append(reinterpret_cast<const char*>(buffer_.data() + position_), take);
    position_ += take;
  }
  return piece;
}

std::string DisplayFile::read_buffered_pieces(size_t most) {
  // Rounds down to whole pieces: with 100 bytes waiting and most at 1020, 96 are taken and 4 stay
  // for the next read.
  const size_t take = std::min(most, length_ - position_) / piece_bytes * piece_bytes;
  const auto* start = reinterpret_cast<const char*>(buffer_.data() + position_);
  position_ += take;
  return std::string(start, take);
}

std::string DisplayFile::read_line() {
  std::string line;
  bool after_kept_line_feed = false;
  for (int byte = next_byte(); byte >= 0; byte = next_byte()) {
    if (byte == 0) continue;
    if (byte == carriage_return && !after_kept_line_feed) {
      // Peeking may refill the buffer, so a CR LF pair split between two reads still counts as one
      // line end.
      if (peek_byte() == line_feed) next_byte();
      return line;
    }
    // The kept CR clears this again, so in LF CR CR the second CR ends the line.
    after_kept_line_feed = byte == line_feed;
    line += static_cast<char>(byte);
    if (line.size() >= max_line_bytes) break;
  }
  return line;
}

}  // namespace hatchtpl
