// The literature door's whole run: the header, the page or pages of verse,
// the sign-off, each drawn while the palette is black and then faded in.
#pragma once

#include "literature/content.h"
#include "pc/machine.h"
#include "vga/adapter.h"

namespace literature {

// Needs the VGA fitted into the machine. Ends the program (pc::ProgramEnd):
// with exit code 0 after the sign-off, or with the run-time error "Illegal
// function call" when the display cannot be switched to mode 12h.
[[noreturn]] void run_literature_door(pc::Machine& machine, vga::Adapter& screen, const LiteratureContent& content);

}  // namespace literature
