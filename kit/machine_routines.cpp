#include "kit/machine_routines.h"

#include <optional>

namespace hatchtpl {

namespace {

constexpr uint8_t mono_controller_low_byte = 0xB4;  // the CRTC at 3B4h
constexpr uint16_t mono_status_port = 0x3BA;
constexpr uint16_t colour_status_port = 0x3DA;
constexpr uint8_t horizontal_retrace_bit = 0x01;
constexpr uint32_t screen_buffer_bytes = pc::screen_bytes;
constexpr uint16_t bytes_per_row = pc::screen_columns * 2;

pc::Registers call(pc::Machine& machine, uint8_t vector, const pc::Registers& in) {
  pc::Registers out;
  machine.interrupt(vector, in, out);
  return out;
}

pc::Registers with_ax(uint16_t ax) {
  pc::Registers r;
  r.ax = ax;
  return r;
}

uint8_t tick_low_byte(pc::Machine& machine) {
  return machine.peek8(pc::bios_data_segment, pc::bios_tick_count_offset);
}

bool on_mono_controller(pc::Machine& machine) {
  return machine.peek8(pc::bios_data_segment, pc::bios_crtc_port_offset) == mono_controller_low_byte;
}

// ------------------------------------------------------------ multitasker tests

bool windows_enhanced_answers(pc::Machine& machine) { return call(machine, 0x2F, with_ax(0x1600)).al() != 0; }

bool desqview_answers(pc::Machine& machine) {
  pc::Registers in = with_ax(0x1022);
  in.bx = 0;
  return call(machine, 0x15, in).bx != 0;
}

bool doubledos_answers(pc::Machine& machine) { return call(machine, 0x21, with_ax(0xE400)).al() != 0; }

// PC-MOS answers the DOS version call with its own version when BX, CX and DX
// all hold 3000h; plain DOS ignores those registers. So PC-MOS is there when
// that call answers differently from the same call with them clear. Both are
// register-only calls that any DOS serves harmlessly.
bool pcmos_answers(pc::Machine& machine) {
  const pc::Registers plain = with_ax(0x3000);
  pc::Registers marked = with_ax(0x3000);
  marked.bx = marked.cx = marked.dx = 0x3000;
  return call(machine, 0x21, plain).ax != call(machine, 0x21, marked).ax;
}

// The DOS box of OS/2 reports major version 10 (OS/2 1.x) or 20 (OS/2 2.x and later).
bool os2_answers(pc::Machine& machine) {
  const uint8_t major = call(machine, 0x21, with_ax(0x3001)).al();
  return major == 10 || major == 20;
}

// ------------------------------------------------------------ adapter tests

// A Hercules card toggles bit 7 of its status port; a plain monochrome card does not.
bool hercules_status_toggles(pc::Machine& machine) {
  const uint8_t sample = machine.in(mono_status_port) & 0x80;
  for (int read = 0; read < 32768; ++read)
    if ((machine.in(mono_status_port) & 0x80) != sample) return true;
  return false;
}

std::optional<uint8_t> display_combination(pc::Machine& machine) {
  const pc::Registers out = call(machine, 0x10, with_ax(0x1A00));
  if (out.al() != 0x1A) return std::nullopt;
  return out.bl();
}

struct EgaInformation {
  uint8_t switches;
  uint8_t mode;  // 0 colour
};

std::optional<EgaInformation> ega_information(pc::Machine& machine) {
  pc::Registers in = with_ax(0x1200);
  in.bx = 0x0010;
  const pc::Registers out = call(machine, 0x10, in);
  if (out.bl() == 0x10) return std::nullopt;  // no EGA BIOS left its answer
  return EgaInformation {out.cl(), out.bh()};
}

std::optional<int16_t> vga_answer(pc::Machine& machine, bool mono) {
  const std::optional<uint8_t> display = display_combination(machine);
  if (display == 0x07) return static_cast<int16_t>(mono ? 6 : 11);
  if (display == 0x08) return static_cast<int16_t>(mono ? 6 : 7);
  return std::nullopt;
}

std::optional<int16_t> ega_answer(pc::Machine& machine) {
  const std::optional<EgaInformation> ega = ega_information(machine);
  if (!ega) return std::nullopt;
  const bool colour_mode = ega->mode == 0;
  if ((ega->switches & 6) != 6) return static_cast<int16_t>(colour_mode ? 5 : 4);
  if (colour_mode) return static_cast<int16_t>(10);
  return std::nullopt;
}

// The colour controller with neither a VGA nor an EGA answer: a CGA, or an MCGA.
int16_t cga_or_mcga_answer(pc::Machine& machine) {
  const pc::Registers out = call(machine, 0x10, with_ax(0x1A00));
  if (out.al() == 0) return 3;
  return static_cast<int16_t>(out.bl() == 0x0B ? 8 : 9);
}

int16_t probe_adapter(pc::Machine& machine) {
  const bool mono = on_mono_controller(machine);
  if (mono && hercules_status_toggles(machine)) return 2;
  if (auto code = vga_answer(machine, mono)) return *code;
  if (auto code = ega_answer(machine)) return *code;
  if (mono) return 1;
  return cga_or_mcga_answer(machine);
}

// ------------------------------------------------------------ direct write

void write_cell(pc::Machine& machine, uint16_t segment, uint16_t offset, char character, uint8_t attribute) {
  machine.poke8(segment, offset, static_cast<uint8_t>(character));
  machine.poke8(segment, static_cast<uint16_t>(offset + 1), attribute);
}

// A CGA shows snow when video memory is written outside a retrace: wait for
// the end of the current one, then for the start of the next. On a real PC the
// interrupts would be shut out while the cell is written; no interrupt can
// break in between these calls, so there is nothing to shut out.
void wait_for_horizontal_retrace(pc::Machine& machine, uint16_t port) {
  while ((machine.in(port) & horizontal_retrace_bit) != 0) {
  }
  while ((machine.in(port) & horizontal_retrace_bit) == 0) {
  }
}

}  // namespace

// ------------------------------------------------------------ ticks

void wait_ticks(pc::Machine& machine, const int16_t& n) {
  const int32_t count = n < 0 ? -static_cast<int32_t>(n) : n;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t start = tick_low_byte(machine);
    while (tick_low_byte(machine) == start) {
    }
  }
}

int32_t tick_count(pc::Machine& machine) {
  return static_cast<int32_t>(machine.peek32(pc::bios_data_segment, pc::bios_tick_count_offset));
}

// ------------------------------------------------------------ multitasker

MultitaskerKind detect_multitasker(pc::Machine& machine, KitState& state) {
  struct Answer {
    MultitaskerKind kind;
    ReleaseRoutine release;
  };
  const Answer answer = windows_enhanced_answers(machine) ? Answer {multitasker_windows, ReleaseRoutine::windows}
                        : desqview_answers(machine)  ? Answer {multitasker_desqview, ReleaseRoutine::desqview}
                        : doubledos_answers(machine) ? Answer {multitasker_doubledos, ReleaseRoutine::doubledos}
                        : pcmos_answers(machine)     ? Answer {multitasker_pcmos, ReleaseRoutine::pcmos}
                        : os2_answers(machine)       ? Answer {multitasker_os2, ReleaseRoutine::dos_idle}
                                                     : Answer {multitasker_dos, ReleaseRoutine::dos_idle};
  state.release_routine = answer.release;
  return answer.kind;
}

void release_time_slice(pc::Machine& machine, const KitState& state) {
  switch (state.release_routine) {
    case ReleaseRoutine::none: break;
    case ReleaseRoutine::windows: release_windows(machine); break;
    case ReleaseRoutine::desqview: release_desqview(machine); break;
    case ReleaseRoutine::doubledos: release_doubledos(machine); break;
    case ReleaseRoutine::pcmos: release_pcmos(machine); break;
    case ReleaseRoutine::dos_idle: release_dos_idle(machine); break;
  }
}

void release_windows(pc::Machine& machine) { call(machine, 0x2F, with_ax(0x1680)); }

void release_desqview(pc::Machine& machine) { call(machine, 0x15, with_ax(0x1000)); }

// The kit's DoubleDOS release is INT 21h AX = E401h, in the function group of
// the DoubleDOS status call (E400h) that selected it.
void release_doubledos(pc::Machine& machine) { call(machine, 0x21, with_ax(0xE401)); }

void release_pcmos(pc::Machine& machine) {
  pc::Registers in = with_ax(0x0703);
  in.bx = 3;
  in.cx = 0;
  in.dx = 0;
  call(machine, 0x38, in);
}

void release_dos_idle(pc::Machine& machine) { call(machine, 0x28, pc::Registers {}); }

// ------------------------------------------------------------ keyboard

int16_t alt_released(pc::Machine& machine) {
  const uint8_t shift_flags = call(machine, 0x16, with_ax(0x0200)).al();
  return static_cast<int16_t>((shift_flags & 0x08) != 0 ? 0 : -1);
}

int16_t read_local_key(pc::Machine& machine) {
  if (call(machine, 0x16, with_ax(0x0100)).zero()) return 0;
  const pc::Registers key = call(machine, 0x16, with_ax(0x0000));
  if (key.al() != 0) return key.al();
  return static_cast<int16_t>(-key.ah());
}

void key_waiting(pc::Machine& machine, int16_t& result) {
  result = static_cast<int16_t>(call(machine, 0x16, with_ax(0x0100)).zero() ? 0 : -1);
}

// ------------------------------------------------------------ texts

int16_t char_code_at(const std::string& text, const int16_t& i) {
  // Compared as unsigned words, so a negative position is beyond any text.
  const uint16_t position = static_cast<uint16_t>(i);
  if (position == 0 || position > text.size()) return -1;
  return static_cast<uint8_t>(text[position - 1]);
}

int32_t text_to_long(const std::string& text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;

  uint32_t radix = 10;
  bool negative = false;
  size_t end = 0;
  if (text[at] == '&') {
    // The mark after "&" (H for hexadecimal) is skipped unread; every character after it is a digit.
    radix = 16;
    at += 2;
    end = text.size();
  } else {
    if (text[at] == '-') {
      negative = true;
      ++at;
    }
    end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  }
  if (at >= end) return 0;

  uint32_t total = 0;
  uint32_t place = 1;
  for (size_t k = end; k-- > at;) {
    const int32_t code = static_cast<uint8_t>(text[k]);
    const int32_t value = (code - 48 >= 0 && code - 48 <= 9) ? code - 48 : ((code - 48) & 31) - 7;
    total += static_cast<uint32_t>(value) * place;
    place *= radix;
  }
  if (negative) total = 0u - total;
  return static_cast<int32_t>(total);
}

// ------------------------------------------------------------ adapter and video

void set_video_segment(KitState& state, const uint16_t& segment) { state.write_segment = segment; }

int16_t detect_adapter(pc::Machine& machine, KitState& state) {
  if (state.adapter_code == 0) state.adapter_code = probe_adapter(machine);
  return state.adapter_code;
}

void prepare_direct_write(pc::Machine& machine, KitState& state) {
  if (state.write_segment != 0) return;
  state.write_segment = pc::mono_text_segment;
  state.retrace_port = 0;
  if (on_mono_controller(machine)) return;
  state.write_segment = pc::colour_text_segment;
  if (!ega_information(machine)) state.retrace_port = colour_status_port;
}

// Nothing is clipped at the end of a row: a longer text runs on into the next
// one. The 4000-byte screen buffer is the only limit: the first cell that
// would lie beyond its end, and everything after it, is dropped.
void direct_write(pc::Machine& machine, KitState& state, const std::string& text, const int16_t& row,
                  const int16_t& col, const int16_t& attribute) {
  prepare_direct_write(machine, state);
  const auto row_index = static_cast<uint8_t>(row - 1);
  uint16_t offset = static_cast<uint16_t>(row_index * bytes_per_row + (col - 1) * 2);
  const auto cell_attribute = static_cast<uint8_t>(attribute);
  // Without a retrace to wait for, the cells go straight into the buffer, as
  // a string move would put them there.
  if (state.retrace_port == 0 && pc::linear(state.write_segment, 0) + screen_buffer_bytes <= pc::memory_size) {
    uint8_t* buffer = machine.at(state.write_segment, 0);
    for (char character : text) {
      if (offset + 2u > screen_buffer_bytes) return;
      buffer[offset] = static_cast<uint8_t>(character);
      buffer[offset + 1] = cell_attribute;
      offset = static_cast<uint16_t>(offset + 2);
    }
    return;
  }
  for (char character : text) {
    if (offset + 2u > screen_buffer_bytes) return;
    if (state.retrace_port != 0) wait_for_horizontal_retrace(machine, state.retrace_port);
    write_cell(machine, state.write_segment, offset, character, cell_attribute);
    offset = static_cast<uint16_t>(offset + 2);
  }
}

}  // namespace hatchtpl
