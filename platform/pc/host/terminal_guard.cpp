#include "pc/host/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace pc {
namespace {

// A fixed table, so the signal handler touches no allocator.
struct Saved {
  std::atomic<int> fd {-1};
  termios settings {};
  char farewell[64] {};
  std::atomic<bool> valid {false};
};
constexpr int max_saved = 8;
Saved saved[max_saved];

struct SavedFlags {
  std::atomic<int> fd {-1};
  int flags = 0;
  std::atomic<bool> valid {false};
};
SavedFlags saved_flags[max_saved];

struct Temporary {
  char path[4096] {};
  std::atomic<bool> valid {false};
};
constexpr int max_temporaries = 4;
Temporary temporaries[max_temporaries];
std::atomic<bool> hangup {false};
std::atomic<bool> installed {false};

// The entry a table holds for `fd`, or null.
template <typename Entry, size_t N>
Entry* entry_for(Entry (&table)[N], int fd) {
  for (auto& e : table)
    if (e.valid.load() && e.fd.load() == fd) return &e;
  return nullptr;
}

// A free entry of a table, taken for `fd`; null when the table is full. The
// caller fills it in, then marks it valid.
template <typename Entry, size_t N>
Entry* claim_entry(Entry (&table)[N], int fd) {
  for (auto& e : table) {
    int expected = -1;
    if (e.fd.compare_exchange_strong(expected, fd)) return &e;
  }
  return nullptr;
}

void put_back(Saved& s) {
  if (!s.valid.exchange(false)) return;
  int fd = s.fd.load();
  if (s.farewell[0]) {
    ssize_t unused = ::write(fd, s.farewell, std::strlen(s.farewell));
    (void)unused;
  }
  // At once: waiting for output to drain could hang on a line held off by flow control.
  ::tcsetattr(fd, TCSANOW, &s.settings);
  s.fd.store(-1);
}

void put_back_flags(SavedFlags& s) {
  if (!s.valid.exchange(false)) return;
  ::fcntl(s.fd.load(), F_SETFL, s.flags);
  s.fd.store(-1);
}

// Flags first: a terminal's settings are put back with blocking writes.
void restore_all() {
  for (auto& s : saved_flags) put_back_flags(s);
  for (auto& s : saved) put_back(s);
}

void remove_temporaries() {
  for (auto& t : temporaries)
    if (t.valid.exchange(false)) ::unlink(t.path);
}

extern "C" void on_terminate(int sig) {
  remove_temporaries();
  restore_all();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

extern "C" void on_hangup(int) { hangup.store(true); }

// An exception that escapes main ends the process without unwinding: the
// terminal is put back first.
std::terminate_handler previous_terminate = nullptr;
void on_terminate_call() {
  restore_all();
  if (previous_terminate) previous_terminate();
  std::abort();
}

}  // namespace

void install_signal_handlers() {
  if (installed.exchange(true)) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_terminate;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = on_hangup;
  ::sigaction(SIGHUP, &sa, nullptr);
  // A write to a line whose far side has gone must fail with EPIPE/EIO, not kill us.
  ::signal(SIGPIPE, SIG_IGN);
  std::atexit(restore_all);
  previous_terminate = std::set_terminate(on_terminate_call);
}

bool remember_terminal(int fd) {
  termios t {};
  if (::tcgetattr(fd, &t) != 0) return false;
  if (entry_for(saved, fd)) return true;  // the first settings found stay
  Saved* s = claim_entry(saved, fd);
  if (!s) return false;
  s->settings = t;
  s->farewell[0] = 0;
  s->valid.store(true);
  return true;
}

void restore_terminal(int fd) {
  if (Saved* s = entry_for(saved, fd)) put_back(*s);
}

void set_terminal_farewell(int fd, const char* text) {
  if (Saved* s = entry_for(saved, fd)) {
    std::strncpy(s->farewell, text, sizeof s->farewell - 1);
    s->farewell[sizeof s->farewell - 1] = 0;
  }
}

bool remember_file_flags(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if (entry_for(saved_flags, fd)) return true;  // the first flags found stay
  SavedFlags* s = claim_entry(saved_flags, fd);
  if (!s) return false;
  s->flags = flags;
  s->valid.store(true);
  return true;
}

void restore_file_flags(int fd) {
  if (SavedFlags* s = entry_for(saved_flags, fd)) put_back_flags(*s);
}

bool guard_temporary_file(const char* path) {
  if (std::strlen(path) >= sizeof temporaries[0].path) return false;
  for (auto& t : temporaries) {
    if (t.valid.load()) continue;
    std::strcpy(t.path, path);
    t.valid.store(true);
    return true;
  }
  return false;
}

void forget_temporary_file(const char* path) {
  for (auto& t : temporaries)
    if (t.valid.load() && std::strcmp(t.path, path) == 0) t.valid.store(false);
}

bool hangup_received() { return hangup.load(); }
void clear_hangup() { hangup.store(false); }

}  // namespace pc
