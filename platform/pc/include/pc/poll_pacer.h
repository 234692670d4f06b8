// Paces a program's busy-wait loops. The DOS programs wait by polling (the
// keyboard status, the tick count, the retrace port) as fast as the machine
// runs; on a shared host that would burn a core. A run of polls that find
// nothing new earns a short sleep per poll once it is long enough; any poll
// that finds something, or any other service, ends the run.
#pragma once

#include <cstdint>

namespace pc {

class PollPacer {
 public:
  // Polls that run at full speed before the sleeps begin, so a loop that
  // waits only a moment is not slowed.
  static constexpr uint32_t free_polls = 200;
  // A run this long is a program that waits in earnest: it sleeps longer.
  static constexpr uint32_t long_run = 500;
  static constexpr int short_sleep_ms = 1;
  static constexpr int long_sleep_ms = 5;

  // A poll found nothing new: the milliseconds to sleep now (0 for none).
  int empty_poll() {
    if (run_ < long_run) ++run_;
    if (run_ <= free_polls) return 0;
    return run_ < long_run ? short_sleep_ms : long_sleep_ms;
  }
  // A poll found something, or the program did other work.
  void activity() { run_ = 0; }
  uint32_t run() const { return run_; }

 private:
  uint32_t run_ = 0;
};

}  // namespace pc
