#pragma once
// The communication library: one byte channel to the board at a time.
// These nine C functions are the library's only entry points.
#include <stdint.h>

#if defined(VXODRV_BUILDING)
#define VXODRV_API extern "C" __attribute__((visibility("default")))
#else
#define VXODRV_API extern "C"
#endif

// Channel kinds of VxeOpenCommonDriver; any other kind n is the serial port COM<n>.
enum : int { kChannelIsa = 9, kChannelPci = 10, kChannelEcp = 11 };

// Last-error codes of the library (0 = no error).
enum : int {
  kDrvOk = 0,
  kDrvSerialOpenFailed = 1,
  kDrvReceiveTimeout = 2,
  kDrvTransmitFailed = 3,
  kDrvServiceStartFailed = 4,
  kDrvServiceOpenFailed = 5,
  kDrvDeviceOpenFailed = 6,
  kDrvPciPortInvalid = 7,
  kDrvPciNotFound = 8,
  kDrvPciReadFailed = 9,
  kDrvPciWriteFailed = 10,
  kDrvIsaStatusWrong = 11,
  kDrvEcpNoMode = 12,
  kDrvLptNotFound = 13,
};

VXODRV_API int VxeOpenCommonDriver(int kind, int parameter);
VXODRV_API int VxeCloseCommonDriver(void);
VXODRV_API int VxePutCharCommonDriver(int byte);
VXODRV_API int VxePutBlockCommonDriver(const uint8_t* data, int count);
VXODRV_API int VxeGetCheckCommonDriver(void);
VXODRV_API int VxeGetBlockCommonDriver(uint8_t* buffer, int count, int timeoutMs);
VXODRV_API int VxeGetCharCommonDriver(uint8_t* byte, int timeoutMs);
VXODRV_API int VxeSendBreakCommonDriver(void);
VXODRV_API int VxeGetLastErrorCode(void);
