#pragma once
// A PC parallel port with an ECP FIFO, the board on its cable. Registers:
//   base + 2      DCR: bit 0 strobe, bit 2 nInit, bit 5 direction (1 = reverse, the board sends)
//   base + 0x400  FIFO (ECP mode: written in the forward direction, read in the reverse one)
//   base + 0x402  ECR: bits 5-7 the mode (0 standard, 1 byte, 3 ECP), bit 0 FIFO empty,
//                 bit 1 FIFO full (both read-only)
// In ECP mode each ECR read moves bytes: forward, the board takes one byte from the FIFO;
// reverse, the board's output fills the FIFO. Once the tick has moved on, the board has taken
// every forward byte, as the port sends on its own. A strobe pulse in byte mode is a break.
// Turning the direction with bytes in the FIFO loses them, as it does on the real port.
#include <cstdint>
#include <deque>

#include "board/bus_device.h"

namespace board {

struct EcpPortOptions {
  uint16_t base = 0x378;
  size_t fifo_depth = 16;
  bool ecr_mirrors_dcr = false;    // an older port: the ECR's address reaches the DCR
  bool stuck_peripheral = false;   // the board takes no bytes from the forward FIFO
};

class EcpPort : public BusDevice {
 public:
  static constexpr uint8_t kModeStandard = 0, kModeByte = 1, kModeEcp = 3;

  EcpPort(Board& board, const EcpPortOptions& options = {});

  bool Decodes(uint32_t port) const override;
  uint32_t In(uint32_t port, unsigned bits) override;
  void Out(uint32_t port, unsigned bits, uint32_t value) override;

  uint8_t dcr() const { return dcr_; }
  uint8_t ecr() const { return ReadEcr(); }
  size_t fifo_count() const { return fifo_.size(); }
  uint64_t lost() const { return lost_; }         // bytes dropped by a turn or a full FIFO
  uint32_t breaks() const { return breaks_; }
  uint32_t last_strobe_ms() const { return lastStrobeMs_; }  // how long the last break held

 private:
  uint8_t Mode() const { return ecr_ >> 5; }
  bool Reverse() const { return (dcr_ & 0x20) != 0; }
  uint8_t ReadEcr() const;
  void MoveBytes();
  void Settle();
  void WriteDcr(uint8_t value);

  EcpPortOptions options_;
  BoardPort board_;
  uint8_t dcr_ = 0x0C;
  uint8_t ecr_ = 0x14;  // standard mode, interrupts off
  std::deque<uint8_t> fifo_;
  uint64_t lost_ = 0;
  uint32_t breaks_ = 0;
  uint32_t lastAccess_ = 0;  // tick of the last register access
  uint32_t strobeSince_ = 0;
  uint32_t lastStrobeMs_ = 0;
};

}  // namespace board
