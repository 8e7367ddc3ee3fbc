/*
 * Simulates the port's registers and moves bytes between its FIFO and the board as the PC accesses
 * them. Both In and Out call Settle first, so bytes left from an earlier tick are delivered under
 * the old mode and direction before the new access takes effect. Reading the ECR drives the
 * transfer within a tick, and a DCR write can turn the direction or signal a break.
 */
#include "board/ecp_port.h"

#include "host/tick.h"

namespace board {

EcpPort::EcpPort(Board& board, const EcpPortOptions& options) : options_(options), board_(board) {}

// With base 0x378 this accepts 0x378 to 0x37A and 0x778 to 0x77A.
bool EcpPort::Decodes(uint32_t port) const {
  const uint32_t base = options_.base;
  return (port >= base && port - base < 3) || (port >= base + 0x400 && port - base - 0x400 < 3);
}

// The stored value has its two low bits clear, so the live FIFO state can simply be ORed in.
uint8_t EcpPort::ReadEcr() const {
  return static_cast<uint8_t>(ecr_ | (fifo_.empty() ? 1 : 0) | (fifo_.size() >= options_.fifo_depth ? 2 : 0));
}

// What the cable does while the PC looks at the ECR.
void EcpPort::MoveBytes() {
  // Called before the status is formed, so the ECR value returned already reflects the bytes
  // moved.
  if (Mode() != kModeEcp) return;
  if (!Reverse()) {
    board_.Pump();
    if (fifo_.empty()) return;
    if (options_.stuck_peripheral) return Idle();
    board_.Send(fifo_.front());
    fifo_.pop_front();
    return;
  }
  uint8_t byte;
  while (fifo_.size() < options_.fifo_depth && board_.Fetch(&byte)) fifo_.push_back(byte);
  if (fifo_.empty()) Idle();
}

void EcpPort::Settle() {
  const uint32_t now = host::Tick();
  // Within one tick the FIFO keeps its contents, which lets the PC see it fill up. Testing for
  // inequality also works when the tick counter wraps.
  if (now != lastAccess_ && Mode() == kModeEcp && !Reverse() && !options_.stuck_peripheral) {
    while (!fifo_.empty()) {
      board_.Send(fifo_.front());
      fifo_.pop_front();
    }
  }
  lastAccess_ = now;
}

uint32_t EcpPort::In(uint32_t port, unsigned) {
  Settle();
  const uint32_t offset = port - options_.base;
  if (options_.ecr_mirrors_dcr && offset >= 0x400) return offset == 0x402 ? dcr_ : 0xFF;
  switch (offset) {
    case 2: return dcr_;
    case 0x400: {
      // An empty FIFO reads as 0xFF and must not be popped.
      if (Mode() != kModeEcp || !Reverse() || fifo_.empty()) return 0xFF;
      const uint8_t byte = fifo_.front();
      fifo_.pop_front();
      return byte;
    }
    case 0x402:
      MoveBytes();
      return ReadEcr();
    default: return 0xFF;
  }
}

void EcpPort::WriteDcr(uint8_t value) {
  // The count is taken before the clear; rewriting the same direction loses nothing.
  if (((value ^ dcr_) & 0x20) != 0 && !fifo_.empty()) {
    lost_ += fifo_.size();
    fifo_.clear();
  }
  // Both edges are found against the old dcr_, so they must be computed before it is replaced.
  const bool strobeUp = (value & 1) != 0 && (dcr_ & 1) == 0;
  const bool strobeDown = (value & 1) == 0 && (dcr_ & 1) != 0;
  dcr_ = value;
  if (strobeUp) {
    strobeSince_ = host::Tick();
    if (Mode() == kModeByte) {
      ++breaks_;
      board_.Break();
    }
  }
  if (strobeDown) lastStrobeMs_ = host::Tick() - strobeSince_;
}

void EcpPort::Out(uint32_t port, unsigned, uint32_t value) {
  Settle();
  const uint32_t offset = port - options_.base;
  const uint8_t byte = static_cast<uint8_t>(value);
  if (options_.ecr_mirrors_dcr && offset >= 0x400) {
    if (offset == 0x402) WriteDcr(byte);
    return;
  }
  switch (offset) {
    case 2: WriteDcr(byte); break;
    case 0x400:
      // A data write in another mode or in the reverse direction is counted as lost too.
      if (Mode() == kModeEcp && !Reverse() && fifo_.size() < options_.fifo_depth) fifo_.push_back(byte);
      else ++lost_;
      break;
    case 0x402: ecr_ = byte & 0xFC; break;
    default: break;
  }
}

}  // namespace board
