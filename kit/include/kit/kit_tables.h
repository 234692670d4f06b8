// The two tables a door hands the kit at its start (37 texts, 20 settings),
// numbered from 1, and the small signed codes that travel with them: the line
// method, the handshake, the IRQ word and the multitasker answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hatchtpl {

// A table of `N` entries numbered 1 to N. Callers are meant to keep to that
// range; an index outside it never reaches storage: reading one gives the
// empty value (an empty text, 0) and writing one is ignored.
template <typename T, int16_t N>
class NumberedTable {
 public:
  static constexpr int16_t size = N;

  static constexpr bool holds(int16_t index) { return index >= 1 && index <= N; }

  const T& operator[](int16_t index) const { return holds(index) ? entries_[slot(index)] : empty_; }

  void set(int16_t index, const T& value) {
    if (holds(index)) entries_[slot(index)] = value;
  }

  bool operator==(const NumberedTable&) const = default;

 private:
  static constexpr size_t slot(int16_t index) { return static_cast<size_t>(index - 1); }

  std::array<T, N> entries_ {};
  static inline const T empty_ {};
};

// Messages, prompts, the status banner and the caller's values as texts.
using KitTexts = NumberedTable<std::string, 37>;
// Tick counts, seconds, page length, status colour and column, and switches.
using KitSettings = NumberedTable<int16_t, 20>;

// How the kit reaches the caller. A plain signed word: the door may pass any
// value, and every value other than the three below means no port.
using CommMethod = int16_t;
inline constexpr CommMethod comm_local = -1;
inline constexpr CommMethod comm_fossil = 0;  // a FOSSIL driver when one answers, else the UART
inline constexpr CommMethod comm_uart = 1;

// Flow control on the line, handed to the serial-port kit unchanged.
using HandshakeMode = int16_t;
inline constexpr HandshakeMode handshake_none = 0;
inline constexpr HandshakeMode handshake_xon_xoff = 1;
inline constexpr HandshakeMode handshake_rts_cts = 2;
inline constexpr HandshakeMode handshake_both = 3;

// The UART's interrupt line, 0 for the port's usual one; the serial-port kit
// may write the FOSSIL driver's answer back into it.
using IrqWord = uint16_t;

// What detect_multitasker found.
using MultitaskerKind = int16_t;
inline constexpr MultitaskerKind multitasker_dos = 0;
inline constexpr MultitaskerKind multitasker_windows = 1;
inline constexpr MultitaskerKind multitasker_desqview = 2;
inline constexpr MultitaskerKind multitasker_doubledos = 3;
inline constexpr MultitaskerKind multitasker_pcmos = 4;
inline constexpr MultitaskerKind multitasker_os2 = 5;

}  // namespace hatchtpl
