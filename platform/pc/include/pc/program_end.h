// Ending the program from deep inside: a routine that ends the program throws
// ProgramEnd with its exit code; main catches it, unwinds (giving back the
// terminal and the line on the way) and returns the code. Program code never
// catches it.
#pragma once

namespace pc {

struct ProgramEnd {
  int exit_code = 0;
};

}  // namespace pc
