// The library's nine exports and the switch over the channel chosen at open.
#include "commdrv/driver_state.h"
#include "commdrv/ecp_channel.h"
#include "commdrv/isa_channel.h"
#include "commdrv/pci_channel.h"
#include "commdrv/serial_channel.h"
#include "commdrv/vxodrv.h"

namespace commdrv {

// Each export except the last-error query resets lastError first, so it describes the latest call
// only.
DriverState Driver;

namespace {

// Closes every bus channel that is open; the first failure's code.
int CloseBusChannels() {
  // Each close runs inside its if initialiser, so a failure in one channel does not keep the
  // others from being closed; only the code of the first failure is kept.
  int error = IsaClose();
  if (int e = PciClose(); error == kDrvOk) error = e;
  if (int e = EcpClose(); error == kDrvOk) error = e;
  return error;
}

}  // namespace

}  // namespace commdrv

using commdrv::Driver;

VXODRV_API int VxeOpenCommonDriver(int kind, int parameter) {
  Driver.lastError = kDrvOk;
  // The kind is recorded before the outcome is known, so after a failed open later calls still go
  // to that channel. A bus channel that is not open refuses sends and receives with its own error
  // code.
  Driver.channelKind = kind;
  Driver.parameter = parameter;
  // One channel at a time: whatever is open goes first.
  if (commdrv::CloseBusChannels() != kDrvOk) {
    Driver.lastError = kDrvDeviceOpenFailed;
    return Driver.lastError;
  }
  commdrv::SerialClose();
  switch (kind) {
    case kChannelPci: Driver.lastError = commdrv::PciOpen(); return Driver.lastError;
    case kChannelIsa: Driver.lastError = commdrv::IsaOpen(parameter); return Driver.lastError;
    case kChannelEcp: Driver.lastError = commdrv::EcpOpen(parameter); return Driver.lastError;
    // Kinds other than the three bus channels are serial, and the kind itself is passed on. Here
    // the result is just 0 or 1, with the detailed code left in lastError; the bus kinds return
    // their code directly.
    default: Driver.lastError = commdrv::SerialOpen(kind, parameter); return Driver.lastError == kDrvOk ? 0 : 1;
  }
}

VXODRV_API int VxeCloseCommonDriver(void) {
  Driver.lastError = kDrvOk;
  switch (Driver.channelKind) {
    case kChannelIsa: Driver.lastError = commdrv::IsaClose(); break;
    case kChannelPci: Driver.lastError = commdrv::PciClose(); break;
    case kChannelEcp: Driver.lastError = commdrv::EcpClose(); break;
    default: break;
  }
  // Runs for every kind, after the bus channel. lastError carries only the bus result. channelKind
  // is kept, and closing a bus channel again is harmless because its close succeeds when nothing
  // is open.
  commdrv::SerialClose();
  return Driver.lastError;
}

VXODRV_API int VxePutBlockCommonDriver(const uint8_t* data, int count) {
  Driver.lastError = kDrvOk;
  switch (Driver.channelKind) {
    case kChannelIsa: Driver.lastError = commdrv::IsaSend(data, count); break;
    case kChannelPci: Driver.lastError = commdrv::PciSend(data, count); break;
    case kChannelEcp: Driver.lastError = commdrv::EcpSend(data, count); break;
    default: Driver.lastError = commdrv::SerialSend(data, count); break;
  }
  return Driver.lastError;
}

VXODRV_API int VxePutCharCommonDriver(int byte) {
  // Only the low byte is sent: 0x141 goes out as 0x41.
  const uint8_t value = static_cast<uint8_t>(byte);
  return VxePutBlockCommonDriver(&value, 1);
}

VXODRV_API int VxeGetCheckCommonDriver(void) {
  // The poll answers just 1 or 0. A bus channel that cannot be used also gives 0, and lastError
  // stays kDrvOk.
  Driver.lastError = kDrvOk;
  switch (Driver.channelKind) {
    case kChannelIsa: return commdrv::IsaPoll() ? 1 : 0;
    case kChannelPci: return commdrv::PciPoll() ? 1 : 0;
    case kChannelEcp: return commdrv::EcpPoll() ? 1 : 0;
    default: return commdrv::SerialPoll() ? 1 : 0;
  }
}

VXODRV_API int VxeGetBlockCommonDriver(uint8_t* buffer, int count, int timeoutMs) {
  Driver.lastError = kDrvOk;
  switch (Driver.channelKind) {
    case kChannelIsa: Driver.lastError = commdrv::IsaReceive(buffer, count, timeoutMs); break;
    case kChannelPci: Driver.lastError = commdrv::PciReceive(buffer, count, timeoutMs); break;
    case kChannelEcp: Driver.lastError = commdrv::EcpReceive(buffer, count, timeoutMs); break;
    default: Driver.lastError = commdrv::SerialReceiveBlock(buffer, count, timeoutMs); break;
  }
  return Driver.lastError;
}

VXODRV_API int VxeGetCharCommonDriver(uint8_t* byte, int timeoutMs) {
  // The bus channels have no single-byte receive, so they take a block of one, while the serial
  // channel has a function of its own.
  if (Driver.channelKind == kChannelIsa || Driver.channelKind == kChannelPci || Driver.channelKind == kChannelEcp)
    return VxeGetBlockCommonDriver(byte, 1, timeoutMs);
  Driver.lastError = kDrvOk;
  Driver.lastError = commdrv::SerialReceiveByte(byte, timeoutMs);
  return Driver.lastError;
}

// The bus channels signal a break through their registers, outside the data stream.
VXODRV_API int VxeSendBreakCommonDriver(void) {
  Driver.lastError = kDrvOk;
  uint8_t breakByte = 0xFE;  // the serial line's break is an ordinary byte
  switch (Driver.channelKind) {
    case kChannelIsa: Driver.lastError = commdrv::IsaSendBreak(); break;
    case kChannelPci: Driver.lastError = commdrv::PciSendBreak(); break;
    case kChannelEcp: Driver.lastError = commdrv::EcpSendBreak(); break;
    default: Driver.lastError = commdrv::SerialSend(&breakByte, 1); break;
  }
  return Driver.lastError;
}

// Reading the code does not clear it, so it can be asked for repeatedly until the next call.
VXODRV_API int VxeGetLastErrorCode(void) { return Driver.lastError; }
