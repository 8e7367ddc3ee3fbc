/*
 * Passes bytes between the PC's ports and the board, holding at most one received byte. Reading
 * the status port is what fetches that byte, so the PC must poll it before reading data.
 */
#include "board/isa_card.h"

namespace board {

IsaCard::IsaCard(Board& board, const IsaCardOptions& options) : options_(options), board_(board) {
  if (options_.stale_byte) {
    received_ = true;
    data_ = 0x5A;
  }
}

bool IsaCard::Decodes(uint32_t port) const { return port >= options_.base && port - options_.base < 4; }

uint32_t IsaCard::In(uint32_t port, unsigned) {
  switch (port - options_.base) {
    case 0:
      // Only the waiting mark is cleared; a repeated read returns the same byte.
      received_ = false;
      return data_;
    case 2:
      // No fetch happens while a byte waits, so it is not overwritten.
      if (!received_) received_ = board_.Fetch(&data_);
      if (!received_) Idle();
      return (received_ ? 1u : 0u) | 2u;
    default: return 0xFF;
  }
}

void IsaCard::Out(uint32_t port, unsigned, uint32_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (port - options_.base) {
    case 0: board_.Send(byte); break;
    case 2:
      control_ = byte;
      if (byte & 0x40) {
        ++breaks_;
        board_.Break();
      }
      break;
    default: break;
  }
}

}  // namespace board
