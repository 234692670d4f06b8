// The kit's routines that talk to the BIOS, DOS and the hardware directly:
// the tick wait and tick count, the multitasker test and the time-slice
// release it selects, the local keyboard at BIOS level, the display adapter
// test, the direct writer into video memory, and two small text readers.
// None needs a started kit; those that keep something keep it in KitState.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit_state.h"
#include "kit/kit_tables.h"
#include "pc/machine.h"

namespace hatchtpl {

// Waits |n| changes of the tick count's low byte: between |n| - 1 and |n|
// ticks. Reads no keys and keeps the time slice.
void wait_ticks(pc::Machine& machine, const int16_t& n);

// The first environment that answers, in the order Windows, DESQview,
// DoubleDOS, PC-MOS, OS/2, plain DOS; selects the matching release routine.
MultitaskerKind detect_multitasker(pc::Machine& machine, KitState& state);

void release_time_slice(pc::Machine& machine, const KitState& state);
void release_windows(pc::Machine& machine);
void release_desqview(pc::Machine& machine);
void release_doubledos(pc::Machine& machine);
void release_pcmos(pc::Machine& machine);
void release_dos_idle(pc::Machine& machine);

// 0 while an Alt key is held, -1 otherwise.
int16_t alt_released(pc::Machine& machine);
// A waiting key's character code (1 to 255), or minus its scan code for a key
// without one; 0 when no key waits.
int16_t read_local_key(pc::Machine& machine);
// result := -1 when a key waits in the BIOS buffer (it stays there), else 0.
void key_waiting(pc::Machine& machine, int16_t& result);

// The code of character `i` (from 1) of `text`, or -1 when there is none.
int16_t char_code_at(const std::string& text, const int16_t& i);

void set_video_segment(KitState& state, const uint16_t& segment);

// Display adapter code 1 to 11, found once and then kept in adapter_code.
int16_t detect_adapter(pc::Machine& machine, KitState& state);

// Picks the segment (and, on a CGA, the retrace port) for direct_write when
// set_video_segment has not.
void prepare_direct_write(pc::Machine& machine, KitState& state);

// Writes `text` straight into video memory from row, col (1-based) in the
// given attribute; the hardware cursor and the local emulator are left alone.
void direct_write(pc::Machine& machine, KitState& state, const std::string& text, const int16_t& row,
                  const int16_t& col, const int16_t& attribute);

// The BIOS tick count since midnight, read as one double word.
int32_t tick_count(pc::Machine& machine);

// The number a text holds: decimal with an optional "-", or hexadecimal after
// "&" and one mark character; 32-bit, wrapping, 0 when there are no digits.
int32_t text_to_long(const std::string& text);

}  // namespace hatchtpl
