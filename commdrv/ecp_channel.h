#pragma once
// Channel kind 11: the board on a PC parallel port run in ECP mode, the port's FIFO carrying
// the bytes both ways. Each call returns the library's error code.
#include <cstdint>
#include <deque>
#include <string>

namespace commdrv {

enum EcpDirection : int { kEcpReverse = 0, kEcpForward = 1 };

struct EcpChannelState {
  bool open = false;
  uint32_t base = 0;       // the LPT port's base, 0 while closed
  uint8_t savedEcr = 0;    // given back at close
  uint8_t savedDcr = 0;
  int direction = kEcpReverse;
  // Bytes the board had sent when the FIFO was turned to forward: the next poll and
  // receives deliver them first.
  std::deque<uint8_t> kept;
  // Where the system lists its parallel ports (parport<n>/base-addr).
  std::string parportFolder = "/proc/sys/dev/parport";
};

extern EcpChannelState Ecp;

constexpr size_t kEcpKeptMax = 4096;

int EcpOpen(int lpt);
int EcpClose();
int EcpSend(const uint8_t* data, int count);
int EcpReceive(uint8_t* buffer, int count, int timeoutMs);
bool EcpPoll();  // may wait up to 100 ms for a byte
int EcpSendBreak();

// The base of LPT<lpt> (1 to 3): VXO_LPT<lpt> in hexadecimal, else the first number of the
// system's parport<lpt - 1>/base-addr; 0 when there is none.
uint32_t FindLptBase(int lpt);

}  // namespace commdrv
