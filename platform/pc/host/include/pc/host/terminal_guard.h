// What the program changed on the way in, put back on every way out. A
// descriptor whose terminal settings (or file status flags) were remembered
// gets them back when it is restored, at normal exit, and from the handler of
// SIGINT and SIGTERM, which then end the process as the signal would have; a
// temporary file registered here is removed on those ways out too. SIGHUP
// does not end the process: it is recorded, and the program sees it as the
// line or the terminal going away.
#pragma once

namespace pc {

// Installs the handlers once (signals, process exit, and an exception that
// escapes main); later calls do nothing.
void install_signal_handlers();

// Saves the settings of `fd` (a terminal) so that they are put back on every
// way out. Returns false when `fd` is not a terminal.
bool remember_terminal(int fd);

// Puts back what remember_terminal saved for `fd`, now, and forgets it.
void restore_terminal(int fd);

// Saves the file status flags of `fd` (O_NONBLOCK and the like, which belong
// to an open file description a board may share with the program) so that
// they are put back on every way out. Returns false when `fd` is not open.
bool remember_file_flags(int fd);

// Puts back what remember_file_flags saved for `fd`, now, and forgets it.
void restore_file_flags(int fd);

// Text written to `fd` when its settings are put back (for example the
// sequences that show the cursor and reset colours on the sysop's screen).
// At most 63 bytes; the text is copied.
void set_terminal_farewell(int fd, const char* text);

// A file being written that must not outlive a program ended by a signal:
// `path` (at most 4095 bytes; copied) is removed if SIGINT or SIGTERM ends the
// program before forget_temporary_file. Returns false when no slot is free.
bool guard_temporary_file(const char* path);
void forget_temporary_file(const char* path);

// True once SIGHUP has arrived.
bool hangup_received();

// For tests: forget a recorded SIGHUP.
void clear_hangup();

}  // namespace pc
