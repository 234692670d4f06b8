#include "pc/machine_base.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace bios {
constexpr uint16_t equipment = 0x10;
constexpr uint16_t video_mode = 0x49;
constexpr uint16_t columns = 0x4A;
constexpr uint16_t cursor_position = 0x50;  // page 0: column, then row
}  // namespace bios

MachineBase::MachineBase(std::string current_directory, bool monochrome)
    : monochrome_(monochrome), disk_(std::move(current_directory)) {
  poke16(bios_data_segment, bios::equipment, monochrome ? 0x0030 : 0x0020);
  poke8(bios_data_segment, bios::video_mode, monochrome ? 7 : 3);
  poke16(bios_data_segment, bios::columns, screen_columns);
  poke16(bios_data_segment, bios_crtc_port_offset, monochrome ? 0x3B4 : 0x3D4);
  uint8_t* screen = text_screen();
  for (int i = 0; i < screen_bytes; i += 2) {
    screen[i] = ' ';
    screen[i + 1] = 7;
  }
}

void MachineBase::refresh_bios_data() {
  poke32(bios_data_segment, bios_tick_count_offset, clock_ticks() % ticks_per_day);
}

void MachineBase::interrupt(uint8_t vector, const Registers& in, Registers& out) {
  out = in;
  switch (vector) {
    case 0x10: video_service(in, out); break;
    case 0x16: keyboard_service(in, out); break;
    case 0x21: dos_service(in, out); break;
    default: other_interrupt(vector, in, out); break;
  }
}

// ---------------------------------------------------------------- video

void MachineBase::set_cursor(int row, int column) {
  poke8(bios_data_segment, bios::cursor_position, static_cast<uint8_t>(column));
  poke8(bios_data_segment, bios::cursor_position + 1, static_cast<uint8_t>(row));
}

void MachineBase::scroll_rectangle(bool down, int lines, uint8_t attribute, int top, int left, int bottom,
                                   int right) {
  // The BIOS clips the rectangle to the screen; corners out of order scroll nothing.
  if (right >= screen_columns) right = screen_columns - 1;
  if (bottom >= screen_rows) bottom = screen_rows - 1;
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // 0 blanks the whole rectangle
  uint8_t* s = text_screen();
  const size_t width_bytes = static_cast<size_t>(right - left + 1) * 2;
  const size_t row_bytes = screen_columns * 2;
  auto row_at = [&](int r) { return s + static_cast<size_t>(r) * row_bytes + static_cast<size_t>(left) * 2; };
  const int kept = height - lines;
  // Rows that stay move in one block when the rectangle spans whole rows
  // (the common case: the emulator's window), else row by row.
  const int from = down ? top : top + lines;
  const int to = down ? top + lines : top;
  if (kept > 0) {
    if (width_bytes == row_bytes) {
      std::memmove(row_at(to), row_at(from), static_cast<size_t>(kept) * row_bytes);
    } else if (down) {
      for (int r = kept - 1; r >= 0; --r) std::memmove(row_at(to + r), row_at(from + r), width_bytes);
    } else {
      for (int r = 0; r < kept; ++r) std::memmove(row_at(to + r), row_at(from + r), width_bytes);
    }
  }
  const int blank_top = down ? top : bottom - lines + 1;
  uint8_t blank[screen_columns * 2];
  for (size_t i = 0; i < width_bytes; i += 2) {
    blank[i] = ' ';
    blank[i + 1] = attribute;
  }
  for (int r = blank_top; r < blank_top + lines; ++r) std::memcpy(row_at(r), blank, width_bytes);
}

void MachineBase::teletype(uint8_t ch) {
  int row = cursor_row(), col = cursor_column();
  switch (ch) {
    case 7: break;  // the bell: nothing to draw
    case 8:
      if (col > 0) --col;
      break;
    case 10: ++row; break;
    case 13: col = 0; break;
    default: {
      uint8_t* cell = text_screen() + (row * screen_columns + col) * 2;
      cell[0] = ch;  // teletype keeps the cell's attribute
      if (++col >= screen_columns) {
        col = 0;
        ++row;
      }
    }
  }
  if (row >= screen_rows) {
    uint8_t attribute = text_screen()[(screen_rows - 1) * screen_columns * 2 + 1];
    scroll_rectangle(false, 1, attribute, 0, 0, screen_rows - 1, screen_columns - 1);
    row = screen_rows - 1;
  }
  set_cursor(row, col);
}

void MachineBase::video_service(const Registers& in, Registers& out) {
  switch (in.ah()) {
    case 0x00: {  // set video mode: the text modes here, any other the fitted card's
      const auto mode = static_cast<uint8_t>(in.al() & 0x7F);
      if ((card_ && card_->set_mode(mode)) || mode == (monochrome_ ? 7 : 3))
        memory()[linear(bios_data_segment, bios::video_mode)] = mode;
      break;
    }
    case 0x0F:  // current video mode: AL mode, AH columns, BH page
      out.set_al(video_mode());
      out.set_ah(screen_columns);
      out.set_bh(0);
      break;
    case 0x01:  // set cursor shape
      cursor_start_ = in.ch();
      cursor_end_ = in.cl();
      break;
    case 0x02:  // set cursor position of page BH; page 0 is the one shown
      if (in.bh() < 8) {
        const auto at = static_cast<uint16_t>(bios::cursor_position + 2 * in.bh());
        poke8(bios_data_segment, at, in.dl());
        poke8(bios_data_segment, static_cast<uint16_t>(at + 1), in.dh());
      }
      break;
    case 0x03:  // read cursor position of page BH, and the shape
      if (in.bh() < 8) {
        const uint32_t at = linear(bios_data_segment, static_cast<uint16_t>(bios::cursor_position + 2 * in.bh()));
        out.set_dl(memory()[at]);
        out.set_dh(memory()[at + 1]);
      }
      out.set_ch(cursor_start_);
      out.set_cl(cursor_end_);
      break;
    case 0x06:  // scroll up
    case 0x07:  // scroll down
      scroll_rectangle(in.ah() == 0x07, in.al(), in.bh(), in.ch(), in.cl(), in.dh(), in.dl());
      break;
    case 0x0E:  // teletype output
      teletype(in.al());
      break;
    case 0x12:  // alternate select: BL=10h asks for the EGA information
      if (in.bl() == 0x10 && adapter.ega_info) {
        out.set_bh(adapter.ega_mode);
        out.set_bl(adapter.ega_memory);
        out.set_cl(adapter.ega_switches);
        out.set_ch(0);
      }
      break;
    case 0x1A:  // display combination code
      if (in.al() == 0x00 && adapter.display_combination) {
        out.set_al(0x1A);
        out.set_bl(adapter.display_code);
        out.set_bh(0);
      }
      break;
    default: other_interrupt(0x10, in, out); break;
  }
}

// ---------------------------------------------------------------- keyboard

void MachineBase::keyboard_service(const Registers& in, Registers& out) {
  switch (in.ah()) {
    case 0x00:  // read key, waiting for one
      while (keys_.empty()) poll_keyboard(true);
      out.ax = static_cast<uint16_t>((keys_.front().scan << 8) | keys_.front().character);
      keys_.pop_front();
      break;
    case 0x01:  // key status
    case 0x02:  // shift flags
      poll_keyboard(false);
      answer_key_status(in, out);
      break;
    default: other_interrupt(0x16, in, out); break;
  }
}

void MachineBase::answer_key_status(const Registers& in, Registers& out) const {
  if (in.ah() == 0x02) {  // shift flags: bit 3 is Alt
    out.set_al((!keys_.empty() && keys_.front().alt) ? 0x08 : 0x00);
  } else if (keys_.empty()) {  // key status: ZF clear and the key in AX when one waits
    out.set_zero(true);
  } else {
    out.set_zero(false);
    out.ax = static_cast<uint16_t>((keys_.front().scan << 8) | keys_.front().character);
  }
}

// ---------------------------------------------------------------- probes and releases

void MachineBase::other_interrupt(uint8_t vector, const Registers& in, Registers& out) {
  switch (vector) {
    case 0x14:  // FOSSIL driver
      if (!probes.fossil) break;
      if (in.ah() == 0x04) {
        out.ax = 0x1954;
        out.bx = 0x100F;
      } else if (in.ah() == 0x09) {
        ++service_counts["fossil-purge-out"];
      } else if (in.ah() == 0x0A) {
        ++service_counts["fossil-purge-in"];
      }
      break;
    case 0x15:
      if (in.ax == 0x1022) {  // DESQview version
        out.bx = probes.desqview_version_bx;
      } else if (in.ax == 0x1000) {  // DESQview: give up the time slice
        ++service_counts["int15-1000"];
        idle_release();
      }
      break;
    case 0x28:  // DOS idle
      ++service_counts["int28"];
      idle_release();
      break;
    case 0x2F:
      if (in.ax == 0x1600) {  // Windows enhanced-mode check
        out.set_al(probes.windows_al);
      } else if (in.ax == 0x1680) {  // release the current time slice
        ++service_counts["int2f-1680"];
        out.set_al(0);
        idle_release();
      }
      break;
    case 0x38:  // PC-MOS services
      ++service_counts["int38"];
      if (in.ax == 0x0703) idle_release();
      break;
    default: break;
  }
}

uint8_t MachineBase::status_port(uint16_t port) {
  // The status bits change from one read to the next, so a loop that waits
  // for a change (a retrace, the Hercules bit) always sees one.
  const bool phase = (++status_reads_ & 1) != 0;
  if (port == 0x3BA) return static_cast<uint8_t>(adapter.hercules && phase ? 0x80 : 0x00);
  if (port == 0x3DA) return static_cast<uint8_t>(phase ? 0x09 : 0x00);
  return 0xFF;
}

// ---------------------------------------------------------------- DOS

void MachineBase::dos_service(const Registers& in, Registers& out) {
  switch (in.ah()) {
    case 0x30:  // DOS version
      out.ax = dos_version();
      out.bx = 0;
      out.cx = 0;
      break;
    case 0x2B:  // set date; with the DESQview signature, DESQview's own calls
      if (in.cx == 0x4445 && in.dx == 0x5351) {
        if (in.al() == 0x01) out.bx = probes.desqview_dos_bx;
        if (in.al() == 0x02 && probes.desqview_dos_bx != 0) out.dx = probes.desqview_buffer;
        if (in.al() == 0x05) ++service_counts["int21-2b05"];
      }
      break;
    case 0xDC:  // network station number
      out.set_al(static_cast<uint8_t>(probes.network_al));
      break;
    case 0xE4:  // DoubleDOS status (E400h); other E4h functions are DoubleDOS services
      if (in.al() == 0x00) out.set_al(probes.doubledos_al);
      else ++service_counts["doubledos"];
      break;
    case 0x59:  // extended error: AX code, BH class, BL suggested action, CH locus
      out.ax = extended_error_;
      out.bx = extended_error_ ? 0x0D04 : 0;
      out.cx = extended_error_ ? 0x0200 : 0;
      break;
    default: other_interrupt(0x21, in, out); break;
  }
}

uint16_t MachineBase::fail(uint16_t error) {
  if (error) extended_error_ = error;
  return error;
}

uint16_t MachineBase::meet_disk_fault(const DiskFault& fault) {
  extended_error_ = fault.extended_error;
  const uint16_t ax = 0x0000;  // drive A:, a read in the DOS area
  const uint16_t di = fault.critical_code;
  uint8_t action = 3;
  // DOS retries while the handler asks for it; a fault that stays is met a few times at most.
  for (int attempt = 0; attempt < 3; ++attempt) {
    action = critical_handler_.function ? critical_handler_.function(critical_handler_.context, ax, di)
                                        : default_critical_answer(ax, di);
    if (action != 1) break;
  }
  return dos_error::fail_on_int24;
}

std::optional<DiskFault> MachineBase::fault_for(const std::string& dos_path, bool for_create) {
  uint16_t error = 0;
  auto host = disk_.resolve(dos_path, for_create, error);
  return disk_fault(host ? *host : dos_path);
}

uint16_t MachineBase::find_first(const std::string& dos_path, uint16_t attributes) {
  if (auto fault = fault_for(dos_path, false)) return meet_disk_fault(*fault);
  uint16_t error = 0;
  auto entry = disk_.find_first(dos_path, attributes, error);
  if (!entry) return fail(error);
  if (transfer_area_) {
    TransferArea& dta = *transfer_area_;
    dta.fill(0);
    dta[transfer_area_layout::attribute] = entry->attribute;
    dta[transfer_area_layout::time] = static_cast<uint8_t>(entry->time);
    dta[transfer_area_layout::time + 1] = static_cast<uint8_t>(entry->time >> 8);
    dta[transfer_area_layout::date] = static_cast<uint8_t>(entry->date);
    dta[transfer_area_layout::date + 1] = static_cast<uint8_t>(entry->date >> 8);
    for (int i = 0; i < 4; ++i)
      dta[transfer_area_layout::size + i] = static_cast<uint8_t>(entry->size >> (8 * i));
    for (size_t i = 0; i < 12 && i < entry->name.size(); ++i)
      dta[transfer_area_layout::name + i] = static_cast<uint8_t>(entry->name[i]);
  }
  return 0;
}

uint16_t MachineBase::open_file(const std::string& dos_path, OpenMode mode, int16_t& handle) {
  if (auto fault = fault_for(dos_path, false)) return meet_disk_fault(*fault);
  return fail(disk_.open(dos_path, mode, handle));
}

uint16_t MachineBase::create_file(const std::string& dos_path, int16_t& handle) {
  if (auto fault = fault_for(dos_path, true)) return meet_disk_fault(*fault);
  return fail(disk_.create(dos_path, handle));
}

uint16_t MachineBase::create_new_file(const std::string& dos_path, int16_t& handle) {
  if (auto fault = fault_for(dos_path, true)) return meet_disk_fault(*fault);
  return fail(disk_.create_new(dos_path, handle));
}

uint16_t MachineBase::read_file(int16_t handle, uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (auto path = disk_.handle_path(handle))
    if (auto fault = disk_fault(*path)) return meet_disk_fault(*fault);
  return fail(disk_.read(handle, buffer, count, done));
}

uint16_t MachineBase::seek_file(int16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
  position = 0;
  return fail(disk_.seek(handle, offset, origin, position));
}

uint16_t MachineBase::write_file(int16_t handle, const uint8_t* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (auto path = disk_.handle_path(handle))
    if (auto fault = disk_fault(*path)) return meet_disk_fault(*fault);
  return fail(disk_.write(handle, buffer, count, done));
}

uint16_t MachineBase::close_file(int16_t handle) { return fail(disk_.close(handle)); }
uint16_t MachineBase::commit_file(int16_t handle) { return fail(disk_.commit(handle)); }

uint16_t MachineBase::delete_file(const std::string& dos_path) {
  if (auto fault = fault_for(dos_path, false)) return meet_disk_fault(*fault);
  return fail(disk_.remove(dos_path));
}

uint16_t MachineBase::rename_file(const std::string& from, const std::string& to) {
  if (auto fault = fault_for(to, true)) return meet_disk_fault(*fault);
  return fail(disk_.rename(from, to));
}

// The new bytes go through write_file, as a program writes a file, so a disk
// fault or a disk that takes less than it is given is met here too.
uint16_t MachineBase::replace_file(const std::string& dos_path, const std::string& bytes) {
  if (auto fault = fault_for(dos_path, true)) return meet_disk_fault(*fault);
  int16_t handle = -1;
  if (const uint16_t error = disk_.begin_replace(dos_path, static_cast<uint32_t>(bytes.size()), handle); error != 0)
    return fail(error);
  uint16_t error = write_whole(handle, bytes);
  if (error == 0) error = disk_.finish_replace(handle);
  else disk_.abandon_replace(handle);
  return fail(error);
}

// A write that stops short (DOS's word for a full disk) or fails for any
// reason but a disk fault leaves no room for the rest.
uint16_t MachineBase::write_whole(int16_t handle, const std::string& bytes) {
  constexpr size_t largest_write = 0x8000;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t at = 0; at < bytes.size();) {
    const auto count = static_cast<uint16_t>(std::min(bytes.size() - at, largest_write));
    uint16_t done = 0;
    const uint16_t error = write_file(handle, data + at, count, done);
    if (error == dos_error::fail_on_int24) return error;
    if (error != 0 || done < count) return dos_error::disk_full;
    at += done;
  }
  return 0;
}

// ---------------------------------------------------------------- console

void MachineBase::console_clear() {
  scroll_rectangle(false, 0, 7, 0, 0, screen_rows - 1, screen_columns - 1);
  set_cursor(0, 0);
  console_echo_clear();
}

void MachineBase::console_write(const std::string& text) {
  for (char c : text) teletype(static_cast<uint8_t>(c));
  console_echo(text);
}

}  // namespace pc
