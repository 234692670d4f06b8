// The serial-port kit as the door kit reaches it: open, close, send, bytes
// waiting, read a byte, carrier, DTR, carrier watch, discard input. The kit
// holds a SerialPort&, so tests can put a recording line in the real one's place.
#pragma once

#include <cstdint>
#include <string>

namespace portavex {

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // port 0 opens nothing: sends go nowhere, nothing arrives, the carrier reads present.
  // baud 0 keeps the speed and format the board left on the line.
  virtual void serial_open(int16_t port, uint16_t& irq, int16_t data_bits, int16_t parity, int32_t baud,
                           int16_t handshake, int16_t use_fossil) = 0;
  virtual void serial_set_carrier_watch(int16_t mode) = 0;
  virtual void serial_send_text(const std::string& text) = 0;
  virtual int16_t serial_bytes_waiting() = 0;
  virtual int16_t serial_read_byte() = 0;
  virtual int16_t serial_carrier_lost() = 0;
  virtual void serial_set_dtr(int16_t flag) = 0;
  virtual void serial_discard_input() = 0;
  virtual void serial_close() = 0;

  // True when serial_bytes_waiting (and, with `carrier`, serial_carrier_lost)
  // asked now would say that nothing waits and the carrier is there without
  // looking at the line afresh, and no other duty of theirs is due: a
  // program that has just polled and found nothing may take the same answers
  // as given. False when the port cannot promise it.
  virtual bool serial_answers_unchanged(bool carrier) {
    (void)carrier;
    return false;
  }
};

}  // namespace portavex
