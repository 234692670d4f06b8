#include "wall/item_reader.h"

namespace wallscrl {
namespace {

constexpr int blank = ' ';
constexpr int tab = '\t';
constexpr int quote = '"';
constexpr int comma = ',';
constexpr int carriage_return = '\r';
constexpr int line_feed = '\n';
constexpr uint8_t end_of_file_mark = 26;

}  // namespace

ItemStatus ItemReader::read_item(std::string& item) {
  item.clear();
  if (at_end()) return error_ != 0 ? ItemStatus::failed : ItemStatus::past_end;
  skip_blanks();
  if (peek() == quote) {
    advance();
    read_quoted(item);
  } else {
    read_plain(item);
  }
  return error_ != 0 ? ItemStatus::failed : ItemStatus::read;
}

// Everything up to the closing quote (or the end of the file) is the item;
// after it, blanks and one comma or line end belong to this item too.
void ItemReader::read_quoted(std::string& item) {
  for (int c = peek(); c >= 0 && c != quote; c = peek()) {
    item += static_cast<char>(c);
    advance();
  }
  if (peek() == quote) advance();
  skip_blanks();
  const int next = peek();
  if (next == comma) {
    advance();
  } else if (next == carriage_return || next == line_feed) {
    advance();
    finish_line_end(next);
  }
}

// Up to a comma, a line end or the end of the file.
void ItemReader::read_plain(std::string& item) {
  for (int c = peek(); c >= 0; c = peek()) {
    advance();
    if (c == comma) break;
    if (c == carriage_return || c == line_feed) {
      finish_line_end(c);
      break;
    }
    if (c == tab && item.empty()) continue;
    item += static_cast<char>(c);
  }
  const size_t kept = item.find_last_not_of(' ');
  item.erase(kept == std::string::npos ? 0 : kept + 1);
}

// A line ends with a carriage return (DOS, with the line feed after it) or,
// as a Linux editor saves the file, with a line feed alone; a carriage return
// right after that line feed belongs to the same line end.
void ItemReader::finish_line_end(int first) {
  if (peek() == (first == carriage_return ? line_feed : carriage_return)) advance();
}

void ItemReader::skip_blanks() {
  while (peek() == blank) advance();
}

int ItemReader::peek() {
  for (;;) {
    if (ended_) return -1;
    if (pos_ == end_ && !fill()) return -1;
    const uint8_t c = buffer_[pos_];
    if (c == end_of_file_mark) {
      ended_ = true;
      return -1;
    }
    if (c != 0) return c;
    advance();
  }
}

bool ItemReader::fill() {
  uint16_t done = 0;
  const uint16_t error = machine_.read_file(handle_, buffer_.data(), static_cast<uint16_t>(buffer_.size()), done);
  pos_ = 0;
  end_ = error != 0 ? 0 : done;
  if (error != 0) error_ = error;
  if (end_ == 0) ended_ = true;
  return end_ != 0;
}

}  // namespace wallscrl
