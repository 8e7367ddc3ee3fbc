#pragma once
// Cards on a simulated PC's I/O bus, each in front of a board. A card decodes its own ports;
// bytes the PC writes to it go to the board's Receive, and its status reads run the board
// (Pump) and take what the board sends (Transmit).
#include <cstdint>
#include <functional>

#include "board/board.h"

namespace board {

class BusDevice {
 public:
  virtual ~BusDevice() = default;

  virtual bool Decodes(uint32_t port) const = 0;
  // One port read or write of 8, 16 or 32 bits.
  virtual uint32_t In(uint32_t port, unsigned bits) = 0;
  virtual void Out(uint32_t port, unsigned bits, uint32_t value) = 0;

  // Called whenever a status read finds nothing to report (no byte waiting, or the card still
  // busy). A host that runs on a fake clock moves it on here, so that every wait ends.
  void SetIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }

 protected:
  void Idle() {
    if (idle_) idle_();
  }

 private:
  std::function<void()> idle_;
};

// The board's end of a card.
class BoardPort {
 public:
  explicit BoardPort(Board& board) : board_(board) {}
  void Send(uint8_t byte) { board_.Receive(&byte, 1); }
  // Runs the board one batch and takes one byte it sends, if any.
  bool Fetch(uint8_t* byte) {
    board_.Pump();
    return board_.Transmit(byte, 1) == 1;
  }
  void Pump() { board_.Pump(); }
  // A break reaches the monitor as its break byte.
  void Break() { Send(kBreakByte); }

  static constexpr uint8_t kBreakByte = 0xFE;

 private:
  Board& board_;
};

}  // namespace board
