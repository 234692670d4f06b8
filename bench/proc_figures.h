// What /proc tells of a child process, for the benchmarks that run a door:
// its CPU time and its wake-ups.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// utime + stime in clock ticks; -1 when the process has no stat.
inline long cpu_ticks(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const size_t after_name = stat.rfind(')');  // the name may hold blanks and parentheses
  if (after_name == std::string::npos) return -1;
  std::istringstream fields(stat.substr(after_name + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields 3 onwards: utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::atol(field.c_str());
    if (number == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// Nanoseconds the process has run on a CPU (the first field of its
// schedstat): far finer than utime + stime, whose clock ticks are 10 ms.
// -1 when the process has no schedstat.
inline long long cpu_ns(pid_t pid) {
  std::istringstream fields(read_text("/proc/" + std::to_string(pid) + "/schedstat"));
  long long ns = -1;
  fields >> ns;
  return fields ? ns : -1;
}

// The times a process (or one thread, by its task's status file) was put to
// sleep or taken off the CPU: each is a wake-up.
inline long context_switches(const std::string& status_path) {
  std::istringstream status(read_text(status_path));
  long total = 0;
  for (std::string line; std::getline(status, line);)
    if (line.find("ctxt_switches:") != std::string::npos) total += std::atol(line.c_str() + line.find(':') + 1);
  return total;
}

}  // namespace bench
