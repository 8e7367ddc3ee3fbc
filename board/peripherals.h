#pragma once
// The board's on-chip peripheral block in I/O space: a free-running timer, an interrupt
// controller and a serial unit. Their state changes on its own with the host tick (so a
// test's fake clock drives it), whether the target runs or not: each access first brings
// the block up to the present. No interrupt reaches the processor; the controller only
// collects pending bits.
//
// Registers (I/O addresses; sizes in bytes):
//
//   C000  TMCNT  4  timer counter: +1000 a millisecond while TMCTL.CE is 1; a write sets it
//   C004  TMCMP  4  compare value: when the counter reaches it, ICPND.TCM is set
//   C008  TMCTL  1  bit 0 CE count enable (1 at reset); bit 1 CLR: writing 1 zeroes the counter
//   C010  ICPND  2  pending: bit 0 TOV timer overflow, 1 TCM compare match, 2 SRX byte received,
//                   3 STX byte sent, 4 SOV receive overrun; writing 1s clears them
//   C012  ICMSK  2  mask, one bit per pending bit (1 = masked; 001F at reset)
//   C020  SCTL   1  bit 0 LB loop-back: a byte sent arrives at the receiver
//   C021  SSTAT  1  bit 0 TRDY transmitter ready, 1 RFULL receiver full, 2 OVR overrun
//                   (writing 1 to OVR clears it)
//   C022  STXD   1  transmit data: a write sends a byte, which takes 1 ms (TRDY 0 meanwhile;
//                   a write while TRDY is 0 is lost)
//   C023  SRXD   1  receive data: reading it clears RFULL
//
// Other addresses of the block read 0 and ignore writes.
#include <cstdint>

namespace board {

constexpr uint32_t kPeripheralBase = 0xC000;
constexpr uint32_t kPeripheralSize = 0x100;
constexpr uint32_t kTimerCountsPerMs = 1000;
constexpr uint32_t kSerialByteMs = 1;

// Register addresses.
enum : uint32_t {
  kTmCnt = 0xC000, kTmCmp = 0xC004, kTmCtl = 0xC008,
  kIcPnd = 0xC010, kIcMsk = 0xC012,
  kSCtl = 0xC020, kSStat = 0xC021, kSTxd = 0xC022, kSRxd = 0xC023,
};

// Bits.
enum : uint32_t {
  kTmCtlCe = 0x01, kTmCtlClr = 0x02,
  kPendTov = 0x01, kPendTcm = 0x02, kPendSrx = 0x04, kPendStx = 0x08, kPendSov = 0x10,
  kPendAll = 0x1F,
  kSCtlLb = 0x01,
  kSStatTrdy = 0x01, kSStatRfull = 0x02, kSStatOvr = 0x04,
};

class Peripherals {
 public:
  Peripherals();

  static bool Contains(uint32_t address) { return address - kPeripheralBase < kPeripheralSize; }

  // An access of size bytes (1, 2 or 4) at an address of the block, little-endian across
  // the registers it covers.
  uint32_t Read(uint32_t address, unsigned size);
  void Write(uint32_t address, uint32_t value, unsigned size);

  // A byte arriving at the serial receiver from outside.
  void SerialInput(uint8_t byte);

 private:
  void CatchUp();
  void AdvanceTimer(uint64_t counts);
  void Receive(uint8_t byte);
  uint8_t ByteAt(uint32_t address) const;
  void WriteByte(uint32_t address, uint8_t byte);

  uint32_t lastTick_ = 0;
  // Timer.
  uint32_t count_ = 0, compare_ = 0;
  uint8_t timerControl_ = kTmCtlCe;
  // Interrupt controller.
  uint16_t pending_ = 0, mask_ = kPendAll;
  // Serial unit.
  uint8_t serialControl_ = 0, status_ = kSStatTrdy, received_ = 0;
  uint8_t sending_ = 0;
  uint32_t sendStarted_ = 0;
};

}  // namespace board
