/*
 * Input moves from a queue of pending pieces into a buffer of arrived bytes, paced by the number
 * of polls and not by time. Only serial_bytes_waiting advances that number; queuing and reading
 * just deliver what is already due. Sends and settings go to the public logs and never touch the
 * input.
 */
#include "support/recording_line.h"

#include <algorithm>
#include <cstdint>

namespace support {

void RecordingLine::queue_input(const std::string& bytes, int polls_before) {
  // The extra 1 lets the full number of polls come up empty: with 4 polls done and 2 to wait, the
  // piece is due at poll 7, so 5 and 6 miss it.
  pending_.push_back({bytes, polls_before > 0 ? polls_ + polls_before + 1 : polls_});
  deliver();
}

void RecordingLine::deliver() {
  // Stops at the first piece not yet due, so one queued behind it waits too, even with no polls of
  // its own.
  while (!pending_.empty() && pending_.front().due_poll <= polls_) {
    arrived_ += pending_.front().bytes;
    pending_.pop_front();
  }
}

int RecordingLine::count(const std::string& call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void RecordingLine::serial_open(int16_t port, uint16_t& irq, int16_t data_bits, int16_t parity, int32_t baud,
                                int16_t handshake, int16_t use_fossil) {
  calls.push_back("serial_open");
  opens.push_back({port, irq, data_bits, parity, baud, handshake, use_fossil});
  if (irq_answer) irq = *irq_answer;
}

void RecordingLine::serial_set_carrier_watch(int16_t mode) {
  calls.push_back("serial_set_carrier_watch");
  carrier_watch_modes.push_back(mode);
}

void RecordingLine::serial_send_text(const std::string& text) {
  calls.push_back("serial_send_text");
  sends.push_back(text);
  sent += text;
}

int16_t RecordingLine::serial_bytes_waiting() {
  calls.push_back("serial_bytes_waiting");
  ++polls_;
  deliver();
  return static_cast<int16_t>(std::min<size_t>(arrived_.size(), INT16_MAX));
}

int16_t RecordingLine::serial_read_byte() {
  calls.push_back("serial_read_byte");
  deliver();
  if (arrived_.empty()) return -1;
  // Unsigned first, so that FFh reads as 255 and not as the -1 of an empty buffer.
  auto byte = static_cast<uint8_t>(arrived_.front());
  arrived_.erase(0, 1);
  return static_cast<int16_t>(byte);
}

int16_t RecordingLine::serial_carrier_lost() {
  calls.push_back("serial_carrier_lost");
  return carrier_lost_ ? 1 : 0;
}

void RecordingLine::serial_set_dtr(int16_t flag) {
  calls.push_back("serial_set_dtr");
  dtr_changes.push_back({flag, clock ? clock() : 0});
}

void RecordingLine::serial_discard_input() {
  calls.push_back("serial_discard_input");
  // Pieces still pending survive this and arrive at their poll.
  arrived_.clear();
}

void RecordingLine::serial_close() { calls.push_back("serial_close"); }

bool RecordingLine::serial_answers_unchanged(bool carrier) {
  return promise_unchanged_answers && arrived_.empty() && pending_.empty() && !(carrier && carrier_lost_);
}

}  // namespace support
