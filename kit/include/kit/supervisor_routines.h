// What the call supervisor's routines share between their files: the
// whole-screen clear, the time left on the call clock, the clipped writer of
// the status rows, and the sysop's DOS shell.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "pc/machine.h"

namespace hatchtpl {

// Scrolls the whole 80 x 25 screen blank in attribute 7 (INT 10h 06h, AL = 0)
// and puts the BIOS cursor at row 1, column 1. The emulator's own cursor,
// window and colour are left as they were.
void clear_whole_local_screen(pc::Machine& machine);

// seconds_allowed - (call clock now - call_start), wrapping as 32-bit values do.
int32_t time_left_seconds(Kit& kit);

// Writes `text` from row, col (1-based) in the status attribute. Only the part
// that falls inside columns 1 to 80 of an existing row is written, so a long
// text is cut at column 80 and never runs into the next row.
void write_status_text(Kit& kit, const std::string& text, int32_t row, int32_t col);

// True when the status refresh that follows every output may write a cell on
// rows 1 to `last_row`: it writes on the status row alone, and only while the
// status area is on.
bool status_refresh_reaches(Kit& kit, int32_t last_row);

// The sysop's trip to the command interpreter and back (Alt-J).
void run_dos_shell(Kit& kit);

}  // namespace hatchtpl
