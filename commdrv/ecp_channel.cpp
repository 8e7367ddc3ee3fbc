/*
 * Moves bytes through a parallel port FIFO that works in one direction at a time. Opening finds
 * the base, gets the ports granted, tests for an ECR, saves the two control registers and starts
 * in reverse; closing restores them. Sends and receives turn the FIFO on demand, and Ecp.direction
 * remembers which way it stands. Bytes that arrive before a turn to forward wait in Ecp.kept and
 * are delivered ahead of newer ones. Sends, receives and polls need an open channel and the port
 * thread.
 */
#include "commdrv/ecp_channel.h"

#include "commdrv/bus_wait.h"
#include "commdrv/port_service.h"
#include "commdrv/vxodrv.h"
#include "host/tick.h"

namespace commdrv {

EcpChannelState Ecp;

namespace {

// Registers, offsets from the base.
constexpr uint32_t kDcr = 0x002;   // bit 0 strobe, bit 2 nInit, bit 5 reverse direction
constexpr uint32_t kFifo = 0x400;
constexpr uint32_t kEcr = 0x402;   // bit 0 FIFO empty, bit 1 FIFO full, bits 5-7 mode

constexpr uint8_t kEmpty = 0x01, kFull = 0x02;
constexpr uint8_t kStrobe = 0x01, kReverse = 0x20;
constexpr uint8_t kEcrStandard = 0x15, kEcrEcp = 0x74, kEcrByte = 0x34;
constexpr uint8_t kDcrInit = 0xCC;
constexpr uint32_t kTurnReads = 1000;   // FIFO reads before a turn to forward gives up
constexpr uint32_t kFlushReads = 1000;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kBreakHoldMs = 1;

uint8_t Dcr() { return PortInByte(Ecp.base + kDcr); }
void SetDcr(uint8_t value) { PortOutByte(Ecp.base + kDcr, value); }
uint8_t Ecr() { return PortInByte(Ecp.base + kEcr); }
void SetEcr(uint8_t value) { PortOutByte(Ecp.base + kEcr, value); }

// Turns the FIFO. To forward, bytes the board has sent are taken out first and kept; to
// reverse, the FIFO must have sent everything. False when it cannot turn now.
bool EcpSetDirection(int direction) {
  if (direction == Ecp.direction) return true;
  if (direction == kEcpForward) {
    // A failed turn loses nothing: bytes already taken stay in kept, direction is unchanged and
    // the next try continues. The limits stop a board that keeps sending from holding the loop.
    for (uint32_t reads = 0; (Ecr() & kEmpty) == 0; ++reads) {
      if (reads >= kTurnReads || Ecp.kept.size() >= kEcpKeptMax) return false;
      Ecp.kept.push_back(PortInByte(Ecp.base + kFifo));
    }
    SetDcr(static_cast<uint8_t>(Dcr() & ~kReverse));
  } else {
    // Turning while bytes are still going out would cut them off, so the caller has to try again
    // later.
    if ((Ecr() & kEmpty) == 0) return false;
    SetDcr(static_cast<uint8_t>(Dcr() | kReverse));
  }
  Ecp.direction = direction;
  return true;
}

// The turn is tried at least once, so ms = 0 means a single attempt.
bool TurnWithin(int direction, uint32_t ms) {
  return PollFor(ms, [direction] { return EcpSetDirection(direction); });
}

bool EcpPollByte() {
  // One try only: while sent bytes are still in the FIFO the poll answers false at once instead of
  // waiting for them.
  if (!EcpSetDirection(kEcpReverse)) return false;
  return PollFor(kPollMs, [] { return (Ecr() & kEmpty) == 0; });
}

// At open: the FIFO turned to reverse and emptied of what the board sent before.
bool EcpFlush() {
  if (!TurnWithin(kEcpReverse, kBusSendTimeoutMs)) return false;
  // The read limit keeps a board that sends without pause from blocking the open.
  for (uint32_t i = 0; i < kFlushReads && (Ecr() & kEmpty) == 0; ++i) PortInByte(Ecp.base + kFifo);
  return true;
}

// A port without an ECR shows the DCR at the ECR's address.
bool EcrMirrorsDcr() {
  const uint8_t d0 = Dcr();
  // Two different patterns are written, so a chance match of one does not count. With d0 = 0xCC
  // they are 0xC4 and 0xC0; an ECR that follows both is only the DCR showing through. The old DCR
  // is put back before the answer.
  const uint8_t first = static_cast<uint8_t>((d0 & ~0x3B) | 0x04);
  SetDcr(first);
  const uint8_t e1 = Ecr();
  const uint8_t second = static_cast<uint8_t>(d0 & ~0x3F);
  SetDcr(second);
  const uint8_t e2 = Ecr();
  SetDcr(d0);
  return e1 == first && e2 == second;
}

int EcpInitPort() {
  Ecp.savedEcr = Ecr();
  Ecp.savedDcr = Dcr();
  SetEcr(kEcrStandard);
  SetDcr(kDcrInit);
  SetEcr(kEcrEcp);
  // Only the high nibble is compared, since the low one holds the changing FIFO flags. A port that
  // did not take 0x74 has no ECP mode.
  if ((Ecr() & 0xF0) != 0x70) return kDrvEcpNoMode;
  SetDcr(static_cast<uint8_t>((Dcr() & 0xF4) | 0x24));  // reverse, nInit high
  // The cached direction must agree with the reverse bit just set, or later turns would be skipped
  // wrongly.
  Ecp.direction = kEcpReverse;
  Ecp.kept.clear();
  return EcpFlush() ? kDrvOk : kDrvTransmitFailed;
}

void RestorePort() {
  SetEcr(Ecp.savedEcr);
  SetDcr(Ecp.savedDcr);
}

bool Usable() { return Ecp.open && OnPortThread(); }

}  // namespace

int EcpOpen(int lpt) {
  if (Ecp.open && EcpClose() != kDrvOk) return kDrvDeviceOpenFailed;
  const uint32_t base = FindLptBase(lpt);
  if (base == 0) return kDrvLptNotFound;
  int error = OpenPortService();
  if (error != kDrvOk) return error;
  // Two runs of three ports: for base 0x378 these are 0x378 to 0x37A and 0x778 to 0x77A.
  error = GrantPortGroups({{static_cast<uint16_t>(base), 3}, {static_cast<uint16_t>(base + kFifo), 3}},
                          {base + kFifo, base + kEcr, base, base + kDcr});
  if (error == kDrvOk) {
    Ecp.base = base;
    if (EcrMirrorsDcr()) {
      error = kDrvEcpNoMode;
    } else {
      error = EcpInitPort();
      // Restoring is right only here, because EcpInitPort has saved the registers by now; the
      // mirror test puts back the DCR itself.
      if (error != kDrvOk) RestorePort();
    }
  }
  if (error != kDrvOk) {
    // The folder is a setting, not part of one open, so it survives the reset of the state.
    const std::string folder = Ecp.parportFolder;
    Ecp = EcpChannelState{};
    Ecp.parportFolder = folder;
    ReleasePortDevice();
    return error;
  }
  Ecp.open = true;
  return kDrvOk;
}

int EcpClose() {
  if (!Ecp.open) return kDrvOk;
  if (!OnPortThread()) return kDrvTransmitFailed;
  // Must come before the reset, which clears the base and the saved values.
  RestorePort();
  const std::string folder = Ecp.parportFolder;
  Ecp = EcpChannelState{};
  Ecp.parportFolder = folder;
  ReleasePortDevice();
  return kDrvOk;
}

int EcpSend(const uint8_t* data, int count) {
  if (!Usable() || count < 0 || (data == nullptr && count > 0)) return kDrvTransmitFailed;
  if (!TurnWithin(kEcpForward, kBusSendTimeoutMs)) return kDrvTransmitFailed;
  for (int i = 0; i < count; ++i) {
    // The time limit applies to each byte, not the block. After a failure the earlier bytes have
    // already gone out, and their number is not reported.
    if (!PollFor(kBusSendTimeoutMs, [] { return (Ecr() & kFull) == 0; })) return kDrvTransmitFailed;
    PortOutByte(Ecp.base + kFifo, data[i]);
  }
  return kDrvOk;
}

int EcpReceive(uint8_t* buffer, int count, int timeoutMs) {
  if (!Usable() || count < 0 || (buffer == nullptr && count > 0)) return kDrvReceiveTimeout;
  const uint32_t limit = TimeoutOf(timeoutMs);
  for (int i = 0; i < count; ++i) {
    // Kept bytes are older than those in the FIFO and need no turn, so they go first.
    if (!Ecp.kept.empty()) {
      buffer[i] = Ecp.kept.front();
      Ecp.kept.pop_front();
      continue;
    }
    // The turn and the wait for data each get the full limit, so one byte can take up to twice
    // timeoutMs.
    if (!TurnWithin(kEcpReverse, limit)) return kDrvReceiveTimeout;
    if (!PollFor(limit, [] { return (Ecr() & kEmpty) == 0; })) return kDrvReceiveTimeout;
    buffer[i] = PortInByte(Ecp.base + kFifo);
  }
  return kDrvOk;
}

bool EcpPoll() { return Usable() && (!Ecp.kept.empty() || EcpPollByte()); }

int EcpSendBreak() {
  if (!Usable()) return kDrvTransmitFailed;
  SetEcr(kEcrByte);
  SetDcr(static_cast<uint8_t>(Dcr() | kStrobe));
  // The strobe is held for a moment in byte mode, then ECP mode returns; the FIFO's direction is
  // not touched.
  host::SleepMs(kBreakHoldMs);
  SetDcr(static_cast<uint8_t>(Dcr() & ~kStrobe));
  SetEcr(kEcrEcp);
  return kDrvOk;
}

}  // namespace commdrv
