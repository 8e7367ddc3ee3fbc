/*
 * Presents the board's byte link as a PCI card, with a configuration space filled in once by the
 * constructor and an I/O block served by In and Out. Sending takes two writes, the byte and then
 * the start bit; receiving takes a status read that fetches the byte, a data read, and an
 * acknowledgement that lets the next one in. control_ starts at 0, so the link must be enabled
 * first.
 */
#include "board/pci_card.h"

namespace board {
namespace {

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

PciCard::PciCard(Board& board, const PciCardOptions& options) : options_(options), board_(board) {
  Put16(&config_[0x00], options_.vendor);
  Put16(&config_[0x02], options_.device);
  Put16(&config_[0x04], options_.memory_bar ? 0x0002 : 0x0001);  // memory or I/O decoding on
  config_[0x08] = 0x01;                                            // revision
  config_[0x0B] = 0x07;                                            // class: communication
  config_[0x0E] = 0x00;                                            // header type 0
  // Bit 0 marks an I/O range, so the default base 0xE480 is stored as 0xE481.
  Put32(&config_[options_.base_register], options_.io_base | (options_.memory_bar ? 0u : 1u));
  config_[0x3D] = 0x01;  // interrupt pin A
}

bool PciCard::Decodes(uint32_t port) const {
  // The lower bound is tested first because the unsigned difference would wrap for a smaller port.
  return !options_.memory_bar && port >= options_.io_base && port - options_.io_base < kBlockSize;
}

uint32_t PciCard::In(uint32_t port, unsigned bits) {
  const bool linked = (control_ & 0x2) != 0;
  switch (port - options_.io_base) {
    case 0x44:
      if (options_.stuck_busy) {
        Idle();
        return 1;
      }
      return 0;
    case 0x48: return receiveData_;
    case 0x4C:
      // Fetches only while no byte is held, so repeated polling cannot overwrite one that is still
      // unacknowledged.
      if (!received_ && linked) received_ = board_.Fetch(&receiveData_);
      if (!received_) Idle();
      return received_ ? 1 : 0;
    case 0x6A: return bits == 8 ? control_ & 0xFFu : control_;
    case 0x6B: return control_ >> 8;
    default: return bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  }
}

void PciCard::Out(uint32_t port, unsigned bits, uint32_t value) {
  const bool linked = (control_ & 0x2) != 0;
  switch (port - options_.io_base) {
    case 0x40: transmitData_ = static_cast<uint8_t>(value); break;
    case 0x44:
      if ((value & 1) && linked && !options_.stuck_busy) board_.Send(transmitData_);
      break;
    case 0x4C:
      if ((value & 1) == 0) received_ = false;
      break;
    case 0x60:
      if (value & 0x20) {
        ++breaks_;
        if (linked) board_.Break();
      }
      break;
    case 0x6A:
      // A byte write keeps the upper half: 0x1234 written with 0x02 becomes 0x1202.
      control_ = bits == 8 ? static_cast<uint16_t>((control_ & 0xFF00) | (value & 0xFF)) : static_cast<uint16_t>(value);
      break;
    default: break;
  }
}

}  // namespace board
