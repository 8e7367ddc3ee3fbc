/*
 * Exchanges bytes with the card by polling its status port before each transfer. Opening claims
 * the ports, clears the control port and accepts the card only if its status looks right, after
 * draining old input if needed. Isa holds the base that the register helpers use, so it is set
 * before the first status read, while open is set last.
 */
#include "commdrv/isa_channel.h"

#include "commdrv/bus_wait.h"
#include "commdrv/port_service.h"
#include "commdrv/vxodrv.h"

namespace commdrv {

IsaChannelState Isa;

namespace {

constexpr uint8_t kReceived = 0x01;    // status: a byte is waiting
constexpr uint8_t kCanSend = 0x02;     // status: the card takes a byte
constexpr uint8_t kStatusMask = 0xC3;  // bits 6 and 7 must read 0
constexpr uint8_t kBreakBit = 0x40;    // control
constexpr uint32_t kLastBase = 0xFFFD;  // the status port must fit below 0x10000

uint8_t Status() { return PortInByte(Isa.base + 2); }

void IsaDrain() {
  // The loop does not stop at the first empty status, so bytes that arrive a little later are
  // removed too.
  for (uint32_t i = 0; i < kBusDrainReads; ++i) {
    if (Status() & kReceived) PortInByte(Isa.base);
  }
}

bool Usable() { return Isa.open && OnPortThread(); }

}  // namespace

int IsaOpen(int base) {
  if (Isa.open && IsaClose() != kDrvOk) return kDrvDeviceOpenFailed;
  // Base 0 would reach the DMA controller at ports 0 and 2.
  if (base <= 0 || static_cast<uint32_t>(base) > kLastBase) return kDrvIsaStatusWrong;
  int error = OpenPortService();
  if (error != kDrvOk) return error;
  const uint32_t port = static_cast<uint32_t>(base);
  error = GrantPortGroups({{static_cast<uint16_t>(port), 3}}, {port, port + 2});
  if (error != kDrvOk) {
    ReleasePortDevice();
    return error;
  }
  Isa.base = port;
  PortOutByte(port + 2, 0);
  uint8_t status = Status() & kStatusMask;
  // 0x03 means a ready card with old input, which is drained before a second look. Only 0x02
  // passes: a port reading 0xFF gives 0xC3 after the mask and is refused.
  if (status == (kReceived | kCanSend)) {
    IsaDrain();
    status = Status() & kStatusMask;
  }
  if (status != kCanSend) {
    Isa.base = 0;
    ReleasePortDevice();
    return kDrvIsaStatusWrong;
  }
  Isa.open = true;
  return kDrvOk;
}

int IsaClose() {
  if (!Isa.open) return kDrvOk;
  // On another thread the close fails and the channel stays open, with nothing changed.
  if (!OnPortThread()) return kDrvTransmitFailed;
  IsaDrain();
  PortOutByte(Isa.base + 2, 0);
  Isa = IsaChannelState{};
  ReleasePortDevice();
  return kDrvOk;
}

int IsaSend(const uint8_t* data, int count) {
  if (!Usable() || count < 0 || (data == nullptr && count > 0)) return kDrvTransmitFailed;
  for (int i = 0; i < count; ++i) {
    // Each byte gets its own time limit, and a failure can leave part of the block sent.
    if (!PollFor(kBusSendTimeoutMs, [] { return (Status() & kCanSend) != 0; })) return kDrvTransmitFailed;
    PortOutByte(Isa.base, data[i]);
  }
  return kDrvOk;
}

int IsaReceive(uint8_t* buffer, int count, int timeoutMs) {
  if (!Usable() || count < 0 || (buffer == nullptr && count > 0)) return kDrvReceiveTimeout;
  for (int i = 0; i < count; ++i) {
    // A timeout of 0 or less still looks at the status once, so a byte already waiting is
    // received.
    if (!PollFor(TimeoutOf(timeoutMs), [] { return (Status() & kReceived) != 0; })) return kDrvReceiveTimeout;
    buffer[i] = PortInByte(Isa.base);
  }
  return kDrvOk;
}

bool IsaPoll() { return Usable() && (Status() & kReceived) != 0; }

int IsaSendBreak() {
  if (!Usable()) return kDrvTransmitFailed;
  PortOutByte(Isa.base + 2, kBreakBit);
  return kDrvOk;
}

}  // namespace commdrv
