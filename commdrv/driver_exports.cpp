// The library's nine exports and the switch over the channel chosen at open.
#include "commdrv/driver_state.h"
#include "commdrv/serial_channel.h"
#include "commdrv/vxodrv.h"

namespace commdrv {

DriverState Driver;

namespace {

bool IsBusChannel(int kind) { return kind == kChannelIsa || kind == kChannelPci || kind == kChannelEcp; }

// The bus channels are not available yet: each open fails with its own code.
int OpenBusChannel(int kind) {
  switch (kind) {
    case kChannelIsa: return kDrvIsaStatusWrong;
    case kChannelPci: return kDrvPciNotFound;
    default: return kDrvLptNotFound;
  }
}

}  // namespace

}  // namespace commdrv

using commdrv::Driver;

VXODRV_API int VxeOpenCommonDriver(int kind, int parameter) {
  Driver.lastError = kDrvOk;
  Driver.channelKind = kind;
  Driver.parameter = parameter;
  if (commdrv::IsBusChannel(kind)) {
    Driver.lastError = commdrv::OpenBusChannel(kind);
    return Driver.lastError;
  }
  Driver.lastError = commdrv::SerialOpen(kind, parameter);
  return Driver.lastError == kDrvOk ? 0 : 1;
}

VXODRV_API int VxeCloseCommonDriver(void) {
  Driver.lastError = kDrvOk;
  commdrv::SerialClose();
  return Driver.lastError;
}

VXODRV_API int VxePutCharCommonDriver(int byte) {
  Driver.lastError = kDrvOk;
  uint8_t value = static_cast<uint8_t>(byte);
  Driver.lastError = commdrv::IsBusChannel(Driver.channelKind) ? kDrvTransmitFailed
                                                               : commdrv::SerialSend(&value, 1);
  return Driver.lastError;
}

VXODRV_API int VxePutBlockCommonDriver(const uint8_t* data, int count) {
  Driver.lastError = kDrvOk;
  Driver.lastError = commdrv::IsBusChannel(Driver.channelKind) ? kDrvTransmitFailed
                                                               : commdrv::SerialSend(data, count);
  return Driver.lastError;
}

VXODRV_API int VxeGetCheckCommonDriver(void) {
  Driver.lastError = kDrvOk;
  if (commdrv::IsBusChannel(Driver.channelKind)) return 0;
  return commdrv::SerialPoll() ? 1 : 0;
}

VXODRV_API int VxeGetBlockCommonDriver(uint8_t* buffer, int count, int timeoutMs) {
  Driver.lastError = kDrvOk;
  Driver.lastError = commdrv::IsBusChannel(Driver.channelKind)
                         ? kDrvReceiveTimeout
                         : commdrv::SerialReceiveBlock(buffer, count, timeoutMs);
  return Driver.lastError;
}

VXODRV_API int VxeGetCharCommonDriver(uint8_t* byte, int timeoutMs) {
  Driver.lastError = kDrvOk;
  Driver.lastError = commdrv::IsBusChannel(Driver.channelKind)
                         ? kDrvReceiveTimeout
                         : commdrv::SerialReceiveByte(byte, timeoutMs);
  return Driver.lastError;
}

VXODRV_API int VxeSendBreakCommonDriver(void) {
  Driver.lastError = kDrvOk;
  uint8_t breakByte = 0xFE;  // the serial line's break is an ordinary byte
  Driver.lastError = commdrv::IsBusChannel(Driver.channelKind) ? kDrvTransmitFailed
                                                               : commdrv::SerialSend(&breakByte, 1);
  return Driver.lastError;
}

VXODRV_API int VxeGetLastErrorCode(void) { return Driver.lastError; }
