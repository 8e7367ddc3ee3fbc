/*
 * Models a timer, an interrupt controller and a serial unit whose time passes only when they are
 * accessed. Read, Write and SerialInput call CatchUp first, which turns the ticks since lastTick_
 * into timer counts and a finished serial byte; without it they would work on stale state.
 * Accesses are then split into bytes, so one may span several registers.
 */
#include "board/peripherals.h"

#include <type_traits>

#include "host/tick.h"

namespace board {

Peripherals::Peripherals() : lastTick_(host::Tick()) {}

void Peripherals::CatchUp() {
  const uint32_t now = host::Tick();
  // The unsigned difference survives a wrap of the tick: from 0xFFFFFFFE to 3 is 5 ms.
  const uint32_t elapsed = now - lastTick_;
  lastTick_ = now;
  if (timerControl_ & kTmCtlCe) AdvanceTimer(static_cast<uint64_t>(elapsed) * kTimerCountsPerMs);
  if (!(status_ & kSStatTrdy) && now - sendStarted_ >= kSerialByteMs) {
    status_ |= kSStatTrdy;
    pending_ |= kPendStx;
    if (serialControl_ & kSCtlLb) Receive(sending_);
  }
}

void Peripherals::AdvanceTimer(uint64_t counts) {
  if (counts == 0) return;
  const uint32_t old = count_;
  // The counter reaches the compare value after this many counts (a full turn when it
  // stands on it now).
  const uint32_t toCompare = compare_ - old;
  const uint64_t untilMatch = toCompare == 0 ? (1ull << 32) : toCompare;
  if (untilMatch <= counts) pending_ |= kPendTcm;
  // The sum is 64 bits wide: 0xFFFFFFF0 plus 0x20 counts passes the limit, sets TOV and leaves the
  // counter at 0x10.
  if (old + counts > 0xFFFFFFFFull) pending_ |= kPendTov;
  count_ = static_cast<uint32_t>(old + counts);
}

void Peripherals::Receive(uint8_t byte) {
  // On an overrun the unread byte is kept and the new one is lost.
  if (status_ & kSStatRfull) {
    status_ |= kSStatOvr;
    pending_ |= kPendSov;
    return;
  }
  received_ = byte;
  status_ |= kSStatRfull;
  pending_ |= kPendSrx;
}

void Peripherals::SerialInput(uint8_t byte) {
  CatchUp();
  Receive(byte);
}

uint8_t Peripherals::ByteAt(uint32_t address) const {
  auto lane = [address](uint32_t reg, uint32_t value) {
    return static_cast<uint8_t>(value >> (8 * (address - reg)));
  };
  // For an address below the register the difference wraps to a huge value, so one comparison
  // checks both ends.
  if (address - kTmCnt < 4) return lane(kTmCnt, count_);
  if (address - kTmCmp < 4) return lane(kTmCmp, compare_);
  if (address - kIcPnd < 2) return lane(kIcPnd, pending_);
  if (address - kIcMsk < 2) return lane(kIcMsk, mask_);
  switch (address) {
    case kTmCtl: return timerControl_ & kTmCtlCe;
    case kSCtl: return serialControl_;
    case kSStat: return status_;
    case kSRxd: return received_;
    default: return 0;
  }
}

void Peripherals::WriteByte(uint32_t address, uint8_t byte) {
  auto put = [address, byte](uint32_t reg, auto& value) {
    const unsigned shift = 8 * (address - reg);
    using T = std::remove_reference_t<decltype(value)>;
    // Replaces one byte only: 0xAA written at C002 turns a count of 0x11223344 into 0x11AA3344.
    value = static_cast<T>((value & ~(static_cast<T>(0xFF) << shift)) | (static_cast<T>(byte) << shift));
  };
  if (address - kTmCnt < 4) return put(kTmCnt, count_);
  if (address - kTmCmp < 4) return put(kTmCmp, compare_);
  if (address - kIcPnd < 2) {
    pending_ = static_cast<uint16_t>(pending_ & ~(static_cast<uint16_t>(byte) << (8 * (address - kIcPnd))));
    return;
  }
  if (address - kIcMsk < 2) {
    put(kIcMsk, mask_);
    mask_ &= kPendAll;
    return;
  }
  switch (address) {
    case kTmCtl:
      timerControl_ = byte & kTmCtlCe;
      if (byte & kTmCtlClr) count_ = 0;
      break;
    case kSCtl: serialControl_ = byte & kSCtlLb; break;
    case kSStat:
      if (byte & kSStatOvr) status_ &= ~kSStatOvr;
      break;
    case kSTxd:
      if (status_ & kSStatTrdy) {
        status_ &= ~kSStatTrdy;
        sending_ = byte;
        // Write has just called CatchUp, so lastTick_ is the present.
        sendStarted_ = lastTick_;
      }
      break;
    default: break;
  }
}

uint32_t Peripherals::Read(uint32_t address, unsigned size) {
  CatchUp();
  uint32_t v = 0;
  bool readsReceiver = false;
  for (unsigned i = 0; i < size; ++i) {
    v |= static_cast<uint32_t>(ByteAt(address + i)) << (8 * i);
    readsReceiver |= address + i == kSRxd;
  }
  // Cleared after the loop, so a 4-byte read at C020 returns the received byte together with RFULL
  // still set.
  if (readsReceiver) status_ &= ~kSStatRfull;
  return v;
}

void Peripherals::Write(uint32_t address, uint32_t value, unsigned size) {
  CatchUp();
  // Lowest address first: 0x00410001 written at C020 turns loop-back on, then sends 0x41.
  for (unsigned i = 0; i < size; ++i) WriteByte(address + i, static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace board
