// The sysop's DOS shell (Alt-J): the caller is told, the local screen is
// handed to the command interpreter, and on the way back the status area is
// redrawn and the caller told again. The emulator's cursor and window stay
// where they were, so the kit's own writes go on where they left off.
#include "kit/kit.h"
#include "kit/supervisor_routines.h"

namespace hatchtpl {

namespace {

const std::string unable_to_start = "Unable to start the command interpreter.";

void place_screen_cursor(Kit& kit, int16_t row, int16_t col) {
  kit.local().place_hardware_cursor(static_cast<int16_t>(row - 1), static_cast<int16_t>(col - 1));
}

}  // namespace

// No hot key is read while in_dos_shell is 1, so the writes and redraws here
// cannot start another. A command interpreter that cannot be started is
// reported on the status row, after the redraw so that it stays to be seen,
// and the door goes on.
void run_dos_shell(Kit& kit) {
  KitState& state = kit.state();
  state.in_dos_shell = 1;
  kit.write_line(state.line_end + state.kit_texts[26]);
  clear_whole_local_screen(kit.machine());
  kit.local().write_local(state.line_end + state.kit_texts[27]);
  place_screen_cursor(kit, state.kit_settings[11], 1);
  const pc::ShellResult shell = kit.machine().run_command_interpreter();
  state.kit_settings.set(15, 1);
  kit.update_status(1);
  kit.update_status(0);
  if (!shell.started) kit.status_message(unable_to_start);
  place_screen_cursor(kit, 1, 1);
  kit.write_line(state.line_end + state.kit_texts[28] + state.line_end);
  state.in_dos_shell = 0;
}

}  // namespace hatchtpl
