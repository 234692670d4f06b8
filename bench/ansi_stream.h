// Streams for the benchmarks, the same on every run: ANSI art (colour
// changes, cursor moves, code page 437 blocks, line ends) of about `bytes`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// A small fixed generator.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed) {}
  uint32_t next(uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  }
};

inline std::string csi(const std::string& rest) { return "\x1b[" + rest; }

// Rows of 79 columns; one row in `move_every` starts with a cursor move.
inline std::string ansi_art(size_t bytes, uint32_t seed, uint32_t move_every) {
  Random random(seed);
  const char blocks[] = {'\xB0', '\xB1', '\xB2', '\xDB', '\xDC', '\xDD', '\xDE', '\xDF', '\xC4', '\xCD'};
  std::string s;
  while (s.size() < bytes) {
    if (random.next(move_every) == 0)
      s += csi(std::to_string(1 + random.next(23)) + ";" + std::to_string(1 + random.next(80)) + "H");
    int col = 0;
    while (col < 79) {
      switch (random.next(6)) {
        case 0:
          s += csi("0;" + std::to_string(30 + random.next(8)) + ";" + std::to_string(40 + random.next(8)) + "m");
          break;
        case 1: s += csi("1;" + std::to_string(30 + random.next(8)) + "m"); break;
        case 2: {
          const int n = 1 + static_cast<int>(random.next(6));
          s += csi(std::to_string(n) + "C");
          col += n;
          break;
        }
        default: break;
      }
      const int run = std::min(1 + static_cast<int>(random.next(12)), 79 - col);
      for (int i = 0; i < run; ++i) s += blocks[random.next(sizeof blocks)];
      col += run;
    }
    s += "\r\n";
  }
  return s;
}

}  // namespace bench
