// How fast the kit shows a file to a caller, against a plain copy of the same
// file to the same line. A generated 1 MB ANSI file (colour changes, cursor
// moves, code page 437 blocks, line ends) goes to a pty caller, whose side a
// reader thread drains, once through the kit's display_file (the host
// machine, with standard output no terminal, and the serial-port kit on the
// pty as COM1) and once written to the pty in 4 KB chunks. The runs alternate;
// the medians are compared as throughputs (kit / plain; the target is 0.5 or
// more). A third copy in 12-byte writes, the display's piece size, is shown
// beside them: it tells the pty's own cost per write apart from the kit's.
//
//   bench_display_throughput [--runs=N] [--megabytes=N]   (defaults 5 and 1)
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ansi_stream.h"
#include "caller_pty.h"
#include "kit/fexist.h"
#include "kit/kit.h"
#include "pc/host/host_machine.h"
#include "pc/program_end.h"
#include "portavex/tty_port.h"
#include "wall/door_tables.h"
#include "wall/host_line.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr size_t copy_chunk = 4096;
// The display's piece size: a plain copy in pieces this small shows what the
// pty itself costs per write, apart from the kit.
constexpr size_t piece_chunk = 12;
constexpr auto arrival_limit = std::chrono::seconds(60);
const std::string art_name = "BENCH.ANS";

std::string ansi_file(size_t bytes) {
  std::string s = bench::ansi_art(bytes, 2024, 20);
  s.resize(bytes);
  return s;
}

// The caller's side of the pty: everything that arrives is counted and dropped.
class DrainingCaller {
 public:
  DrainingCaller() {
    bench::CallerPty pty = bench::open_caller_pty();
    if (pty.error) fail(pty.error);
    master_ = pty.master;
    slave_ = pty.slave;
    slave_path_ = pty.slave_path;
    reader_ = std::thread([this] { drain(); });
  }
  ~DrainingCaller() {
    stop_ = true;
    reader_.join();
    ::close(slave_);
    ::close(master_);
  }

  const std::string& slave_path() const { return slave_path_; }
  size_t received() const { return received_.load(); }

  // Waits until `count` bytes have come in all; false when they did not in time.
  bool wait_for_total(size_t count) const {
    const auto deadline = clock_type::now() + arrival_limit;
    while (received_.load() < count) {
      if (clock_type::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "bench_display_throughput: %s\n", what);
    std::exit(1);
  }

 private:
  void drain() {
    std::vector<char> buffer(1 << 16);
    while (!stop_) {
      pollfd p {master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(master_, buffer.data(), buffer.size());
      if (n > 0) received_ += static_cast<size_t>(n);
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::atomic<size_t> received_ {0};
  std::atomic<bool> stop_ {false};
  std::thread reader_;
};

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The file written to the line in chunks of `chunk` bytes, as cat would; its
// seconds until all arrived.
double plain_copy(DrainingCaller& caller, const std::string& file, size_t chunk) {
  const int fd = ::open(caller.slave_path().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) DrainingCaller::fail("cannot open the line for the plain copy");
  const size_t expected = caller.received() + file.size();
  const auto start = clock_type::now();
  for (size_t at = 0; at < file.size();) {
    const ssize_t n = ::write(fd, file.data() + at, std::min(chunk, file.size() - at));
    if (n > 0) at += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR && errno != EAGAIN) DrainingCaller::fail("the plain copy could not write");
  }
  if (!caller.wait_for_total(expected)) DrainingCaller::fail("the plain copy did not all arrive");
  const double seconds = seconds_since(start);
  ::close(fd);
  return seconds;
}

// The file through the kit's display, header line and all; its seconds until all arrived.
double kit_display(hatchtpl::Kit& kit, portavex::TtyPort& line, DrainingCaller& caller, size_t file_bytes) {
  const size_t header = kit.state().kit_texts[10].size() + kit.state().line_end.size();
  const size_t expected = caller.received() + header + file_bytes;
  const auto start = clock_type::now();
  kit.display_file(art_name, 0);
  // The door's next key wait sends what the line still holds; here, at once.
  line.flush_output();
  if (!caller.wait_for_total(expected)) DrainingCaller::fail("the kit's display did not all arrive");
  return seconds_since(start);
}

// CPU seconds of the calling thread, user and system.
struct ThreadCpu {
  double user = 0, system = 0;
};

ThreadCpu thread_cpu() {
  rusage usage {};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

wallscrl::CallerInfo caller_on_port_one() {
  wallscrl::CallerInfo info;
  info.user_name = "Bench Caller";
  info.speed_text = "38400";
  info.port_text = "1";
  info.graphics_text = "1";
  info.minutes_text = "600";
  return info;
}

// The host machine draws on standard output and reads keys from standard
// input when they are a terminal; the bench wants neither.
void detach_from_terminal() {
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return;
  if (::isatty(STDIN_FILENO)) ::dup2(null_fd, STDIN_FILENO);
  if (::isatty(STDOUT_FILENO)) ::dup2(null_fd, STDOUT_FILENO);
  ::close(null_fd);
}

struct Options {
  int runs = 5;
  size_t megabytes = 1;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) o.runs = std::max(1, std::atoi(argv[i] + 7));
    if (std::strncmp(argv[i], "--megabytes=", 12) == 0)
      o.megabytes = static_cast<size_t>(std::max(1, std::atoi(argv[i] + 12)));
  }
  return o;
}

void report(const Options& o, size_t bytes, const std::vector<double>& kit, const std::vector<double>& plain,
            const std::vector<double>& pieces, const ThreadCpu& kit_cpu) {
  const double mb = static_cast<double>(bytes) / 1e6;
  const double kit_rate = mb / median(kit);
  const double plain_rate = mb / median(plain);
  std::fprintf(stderr, "file %.2f MB, %d runs each (medians)\n", mb, o.runs);
  std::fprintf(stderr, "display_file  %8.3f s  %8.2f MB/s  (cpu per run: user %.3f s, system %.3f s)\n",
               median(kit), kit_rate, kit_cpu.user / o.runs, kit_cpu.system / o.runs);
  std::fprintf(stderr, "plain copy    %8.3f s  %8.2f MB/s  (%zu-byte writes)\n", median(plain), plain_rate,
               copy_chunk);
  std::fprintf(stderr, "plain copy    %8.3f s  %8.2f MB/s  (%zu-byte writes, for comparison only)\n",
               median(pieces), mb / median(pieces), piece_chunk);
  std::fprintf(stderr, "ratio display/plain %.3f (target 0.5)\n", kit_rate / plain_rate);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  detach_from_terminal();
  char dir_template[] = "/tmp/bench_display_XXXXXX";
  if (!::mkdtemp(dir_template)) DrainingCaller::fail("no scratch directory");
  const std::filesystem::path dir = dir_template;
  const std::string file = ansi_file(options.megabytes * 1'000'000);
  std::ofstream(dir / art_name, std::ios::binary) << file;
  std::filesystem::current_path(dir);

  std::vector<double> kit_runs, plain_runs, piece_runs;
  ThreadCpu kit_cpu;
  {
    DrainingCaller caller;
    char name[] = "bench_display_throughput";
    char* machine_argv[] = {name, nullptr};
    pc::HostMachine machine(1, machine_argv);
    // The line exactly as the program wires it, on the caller's pty.
    ::setenv("COM1", caller.slave_path().c_str(), 1);
    wallscrl::HostLine host_line(machine);
    portavex::TtyPort& line = host_line.port();
    fexist::Fexist files(machine);
    hatchtpl::Kit kit(machine, line, files);
    wallscrl::DoorTables tables = wallscrl::build_kit_tables(kit, caller_on_port_one());
    kit.start_kit(tables.texts, tables.settings, tables.method, tables.handshake, tables.irq);
    for (int run = 0; run < options.runs; ++run) {
      plain_runs.push_back(plain_copy(caller, file, copy_chunk));
      piece_runs.push_back(plain_copy(caller, file, piece_chunk));
      const ThreadCpu before = thread_cpu();
      kit_runs.push_back(kit_display(kit, line, caller, file.size()));
      const ThreadCpu after = thread_cpu();
      kit_cpu.user += after.user - before.user;
      kit_cpu.system += after.system - before.system;
    }
    try {
      kit.exit_to_bbs();
    } catch (const pc::ProgramEnd&) {
    }
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  report(options, file.size(), kit_runs, plain_runs, piece_runs, kit_cpu);
  return 0;
}
