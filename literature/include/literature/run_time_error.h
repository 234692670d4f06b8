// The run-time error stop: the literature program traps no error, so one
// ends it with the error's message shown, as the language runtime does.
#pragma once

#include <string>

#include "pc/machine.h"
#include "vga/adapter.h"

namespace literature {

// The exit code of a program stopped by a run-time error.
constexpr int run_time_error_exit_code = 1;

// Shows the message on the graphics screen when it is up (else on the text
// console) and ends the program with the message and a non-zero exit code;
// main reports it on standard error.
[[noreturn]] void stop_with_error(pc::Machine& machine, vga::Adapter& screen, const std::string& message);

}  // namespace literature
