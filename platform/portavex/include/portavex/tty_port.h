// The serial-port kit over a Linux tty or pty. Port n opens the device named
// by COM<n> in the environment (else /dev/ttyS<n-1>); COM<n>=stdio makes the
// program's standard input and output the line, as a board hands a door its
// caller on a pty. A port with no device behind it behaves as a PC whose UART
// is missing: sends go nowhere, nothing arrives, the carrier reads present.
// The far side closing, end of file, EIO and SIGHUP are the carrier dropping;
// once lost it stays lost.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "portavex/line_settings.h"
#include "portavex/port_device.h"
#include "portavex/receive_buffer.h"
#include "portavex/serial_port.h"

namespace portavex {

struct TtyPortOptions {
  // Reads COM1 to COM4; unset, every port falls back to /dev/ttyS<n-1>.
  EnvironmentLookup environment;
  // Called in stdio mode before the line's settings are touched, so the
  // owner can first give back the terminal it holds as the local screen.
  std::function<void()> on_stdio_line;
  // Called once the line is open, with the descriptor a caller's byte
  // arrives on, so an idle wait can wake on it.
  std::function<void(int fd)> on_input_fd;
  // Called when the line's input reads as at its end (an ordinary file or
  // /dev/null behind it): the descriptor will read as ready for ever.
  std::function<void(int fd)> on_input_ended;
  // Called at the end of every open that is not in stdio mode (a device, a
  // port with no device, port 0): the program's own terminal is not the line.
  std::function<void(bool device)> on_other_line;
  // The program's standard input and output in stdio mode.
  int stdio_input_fd = 0;
  int stdio_output_fd = 1;
  // A send that finds the line taking no byte for this long gives up the
  // rest; later sends give up at once until the line takes bytes again.
  std::chrono::milliseconds send_stall_limit {30'000};
  // Gather sends into blocks and answer tight polling loops from the last
  // look for a moment (see flush_output). Off, every send is written before
  // it returns and every query makes its system call.
  bool gather = false;
};

class TtyPort final : public SerialPort {
 public:
  explicit TtyPort(TtyPortOptions options);
  ~TtyPort() override;
  TtyPort(const TtyPort&) = delete;
  TtyPort& operator=(const TtyPort&) = delete;

  void serial_open(int16_t port, uint16_t& irq, int16_t data_bits, int16_t parity, int32_t baud,
                   int16_t handshake, int16_t use_fossil) override;
  void serial_set_carrier_watch(int16_t mode) override;
  void serial_send_text(const std::string& text) override;
  int16_t serial_bytes_waiting() override;
  int16_t serial_read_byte() override;  // -1 when nothing waits
  int16_t serial_carrier_lost() override;
  void serial_set_dtr(int16_t flag) override;
  void serial_discard_input() override;
  void serial_close() override;
  bool serial_answers_unchanged(bool carrier) override;

  // False when no device stands behind the port (none named, or it could not be opened).
  bool has_device() const { return in_fd_ >= 0; }
  // The device opened: its path, "stdio", or empty.
  const std::string& device_name() const { return device_name_; }
  // Sends what the line has gathered but not yet written. The owner calls it
  // before the program waits; the port itself does before every other
  // operation once the oldest gathered byte is a little old, and when the
  // gathered bytes fill a block.
  void flush_output();

  // Bytes already taken from the line and held, not yet read by the program.
  bool holds_input() const { return !received_.empty(); }
  // The descriptor a byte from the caller arrives on, for an idle wait to wake on; -1 without a device.
  int fd_for_input() const { return in_fd_; }

 private:
  struct HeldFd {
    int fd = -1;
    int flags = 0;
    bool flags_changed = false;
    bool flags_remembered = false;
    bool terminal = false;
    bool remembered = false;
    termios found {};
  };

  void open_path(const std::string& path, const LineFormat& format);
  void open_stdio(const LineFormat& format);
  // Remembers what `fd` is like (file flags, terminal settings) before anything is changed.
  void note(int fd);
  // Then makes every noted descriptor raw, and non-blocking where asked.
  void make_raw(const LineFormat& format, int nonblocking_fd);
  void give_back(HeldFd& held);
  // Drops the LF or NUL that follows a CR directly (a telnet client's Enter).
  size_t fold_line_ends(uint8_t* bytes, size_t count);
  void check_carrier();
  bool line_has_hung_up() const;
  // Reads what has arrived, unless the last look was made less than a moment before `now`.
  bool pump_input(std::chrono::steady_clock::time_point now);
  bool wait_writable(std::chrono::steady_clock::time_point stall_start);

  TtyPortOptions options_;
  int in_fd_ = -1;
  int out_fd_ = -1;
  bool owns_fd_ = false;
  bool in_is_terminal_ = false;
  std::string device_name_;
  std::vector<HeldFd> held_;
  bool modem_lines_ = false;
  bool carrier_watch_ = false;
  bool carrier_lost_ = false;
  bool line_dead_ = false;  // writes fail: nothing more can leave
  // SIGHUP is for the controlling terminal: the line's hang-up only when the
  // line is that terminal (stdio mode, or a device that is the session's),
  // or when the program has no terminal of its own it could be meant for.
  bool sighup_is_hangup_ = false;
  bool after_cr_ = false;  // the last byte taken from the line was a CR
  bool input_ended_ = false;
  bool stalled_ = false;
  ReceiveBuffer received_;
  // Output gathered into blocks: a door sends in small pieces, and one
  // write per piece would cost more than the piece itself.
  std::string gathered_;
  std::string writing_;  // the block being written
  std::chrono::steady_clock::time_point gathered_since_ {};
  // The carrier and the input are looked at in system calls; a door that
  // asks in a tight loop is answered from the last look for a short while.
  std::chrono::steady_clock::time_point next_carrier_look_ {};
  std::chrono::steady_clock::time_point next_input_look_ {};
  // The moment the short looks and the gathering are timed by: the coarse
  // clock when the port gathers; without gathering every look is made.
  std::chrono::steady_clock::time_point look_time() const;
  void flush_if_due(std::chrono::steady_clock::time_point now);
  void write_out(const char* data, size_t size);
};

}  // namespace portavex
