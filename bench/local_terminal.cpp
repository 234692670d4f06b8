// Throughput of the local terminal emulator against libvterm at 80 x 25 on the
// same streams: generated ANSI art, generated plain text, and the real art of
// the shared corpus (every file of it, skipped with a message when absent).
// Both are fed the same 512-byte texts; libvterm gets code page 437 turned
// into UTF-8 first. The machine is shared and noisy, so the two run in
// interleaved rounds, ours then libvterm's on each stream, and what is
// reported is the ratio of their times within each round, then the least,
// the median and the greatest ratio over the rounds (the target is 10 or
// more in every round).
// A last benchmark of hostile AVATAR repeat patterns shows what one such
// command costs at worst.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include "ansi_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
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

constexpr int stream_count = 3;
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

// Seconds one call of `work` takes.
template <typename Work>
double seconds_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A stream cut beforehand into texts as the kit hands them over, fed on from
// where the last call stopped, round and round.
class Texts {
 public:
  explicit Texts(const std::string& s) {
    feed_in_texts(s, [&](const char* p, size_t n) { texts_.emplace_back(p, n); });
  }
  size_t size() const { return texts_.size(); }
  template <typename Feed>
  void feed_next(size_t n, Feed&& feed) {
    for (size_t i = 0; i < n; ++i) {
      feed(texts_[next_]);
      next_ = (next_ + 1) % texts_.size();
    }
  }

 private:
  std::vector<std::string> texts_;
  size_t next_ = 0;
};

class Ours {
 public:
  explicit Ours(const std::string& s) : terminal_(machine_), texts_(s) { terminal_.reset_local_screen(); }
  size_t texts() const { return texts_.size(); }
  void run(size_t n) {
    texts_.feed_next(n, [&](const std::string& text) { terminal_.write_local(text); });
    benchmark::DoNotOptimize(machine_.text_screen()[0]);
  }

 private:
  BenchMachine machine_;
  hatchtpl::LocalTerminal terminal_;
  Texts texts_;
};

class Theirs {
 public:
  explicit Theirs(const std::string& s) : texts_(for_libvterm(s)), vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    vterm_screen_reset(vterm_obtain_screen(vt_), 1);
  }
  Theirs(const Theirs&) = delete;
  Theirs& operator=(const Theirs&) = delete;
  ~Theirs() { vterm_free(vt_); }
  size_t texts() const { return texts_.size(); }
  void run(size_t n) {
    texts_.feed_next(n, [&](const std::string& text) { vterm_input_write(vt_, text.data(), text.size()); });
  }

 private:
  Texts texts_;
  VTerm* vt_;
};

constexpr int rounds = 15;
constexpr size_t steps = 32;  // of a round, ours and libvterm's in turn

// Of `total` texts, how many step `step` of a round feeds.
size_t step_share(size_t total, size_t step) { return (step + 1) * total / steps - step * total / steps; }

// Rounds of ours and libvterm on each stream, each round a whole pass of
// libvterm's over the stream; the ratios of their times per byte in each
// round, then their least, median and greatest. The machine is busy, so a
// round goes in steps, a share of ours then a share of libvterm's, and both
// meet the same moments of load; and ours, the faster by far, runs the
// stream as many times over as make about as long as libvterm's pass.
void compare_in_rounds() {
  std::vector<int> present;
  for (int which = 0; which < stream_count; ++which) {
    if (stream(which).empty()) std::printf("%s: the shared art corpus is absent, skipped\n", stream_name(which));
    else present.push_back(which);
  }
  std::vector<std::unique_ptr<Ours>> ours;
  std::vector<std::unique_ptr<Theirs>> theirs;
  std::vector<int> passes;
  for (int which : present) {
    ours.push_back(std::make_unique<Ours>(stream(which)));
    theirs.push_back(std::make_unique<Theirs>(stream(which)));
    // A first pass each, so that no round pays for a cold start, and the
    // number of passes of ours that match one of libvterm's.
    Ours& our = *ours.back();
    Theirs& their = *theirs.back();
    const double ours_took = seconds_of([&] { our.run(our.texts()); });
    const double theirs_took = seconds_of([&] { their.run(their.texts()); });
    passes.push_back(std::max(1, static_cast<int>(theirs_took / ours_took + 0.5)));
  }
  std::vector<std::vector<double>> ratios(present.size());
  std::vector<double> our_seconds(present.size());
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %2d:", round);
    for (size_t i = 0; i < present.size(); ++i) {
      const size_t our_texts = ours[i]->texts() * static_cast<size_t>(passes[i]);
      double ours_took = 0, theirs_took = 0;
      for (size_t step = 0; step < steps; ++step) {
        ours_took += seconds_of([&] { ours[i]->run(step_share(our_texts, step)); });
        theirs_took += seconds_of([&] { theirs[i]->run(step_share(theirs[i]->texts(), step)); });
      }
      ratios[i].push_back(theirs_took * passes[i] / ours_took);
      our_seconds[i] += ours_took / passes[i];
      std::printf("  %s %5.1f", stream_name(present[i]), ratios[i].back());
    }
    std::printf("\n");
  }
  for (size_t i = 0; i < present.size(); ++i) {
    std::vector<double> r = ratios[i];
    std::sort(r.begin(), r.end());
    const double bytes = static_cast<double>(stream(present[i]).size()) * rounds;
    std::printf("%-10s ratio min %5.1f median %5.1f max %5.1f (target 10), local terminal %7.1f MB/s\n",
                stream_name(present[i]), r.front(), r[r.size() / 2], r.back(), bytes / our_seconds[i] / 1e6);
  }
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
BENCHMARK(hostile_repeat_patterns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  compare_in_rounds();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
