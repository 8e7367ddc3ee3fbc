#pragma once
// The library's global state: the channel chosen by the last open and the last-error word.

namespace commdrv {

struct DriverState {
  int channelKind = 0;  // ChannelKind of the last open
  int parameter = 0;    // its parameter (serial: speed in units of 100 baud)
  int lastError = 0;    // VxoDrvError
};

extern DriverState Driver;

}  // namespace commdrv
