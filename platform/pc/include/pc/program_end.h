// Ending the program from deep inside: a routine that ends the program throws
// ProgramEnd with its exit code; main catches it, unwinds (giving back the
// terminal and the line on the way) and returns the code. Program code never
// catches it. A run-time error carries its message, which main reports on
// standard error.
#pragma once

#include <string>
#include <utility>

namespace pc {

struct ProgramEnd {
  explicit ProgramEnd(int code = 0, std::string error = {}) : exit_code(code), message(std::move(error)) {}
  int exit_code;
  std::string message;
};

}  // namespace pc
