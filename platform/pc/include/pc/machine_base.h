// What the host and the scripted machine share: the memory image and its BIOS
// data area, the BIOS video services on the text screen, the BIOS keyboard
// buffer, and the DOS layer over a host directory. The two differ only in
// where time, keys, probe answers and disk faults come from, and in how the
// screen is shown.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "pc/dos_disk.h"
#include "pc/machine.h"

namespace pc {

// One entry of the BIOS keyboard buffer.
struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool alt = false;  // typed with Alt held: the shift-state call reports Alt while it waits first
  bool operator==(const BiosKey&) const = default;
};

// A disk fault the DOS layer meets on a file service: the critical-error
// code handed to the INT 24h handler and the extended error DOS then reports.
struct DiskFault {
  uint8_t critical_code = 2;      // drive not ready
  uint16_t extended_error = 21;   // 13h + the critical code
};

// How the display adapter answers the video BIOS and its status ports.
struct AdapterAnswers {
  bool display_combination = true;  // INT 10h 1A00h supported (AL = 1Ah)
  uint8_t display_code = 0x08;      // BL of 1A00h: 08h VGA colour, 07h VGA mono, 0Bh MCGA mono ...
  bool ega_info = true;             // INT 10h 12h BL=10h answers (BL changed)
  uint8_t ega_mode = 0;             // BH of 12h: 0 colour, 1 monochrome
  uint8_t ega_switches = 0x09;      // CL of 12h
  uint8_t ega_memory = 0x03;        // BL of 12h
  bool hercules = false;            // bit 7 of port 3BAh toggles
};

// The answers of the probes for the environment: multitaskers, DESQview, the
// FOSSIL driver, the network. The defaults are a plain PC with none of them.
struct ProbeAnswers {
  uint8_t windows_al = 0;             // INT 2Fh 1600h: AL, 0 = no enhanced-mode Windows
  uint16_t desqview_version_bx = 0;   // INT 15h 1022h: BX, 0 = no DESQview
  uint8_t doubledos_al = 0;           // INT 21h E400h: AL, 0 = no DoubleDOS
  uint16_t desqview_dos_bx = 0;       // INT 21h 2B01h with the DESQview signature: BX
  uint16_t desqview_buffer = 0xB800;  // INT 21h 2B02h: DX, the video buffer segment
  bool fossil = false;                // INT 14h 04h answers AX = 1954h
  uint16_t network_al = 0;            // INT 21h DC00h: AL, the station number
};

// A display adapter fitted beside the text screen (the VGA of the literature
// doors): it answers its own I/O ports and the video modes it adds.
class VideoCard {
 public:
  virtual ~VideoCard() = default;
  virtual bool owns_port(uint16_t port) const = 0;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
  // INT 10h AH=00h for `mode` (bit 7 cleared). False when the card cannot
  // show it; the mode in force then stays as it was.
  virtual bool set_mode(uint8_t mode) = 0;
};

class MachineBase : public Machine {
 public:
  void interrupt(uint8_t vector, const Registers& in, Registers& out) override;

  void set_transfer_area(TransferArea* area) override { transfer_area_ = area; }
  TransferArea* transfer_area() const override { return transfer_area_; }
  uint16_t find_first(const std::string& dos_path, uint16_t attributes) override;

  CriticalErrorHandler critical_error_handler() const override { return critical_handler_; }
  void set_critical_error_handler(CriticalErrorHandler handler) override { critical_handler_ = handler; }

  uint16_t open_file(const std::string& dos_path, OpenMode mode, int16_t& handle) override;
  uint16_t create_file(const std::string& dos_path, int16_t& handle) override;
  uint16_t create_new_file(const std::string& dos_path, int16_t& handle) override;
  uint16_t read_file(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) override;
  uint16_t write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) override;
  uint16_t close_file(int16_t handle) override;
  uint16_t commit_file(int16_t handle) override;
  uint16_t seek_file(int16_t handle, int32_t offset, uint8_t origin, uint32_t& position) override;
  uint16_t delete_file(const std::string& dos_path) override;
  uint16_t rename_file(const std::string& from, const std::string& to) override;
  uint16_t replace_file(const std::string& dos_path, const std::string& bytes) override;

  void console_clear() override;
  void console_write(const std::string& text) override;

  DosDisk& disk() { return disk_; }
  // The segment of the adapter's text screen (B800h colour, B000h monochrome).
  uint16_t text_segment() const { return monochrome_ ? mono_text_segment : colour_text_segment; }
  uint8_t* text_screen() { return at(text_segment(), 0); }
  // The BIOS cursor of page 0, 0-based. Read from memory as it stands: the
  // cursor is no live field, and reading it is no program's poll.
  int cursor_row() { return memory()[linear(bios_data_segment, 0x51)]; }
  int cursor_column() { return memory()[linear(bios_data_segment, 0x50)]; }
  uint16_t extended_error() const { return extended_error_; }

  AdapterAnswers adapter;
  ProbeAnswers probes;
  // How often each time-slice release and FOSSIL call was made, by name
  // ("int28", "int2f-1680", "int15-1000", "doubledos", "int38", "fossil-purge-in" ...).
  std::map<std::string, int> service_counts;

  // Fits a card: its ports and modes are served by it from now on. The
  // machine does not own it; it must outlive the machine's use of it.
  void fit_card(VideoCard* card) { card_ = card; }
  VideoCard* card() const { return card_; }
  // The video mode in force (the BIOS data byte 0040:0049h), as INT 10h AH=0Fh reports it.
  uint8_t video_mode() { return memory()[linear(bios_data_segment, 0x49)]; }

  // The BIOS keyboard buffer; the machine's key source fills it.
  void push_key(BiosKey key) { keys_.push_back(key); }
  size_t keys_waiting() const { return keys_.size(); }

 protected:
  MachineBase(std::string current_directory, bool monochrome);

  // Ticks since local midnight, 0 to 1800AFh.
  virtual uint32_t clock_ticks() = 0;
  void refresh_bios_data() override;

  // The DOS version, major in the low byte and minor in the high byte, as AH=30h answers.
  virtual uint16_t dos_version() const { return 0x1606; }  // 6.22
  // A fault to meet on a file service on `host_path`, if any.
  virtual std::optional<DiskFault> disk_fault(const std::string& host_path) {
    (void)host_path;
    return std::nullopt;
  }
  // DOS's own critical-error handler, in force when no program set one: it
  // would ask the user "Abort, Retry, Fail?"; here it answers "fail".
  virtual uint8_t default_critical_answer(uint16_t ax, uint16_t di) {
    (void)ax;
    (void)di;
    return 3;
  }
  // A hook for where console output also goes (plain lines on the host's
  // standard output when it is not a terminal).
  virtual void console_echo(const std::string& text) { (void)text; }
  virtual void console_echo_clear() {}

  // Keyboard: bring newly typed keys into the buffer; `waiting` is true when
  // the program is about to block on an empty buffer.
  virtual void poll_keyboard(bool waiting) { (void)waiting; }
  // A time-slice release was asked for: the host blocks until input or about
  // a tick passes; the scripted machine lets its clock move.
  virtual void idle_release() {}
  // The services not served above (probes, releases, FOSSIL).
  virtual void other_interrupt(uint8_t vector, const Registers& in, Registers& out);
  // Ports 3BAh and 3DAh: Hercules status bit 7, retrace bits 0 and 3, each
  // toggling from one read to the next.
  uint8_t status_port(uint16_t port);

  // INT 10h, on the text screen in memory.
  void video_service(const Registers& in, Registers& out);
  void set_cursor(int row, int column);
  void scroll_rectangle(bool down, int lines, uint8_t attribute, int top, int left, int bottom, int right);
  void teletype(uint8_t ch);
  // INT 16h, over the key buffer.
  void keyboard_service(const Registers& in, Registers& out);
  // The answer of a key status (01h) or shift flags (02h) call from the
  // buffer as it stands, `out` holding a copy of `in`.
  void answer_key_status(const Registers& in, Registers& out) const;
  // INT 21h, the register-only functions.
  void dos_service(const Registers& in, Registers& out);

  // Calls the critical-error handler in force for a fault; returns the DOS
  // error the interrupted service hands back.
  uint16_t meet_disk_fault(const DiskFault& fault);
  // The fault, if any, for a DOS path (resolved case-blind as far as it goes).
  std::optional<DiskFault> fault_for(const std::string& dos_path, bool for_create);

  // A port the fitted card answers (then `in`/`out` go to it).
  bool card_port(uint16_t port) const { return card_ && card_->owns_port(port); }

  bool monochrome_ = false;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  std::deque<BiosKey> keys_;

 private:
  uint16_t fail(uint16_t error);
  uint16_t write_whole(int16_t handle, const std::string& bytes);

  DosDisk disk_;
  VideoCard* card_ = nullptr;
  TransferArea* transfer_area_ = nullptr;
  CriticalErrorHandler critical_handler_ {};
  uint16_t extended_error_ = 0;
  uint32_t status_reads_ = 0;
};

}  // namespace pc
