// The door's reader of delimited items from a DOS text file: "string.dat" and
// the wall message are both read with it. An item ends at a comma or a line
// end (CR LF, or a line feed alone, as a sysop's Linux editor saves the
// file); a quoted item keeps its commas, line ends and blanks. The file is
// read through its DOS handle a buffer at a time, never whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace wallscrl {

// Shown when an item is asked for and the file has none left.
inline const std::string input_past_end_message = "Input past end of file";

enum class ItemStatus : uint8_t {
  read,      // the item was read (it may be empty)
  past_end,  // nothing was left before the end of the file
  failed,    // DOS reported a read error; error() holds its code
};

class ItemReader {
 public:
  ItemReader(pc::Machine& machine, int16_t handle) : machine_(machine), handle_(handle) {}

  // The next item into `item`.
  ItemStatus read_item(std::string& item);

  // True when no byte is left before the end of the file (its last byte, or a
  // byte 26, which marks the end of a DOS text file), or a read has failed.
  bool at_end() { return peek() < 0; }

  uint16_t error() const { return error_; }

 private:
  void read_quoted(std::string& item);
  void read_plain(std::string& item);
  // After the line end's first byte (CR or LF): the other byte of its pair.
  void finish_line_end(int first);
  void skip_blanks();
  // The next byte, bytes 0 passed over, or -1 at the end or after a failure.
  int peek();
  void advance() { ++pos_; }
  bool fill();

  pc::Machine& machine_;
  int16_t handle_;
  std::array<uint8_t, 512> buffer_ {};
  size_t pos_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
  uint16_t error_ = 0;
};

}  // namespace wallscrl
