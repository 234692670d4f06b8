// A serial port for the kit's tests, where a pty cannot show a thing (DTR,
// DCD): it records every call and every byte sent, lets the test queue bytes
// to arrive (at once or only after some polls) and drop the carrier, and
// reads back the DTR changes. It models no device: the carrier is what the
// test sets, and a send records its bytes whatever port was opened.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "portavex/serial_port.h"

namespace support {

class RecordingLine : public portavex::SerialPort {
 public:
  struct OpenCall {
    int16_t port;
    uint16_t irq;  // as the caller passed it
    int16_t data_bits;
    int16_t parity;
    int32_t baud;
    int16_t handshake;
    int16_t use_fossil;
  };
  struct DtrChange {
    int16_t flag;
    uint32_t at;  // `clock` when it was set, else 0
  };

  // --- what the test sets
  // The bytes arrive after the next `polls_before` polls (calls of
  // serial_bytes_waiting) have found nothing of them; 0: at once. Queued
  // bytes arrive in the order queued.
  void queue_input(const std::string& bytes, int polls_before = 0);
  void set_carrier_lost(bool lost = true) { carrier_lost_ = lost; }
  // Written into the caller's irq word by an open, when set.
  std::optional<uint16_t> irq_answer;
  // Stamps the DTR changes (for example the scripted machine's now()).
  std::function<uint32_t()> clock;
  // While set, serial_answers_unchanged promises what the line models:
  // nothing arrived or still to arrive, and the carrier there when asked.
  bool promise_unchanged_answers = false;

  // --- what the test reads back
  std::vector<std::string> calls;  // each call's name, in order ("serial_open", ...)
  std::vector<OpenCall> opens;
  std::vector<std::string> sends;  // each send's text
  std::string sent;                // every byte sent, in order
  std::vector<int16_t> carrier_watch_modes;
  std::vector<DtrChange> dtr_changes;
  int count(const std::string& call) const;
  int polls() const { return polls_; }
  std::string waiting() const { return arrived_; }  // arrived and not yet read

  // --- SerialPort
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

 private:
  struct Pending {
    std::string bytes;
    int due_poll;
  };
  void deliver();

  std::deque<Pending> pending_;
  std::string arrived_;
  int polls_ = 0;
  bool carrier_lost_ = false;
};

}  // namespace support
