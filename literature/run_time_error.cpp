/*
 * Ends the program by throwing pc::ProgramEnd, so destructors run on the way up to main.
 */
#include "literature/run_time_error.h"

#include "pc/program_end.h"

namespace literature {

void stop_with_error(pc::Machine& machine, vga::Adapter& screen, const std::string& message) {
  if (screen.active()) {
    // No extra line when the cursor is already at column 1.
    if (screen.cursor_column() != 1) screen.line_end();
    screen.print(message, 7);
    screen.line_end();
    screen.present();
  } else {
    machine.console_write(message + "\r\n");
  }
  throw pc::ProgramEnd {run_time_error_exit_code, message};
}

}  // namespace literature
