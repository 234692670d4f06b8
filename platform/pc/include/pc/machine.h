// The PC as the door programs see it: registers and interrupts, the real-mode
// memory image with its live BIOS data area, I/O ports, and the DOS services
// that pass memory or code, as typed calls. Program code takes a Machine& and
// never learns what stands behind it: the Linux host or the scripted test machine.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pc {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0, ds = 0, es = 0;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }

  static constexpr uint16_t carry_flag = 0x0001;
  static constexpr uint16_t zero_flag = 0x0040;
  static constexpr uint16_t interrupt_flag = 0x0200;
  bool carry() const { return (flags & carry_flag) != 0; }
  bool zero() const { return (flags & zero_flag) != 0; }
  void set_carry(bool on) { flags = static_cast<uint16_t>(on ? (flags | carry_flag) : (flags & ~carry_flag)); }
  void set_zero(bool on) { flags = static_cast<uint16_t>(on ? (flags | zero_flag) : (flags & ~zero_flag)); }
};

// Segment:offset to the 20-bit linear address of the real-mode image.
constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & 0xFFFFFu;
}

constexpr uint32_t memory_size = 0x100000;
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bios_crtc_port_offset = 0x0063;   // word: 3D4h colour, 3B4h monochrome
constexpr uint16_t bios_tick_count_offset = 0x006C;  // double word: ticks since midnight
constexpr uint32_t ticks_per_day = 0x1800B0;         // the tick counter wraps here at midnight
constexpr uint16_t colour_text_segment = 0xB800;
constexpr uint16_t mono_text_segment = 0xB000;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int screen_bytes = screen_rows * screen_columns * 2;

// The 43-byte record find-first leaves in the disk transfer area.
using TransferArea = std::array<uint8_t, 43>;
namespace transfer_area_layout {
constexpr int attribute = 21;  // byte: attribute of the file found
constexpr int time = 22;       // word
constexpr int date = 24;       // word
constexpr int size = 26;       // double word
constexpr int name = 30;       // 13 bytes: "NAME.EXT" and a 0
}  // namespace transfer_area_layout

namespace file_attribute {
constexpr uint8_t read_only = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t volume_label = 0x08;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
}  // namespace file_attribute

// DOS error codes the file services hand back (0 = success).
namespace dos_error {
constexpr uint16_t none = 0;
constexpr uint16_t invalid_function = 1;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t path_not_found = 3;
constexpr uint16_t too_many_open_files = 4;
constexpr uint16_t access_denied = 5;
constexpr uint16_t invalid_handle = 6;
constexpr uint16_t no_more_files = 18;
constexpr uint16_t sharing_violation = 32;
constexpr uint16_t lock_violation = 33;
constexpr uint16_t disk_full = 39;  // insufficient disk space
constexpr uint16_t file_exists = 80;
constexpr uint16_t fail_on_int24 = 83;
}  // namespace dos_error

// The INT 24h handler. DOS calls it during a file service when the disk
// reports a fault: `ax` carries the drive (AL) and flags (AH), the low byte of
// `di` the critical-error code. It answers the action: 0 ignore, 1 retry,
// 2 abort, 3 fail. Comparable, so a caller can tell its own handler from another.
struct CriticalErrorHandler {
  using Function = uint8_t (*)(void* context, uint16_t ax, uint16_t di);
  Function function = nullptr;
  void* context = nullptr;
  bool operator==(const CriticalErrorHandler&) const = default;
};

enum class OpenMode : uint8_t { read = 0, write = 1, read_write = 2 };

// What happened when the command interpreter was asked for.
struct ShellResult {
  bool started = false;   // false: it could not be started at all
  int exit_code = 0;      // its own exit code when it ran
};

class Machine {
 public:
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  virtual ~Machine() = default;

  // --- Services that pass only registers: INT 10h, 14h, 15h, 16h, 21h (the
  // register-only functions), 28h, 2Fh, 38h. Unknown functions leave `out` as `in`.
  virtual void interrupt(uint8_t vector, const Registers& in, Registers& out) = 0;

  // --- Memory. The BIOS data area is live: the tick count is worked out from
  // the clock whenever it is read, so a 32-bit read is one consistent value.
  std::span<uint8_t> memory() { return memory_; }
  uint8_t* at(uint16_t segment, uint16_t offset) { return memory_.data() + linear(segment, offset); }
  uint8_t peek8(uint16_t segment, uint16_t offset);
  uint16_t peek16(uint16_t segment, uint16_t offset);
  uint32_t peek32(uint16_t segment, uint16_t offset);
  void poke8(uint16_t segment, uint16_t offset, uint8_t value);
  void poke16(uint16_t segment, uint16_t offset, uint16_t value);
  void poke32(uint16_t segment, uint16_t offset, uint32_t value);

  // --- I/O ports (3BAh, 3DAh; the VGA's own where one is fitted).
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;

  // --- DOS: find-first (4Eh) into the transfer area set with 1Ah.
  virtual void set_transfer_area(TransferArea* area) = 0;
  virtual TransferArea* transfer_area() const = 0;
  // Returns 0 and fills the transfer area, or a DOS error code.
  virtual uint16_t find_first(const std::string& dos_path, uint16_t attributes) = 0;

  // --- DOS: the critical-error vector (3524h / 2524h).
  virtual CriticalErrorHandler critical_error_handler() const = 0;
  virtual void set_critical_error_handler(CriticalErrorHandler handler) = 0;

  // --- DOS: file handles (3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h, 56h, 68h).
  // Each returns 0 or a DOS error code; a failure also sets the extended error.
  virtual uint16_t open_file(const std::string& dos_path, OpenMode mode, int16_t& handle) = 0;
  virtual uint16_t create_file(const std::string& dos_path, int16_t& handle) = 0;
  // DOS 5Bh: creates the file only when none of that name exists, else error
  // 80 (file exists), so two programs never both take the same new name.
  virtual uint16_t create_new_file(const std::string& dos_path, int16_t& handle) = 0;
  virtual uint16_t read_file(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) = 0;
  virtual uint16_t write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) = 0;
  virtual uint16_t close_file(int16_t handle) = 0;
  virtual uint16_t commit_file(int16_t handle) = 0;  // data on the disk before the call returns
  // DOS 42h: moves the file pointer by `offset` from the start (0), the
  // current position (1) or the end (2); `position` gets the new one.
  virtual uint16_t seek_file(int16_t handle, int32_t offset, uint8_t origin, uint32_t& position) = 0;
  virtual uint16_t delete_file(const std::string& dos_path) = 0;
  // Renames `from` to `to`; unlike DOS 56h, an existing `to` is replaced in one
  // step, so a reader sees the old file or the new one and never neither.
  virtual uint16_t rename_file(const std::string& from, const std::string& to) = 0;
  // Makes `bytes` the whole content of the file, created when there is none.
  // A reader meets the old content or the new, never a part, wherever the
  // disk allows it, and a failure leaves the old file whole. A file that
  // cannot be opened for writing is not replaced (5); no room gives 39.
  virtual uint16_t replace_file(const std::string& dos_path, const std::string& bytes) = 0;

  // --- The program's own context.
  virtual std::string command_tail() const = 0;            // what followed the program's name
  virtual std::string program_path() const = 0;            // DOS form, "\" separated
  virtual std::string environment(const std::string& name) const = 0;
  virtual ShellResult run_command_interpreter() = 0;

  // --- Ordinary console output, as a language runtime prints: text at the
  // BIOS cursor, CR and LF honoured, the screen scrolled at the bottom.
  virtual void console_clear() = 0;
  virtual void console_write(const std::string& text) = 0;

  // A point at which the local display may be brought up to date (the host
  // draws changed cells; the scripted machine does nothing).
  virtual void sync() {}

  // True when a tick count read made now (and, with `key_status`, a
  // keyboard status call, INT 16h 01h or 02h) would answer from what the
  // last one saw, with nothing looked at afresh: the count last read and the
  // key buffer as it stands. A program that has just polled and found
  // nothing may then take the same answers as given. False when the machine
  // cannot promise it; the scripted machine makes no such promise unless a
  // test says so.
  virtual bool answers_unchanged(bool key_status) {
    (void)key_status;
    return false;
  }

 protected:
  Machine() : memory_(memory_size, 0) {}
  // Called before any read that touches the BIOS data area, so the live
  // fields (the tick count) are current.
  virtual void refresh_bios_data() = 0;

 private:
  std::vector<uint8_t> memory_;
};

}  // namespace pc
