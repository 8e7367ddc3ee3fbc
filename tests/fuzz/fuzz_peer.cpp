// The communication library's nine functions, served in this process: the link above them is
// the debugger's own, the far end is a simulated board or a script of reply bytes. A read
// that finds nothing moves the fake clock on by its whole time-out and fails at once.
#include <algorithm>
#include <cstring>
#include <memory>

#include "board/board.h"
#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {
namespace {

struct PeerWords {
  std::unique_ptr<board::Board> board;
  bool useBoard = false;
  // The board's output taken in pieces, as a serial line's receive buffer holds it.
  uint8_t line[4096];
  size_t lineAt = 0, lineEnd = 0;
  const uint8_t* bytes = nullptr;
  size_t left = 0;
  int lastError = kDrvOk;
};
PeerWords Peer;

bool FillLine() {
  if (Peer.lineAt < Peer.lineEnd) return true;
  if (!Peer.board->HasOutput()) Peer.board->Pump();
  Peer.lineAt = 0;
  Peer.lineEnd = Peer.board->Transmit(Peer.line, sizeof Peer.line);
  return Peer.lineEnd > 0;
}

bool NextByte(uint8_t* byte) {
  if (Peer.useBoard) {
    if (!FillLine()) return false;
    *byte = Peer.line[Peer.lineAt++];
    return true;
  }
  if (Peer.left == 0) return false;
  *byte = *Peer.bytes++;
  --Peer.left;
  return true;
}

// Up to max bytes that are waiting, in one copy; 0 when none is.
size_t NextBytes(uint8_t* out, size_t max) {
  if (Peer.useBoard) {
    if (!FillLine()) return 0;
    const size_t n = std::min(max, Peer.lineEnd - Peer.lineAt);
    std::memcpy(out, Peer.line + Peer.lineAt, n);
    Peer.lineAt += n;
    return n;
  }
  const size_t n = std::min(max, Peer.left);
  if (n == 0) return 0;
  std::memcpy(out, Peer.bytes, n);
  Peer.bytes += n;
  Peer.left -= n;
  return n;
}

bool Waiting() {
  if (Peer.useBoard) return FillLine();
  return Peer.left > 0;
}

int Fail(int error, int timeoutMs) {
  if (timeoutMs > 0) host::AdvanceFakeClock(static_cast<uint32_t>(timeoutMs));
  return Peer.lastError = error;
}

}  // namespace

void UseBoardPeer() {
  host::UseFakeClock();
  if (!Peer.board) Peer.board = std::make_unique<board::Board>();
  Peer.board->Hangup();
  Peer.lineAt = Peer.lineEnd = 0;
  Peer.useBoard = true;
}

void UseBytePeer(const uint8_t* data, size_t size) {
  host::UseFakeClock();
  Peer.useBoard = false;
  Peer.bytes = data;
  Peer.left = size;
}

size_t BytePeerLeft() { return Peer.left; }

}  // namespace fuzz

using fuzz::Peer;

extern "C" int VxeOpenCommonDriver(int, int) { return Peer.lastError = kDrvOk; }
extern "C" int VxeCloseCommonDriver(void) { return Peer.lastError = kDrvOk; }

extern "C" int VxePutCharCommonDriver(int byte) {
  uint8_t b = static_cast<uint8_t>(byte);
  return VxePutBlockCommonDriver(&b, 1);
}

extern "C" int VxePutBlockCommonDriver(const uint8_t* data, int count) {
  if (Peer.useBoard && count > 0) Peer.board->Receive(data, static_cast<size_t>(count));
  return Peer.lastError = kDrvOk;
}

extern "C" int VxeGetCheckCommonDriver(void) {
  Peer.lastError = kDrvOk;
  if (fuzz::Waiting()) return 1;
  // A caller that polls until a time runs out sees the time pass.
  host::AdvanceFakeClock(1);
  return 0;
}

extern "C" int VxeGetBlockCommonDriver(uint8_t* buffer, int count, int timeoutMs) {
  for (int i = 0; i < count;) {
    const size_t got = fuzz::NextBytes(buffer + i, static_cast<size_t>(count - i));
    if (got == 0) return fuzz::Fail(kDrvReceiveTimeout, timeoutMs);
    i += static_cast<int>(got);
  }
  return Peer.lastError = kDrvOk;
}

extern "C" int VxeGetCharCommonDriver(uint8_t* byte, int timeoutMs) {
  uint8_t b = 0;
  if (!fuzz::NextByte(&b)) return fuzz::Fail(kDrvReceiveTimeout, timeoutMs);
  if (byte) *byte = b;
  return Peer.lastError = kDrvOk;
}

extern "C" int VxeSendBreakCommonDriver(void) {
  if (Peer.useBoard) {
    const uint8_t breakByte = 0xFE;
    Peer.board->Receive(&breakByte, 1);
  }
  return Peer.lastError = kDrvOk;
}

extern "C" int VxeGetLastErrorCode(void) { return Peer.lastError; }
