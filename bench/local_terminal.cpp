// Throughput of the local terminal emulator against libvterm at 80 x 25 on the
// same streams: generated ANSI art, generated plain text, and the real art of
// the shared corpus when it is there. Both are fed the same 512-byte texts;
// libvterm gets code page 437 turned into UTF-8 first. At the end the ratio
// of the two best throughputs is printed for each stream (the target is 10 or
// more).
// A last stream of hostile AVATAR repeat patterns shows what one such command
// costs at worst.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include "ansi_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/local_terminal.h"
#include "pc/host/cp437.h"
#include "pc/machine_base.h"

namespace {

constexpr size_t stream_bytes = 4 << 20;
constexpr size_t text_bytes = 512;

// The PC with nothing behind it but memory and the BIOS video services.
class BenchMachine final : public pc::MachineBase {
 public:
  BenchMachine() : MachineBase(".", false) {}
  uint8_t in(uint16_t) override { return 0; }
  void out(uint16_t, uint8_t) override {}
  std::string command_tail() const override { return {}; }
  std::string program_path() const override { return "C:\\BENCH.EXE"; }
  std::string environment(const std::string&) const override { return {}; }
  pc::ShellResult run_command_interpreter() override { return {}; }

 protected:
  uint32_t clock_ticks() override { return 0; }
};

std::string ansi_art_stream() { return bench::ansi_art(stream_bytes, 12345, 40); }

std::string plain_text_stream() {
  bench::Random random(12345);
  const char* words[] = {"the", "wall", "caller", "message", "door", "sysop", "board", "line", "of", "and",
                         "a", "to", "posted", "screen", "colour", "bulletin", "night", "modem", "reads", "is"};
  std::string s;
  while (s.size() < stream_bytes) {
    std::string line;
    while (line.size() < 60 + random.next(18)) line += std::string(words[random.next(20)]) + " ";
    line.resize(std::min<size_t>(line.size(), 78));
    s += line + "\r\n";
  }
  return s;
}

// The real art, as stored, repeated to the stream size; empty when absent.
std::string corpus_stream() {
  const auto root = std::filesystem::path(__FILE__).parent_path().parent_path();
  const auto art = root / ".." / "shared" / "corpus" / "art";
  std::error_code error;
  if (!std::filesystem::is_directory(art, error)) return {};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(art, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string all;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    all += bytes.str();
  }
  if (all.empty()) return {};
  std::string s;
  while (s.size() < stream_bytes) s += all;
  return s;
}

// Repeat-pattern commands that ask for far more than they may draw.
std::string hostile_stream(size_t& commands) {
  std::string bomb = "x";
  for (int level = 0; level < 4; ++level)
    bomb = std::string("\x16\x19") + static_cast<char>(bomb.size()) + bomb + '\xff';
  std::string leads;
  while (leads.size() + 2 <= 255) leads += "\x16\x19";
  std::string cells;
  for (int i = 0; i < 85; ++i) cells += "\x19r\xff";
  std::string s;
  commands = 0;
  for (const std::string* pattern : {&bomb, &leads, &cells}) {
    for (int i = 0; i < 50; ++i) {
      s += std::string("\x16\x19") + static_cast<char>(pattern->size()) + *pattern + '\xff';
      ++commands;
    }
  }
  return s;
}

// libvterm wants UTF-8, and control sequences of at most 16 parameters.
std::string for_libvterm(const std::string& cp437) {
  std::string s;
  s.reserve(cp437.size() * 2);
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto b = static_cast<uint8_t>(cp437[i]);
    if (b == 0x1B && i + 1 < cp437.size() && cp437[i + 1] == '[') {
      size_t end = i + 2;
      int separators = 0;
      while (end < cp437.size() && ((cp437[end] >= '0' && cp437[end] <= '9') || cp437[end] == ';')) {
        if (cp437[end] == ';') ++separators;
        ++end;
      }
      if (separators >= 16) {
        i = end;  // the sequence and its final dropped
        continue;
      }
    }
    if (b < 0x80) s += static_cast<char>(b);
    else s += pc::cp437_to_utf8(b);
  }
  return s;
}

const std::string& stream(int which) {
  static const std::string streams[] = {ansi_art_stream(), plain_text_stream(), corpus_stream()};
  return streams[which];
}
const char* stream_name(int which) {
  static const char* names[] = {"ansi_art", "plain_text", "corpus_art"};
  return names[which];
}

template <typename Feed>
void feed_in_texts(const std::string& s, Feed&& feed) {
  for (size_t at = 0; at < s.size(); at += text_bytes) feed(s.data() + at, std::min(text_bytes, s.size() - at));
}

void local_terminal(benchmark::State& state) {
  const std::string& s = stream(static_cast<int>(state.range(0)));
  if (s.empty()) {
    state.SkipWithError("the shared art corpus is absent");
    return;
  }
  BenchMachine machine;
  hatchtpl::LocalTerminal terminal(machine);
  terminal.reset_local_screen();
  std::vector<std::string> texts;
  feed_in_texts(s, [&](const char* p, size_t n) { texts.emplace_back(p, n); });
  for (auto _ : state) {
    for (const auto& text : texts) terminal.write_local(text);
    benchmark::DoNotOptimize(machine.text_screen()[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
  state.SetLabel(stream_name(static_cast<int>(state.range(0))));
}

void libvterm(benchmark::State& state) {
  const std::string& s = stream(static_cast<int>(state.range(0)));
  if (s.empty()) {
    state.SkipWithError("the shared art corpus is absent");
    return;
  }
  const std::string utf8 = for_libvterm(s);
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    feed_in_texts(utf8, [&](const char* p, size_t n) { vterm_input_write(vt, p, n); });
  }
  vterm_free(vt);
  // Counted in the code page 437 bytes both were given, so the figures compare.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
  state.SetLabel(stream_name(static_cast<int>(state.range(0))));
}

void hostile_repeat_patterns(benchmark::State& state) {
  size_t commands = 0;
  const std::string s = hostile_stream(commands);
  BenchMachine machine;
  hatchtpl::LocalTerminal terminal(machine, {pc::colour_text_segment, 23, 1});
  terminal.reset_local_screen();
  for (auto _ : state) terminal.write_local(s);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * commands));
  state.SetLabel("repeat-pattern commands");
}

// Repeated, and the median run of each compared: on a busy machine single
// runs of either emulator stray far in both directions.
constexpr int repetitions = 5;
BENCHMARK(local_terminal)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(libvterm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
BENCHMARK(hostile_repeat_patterns)->Unit(benchmark::kMillisecond);

// Keeps the throughputs of each benchmark's runs so the ratios of their
// medians can be printed at the end; shows the aggregates of repeated runs only.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const auto it = run.counters.find("bytes_per_second");
        if (it != run.counters.end()) {
          throughputs[run.run_name.function_name + "/" + run.run_name.args].push_back(it->second);
        }
      }
      if (run.repetitions <= 1 || run.run_type == Run::RT_Aggregate) shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
  double median(const std::string& name) const {
    const auto it = throughputs.find(name);
    if (it == throughputs.end() || it->second.empty()) return 0;
    std::vector<double> values = it->second;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, std::vector<double>> throughputs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int which = 0; which < 3; ++which) {
    const std::string number = std::to_string(which);
    const double ours = reporter.median(std::string("local_terminal/").append(number));
    const double theirs = reporter.median(std::string("libvterm/").append(number));
    if (ours <= 0 || theirs <= 0) continue;
    std::printf("%-10s local terminal %8.1f MB/s, libvterm %7.1f MB/s, ratio %5.1f (target 10)\n",
                stream_name(which), ours / 1e6, theirs / 1e6, ours / theirs);
  }
  benchmark::Shutdown();
  return 0;
}
