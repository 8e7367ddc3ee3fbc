#pragma once
// The board's PCI card: a configuration space whose base register gives the card's I/O
// block, and in that block (offsets from the base):
//   +0x40 transmit data; +0x44 transmit status (bit 0 busy), writing 1 sends the data byte;
//   +0x48 receive data; +0x4C receive status (bit 0 a byte waits), writing 0 acknowledges it;
//   +0x60 writing 0x20 sends a break; +0x6A (16 bits) control, bit 1 enables the link.
// Bytes move only while the link is enabled.
#include <array>
#include <cstdint>

#include "board/bus_device.h"

namespace board {

struct PciCardOptions {
  uint16_t vendor = 0x1410;
  uint16_t device = 0x0020;
  uint8_t base_register = 0x14;  // configuration offset of the base register that maps the block
  uint16_t io_base = 0xE480;     // a multiple of 0x80
  bool memory_bar = false;       // the base register maps memory space (I/O-space bit clear)
  bool stuck_busy = false;       // the transmitter never becomes ready
};

class PciCard : public BusDevice {
 public:
  static constexpr uint32_t kConfigSize = 256;
  static constexpr uint32_t kBlockSize = 0x80;

  PciCard(Board& board, const PciCardOptions& options = {});

  const uint8_t* config() const { return config_.data(); }
  bool Decodes(uint32_t port) const override;
  uint32_t In(uint32_t port, unsigned bits) override;
  void Out(uint32_t port, unsigned bits, uint32_t value) override;

  uint16_t control() const { return control_; }
  uint32_t breaks() const { return breaks_; }

 private:
  PciCardOptions options_;
  BoardPort board_;
  std::array<uint8_t, kConfigSize> config_{};
  uint8_t transmitData_ = 0;
  bool received_ = false;
  uint8_t receiveData_ = 0;
  uint16_t control_ = 0;
  uint32_t breaks_ = 0;
};

}  // namespace board
