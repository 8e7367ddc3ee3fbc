#pragma once
// The board's ISA card: a data port at base + 0 and a status/control port at base + 2.
// Status: bit 0 a received byte is waiting, bit 1 the card can take a byte to send.
// Control: writing bit 6 (0x40) sends a break.
#include <cstdint>

#include "board/bus_device.h"

namespace board {

struct IsaCardOptions {
  uint16_t base = 0x300;
  // A byte is already waiting at power-on (status 3 until it is read).
  bool stale_byte = false;
};

class IsaCard : public BusDevice {
 public:
  IsaCard(Board& board, const IsaCardOptions& options = {});

  bool Decodes(uint32_t port) const override;
  uint32_t In(uint32_t port, unsigned bits) override;
  void Out(uint32_t port, unsigned bits, uint32_t value) override;

  uint8_t control() const { return control_; }
  uint32_t breaks() const { return breaks_; }

 private:
  IsaCardOptions options_;
  BoardPort board_;
  bool received_ = false;  // a byte waits in the data register
  uint8_t data_ = 0;
  uint8_t control_ = 0;
  uint32_t breaks_ = 0;
};

}  // namespace board
