/*
 * Little-endian access to the real-mode memory image: a peek that touches the BIOS data area
 * refreshes its live fields first, while a poke only stores bytes.
 */
#include "pc/machine.h"

namespace pc {
namespace {
// Reads that reach into the BIOS data area (0400h to 04FFh) see its live fields.
bool in_bios_data(uint32_t address, uint32_t size) { return address < 0x500 && address + size > 0x400; }
}  // namespace

uint8_t Machine::peek8(uint16_t segment, uint16_t offset) {
  uint32_t a = linear(segment, offset);
  if (in_bios_data(a, 1)) refresh_bios_data();
  return memory_[a];
}

uint16_t Machine::peek16(uint16_t segment, uint16_t offset) {
  uint32_t a = linear(segment, offset);
  // A word at linear 3FFh refreshes too, because its high byte lies at 400h.
  if (in_bios_data(a, 2)) refresh_bios_data();
  return static_cast<uint16_t>(memory_[a] | (memory_[(a + 1) & 0xFFFFF] << 8));
}

uint32_t Machine::peek32(uint16_t segment, uint16_t offset) {
  uint32_t a = linear(segment, offset);
  if (in_bios_data(a, 4)) refresh_bios_data();
  uint32_t v = 0;
  // Each byte's address wraps by itself: a read at FFFFEh takes its upper two bytes from 0 and 1.
  for (uint32_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(memory_[(a + i) & 0xFFFFF]) << (8 * i);
  return v;
}

void Machine::poke8(uint16_t segment, uint16_t offset, uint8_t value) { memory_[linear(segment, offset)] = value; }

void Machine::poke16(uint16_t segment, uint16_t offset, uint16_t value) {
  uint32_t a = linear(segment, offset);
  memory_[a] = static_cast<uint8_t>(value);
  memory_[(a + 1) & 0xFFFFF] = static_cast<uint8_t>(value >> 8);
}

// Must not refresh the BIOS data: MachineBase::refresh_bios_data stores the tick count through
// this method, so the two would recurse without end.
void Machine::poke32(uint16_t segment, uint16_t offset, uint32_t value) {
  uint32_t a = linear(segment, offset);
  for (uint32_t i = 0; i < 4; ++i) memory_[(a + i) & 0xFFFFF] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace pc
