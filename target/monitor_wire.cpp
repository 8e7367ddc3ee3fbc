/*
 * Turns memory, I/O and identification requests into exchanges with the monitor over the serial
 * driver: a command byte, low-byte-first operands, then data or an acknowledge byte. Block calls
 * cut a range into single bytes at its ragged edges and an aligned middle that goes as one
 * transfer or in chunks. Small reads may be answered from the read cache, which is itself filled
 * by a block read. All exchanges share the sticky error word, so calls are chained without tests,
 * and results are checked only where a loop or a returned value depends on them.
 */
#include "target/little_endian.h"
#include "target/monitor_wire.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "target/link_log.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"

namespace {

// Returned by reference because the helpers set the word as well as test it.
uint32_t& Error() { return MonitorLink.VxoError; }

// The driver's result becomes the sticky error. The byte is counted even when the driver refuses
// it, so a failed send also ends the state that VxoFreshFromFullConnect tests for.
uint32_t SendByteAs(uint8_t byte, int kind) {
  if (Error() != 0) return Error();
  uint32_t start = host::Tick();
  int result = VxePutCharCommonDriver(byte);
  ++MonitorLink.sentCount;
  Error() = static_cast<uint32_t>(result);
  VxoLogByte(kLogSend, kind, byte, result);
  if (result != 0) {
    VxoLogErrorGroup("VxoSndByte()", Error(), start, kByteTimeoutMs, host::Tick(), "VxoSndByte()", "data", byte);
  }
  return Error();
}

// When an error already stands, *byte is left untouched, so callers must initialise it. A receive
// that fails here stores 0.
uint32_t ReceiveByteAs(uint8_t* byte, int kind) {
  if (Error() != 0) return Error();
  uint8_t value = 0;
  uint32_t start = host::Tick();
  int result = VxeGetCharCommonDriver(&value, static_cast<int>(kByteTimeoutMs));
  Error() = static_cast<uint32_t>(result);
  VxoLogByte(kLogReceive, kind, value, result);
  if (result != 0) {
    VxoLogErrorGroup("VxoRcvByte()", Error(), start, kByteTimeoutMs, host::Tick(), "VxoRcvByte()", "data", value);
    value = 0;
  }
  *byte = value;
  return Error();
}

uint32_t SendAddress(uint32_t address) { return VxoSndDword(address); }

// Only the arrival of the acknowledge byte matters here; its value is dropped.
uint32_t Ack() {
  uint8_t ack;
  return VxoRcvAck(&ack, kByteTimeoutMs);
}

// One past the last address: no block may be sent with this as its end, which the wire
// would carry as 0.
constexpr uint64_t kSpaceEnd = 0x100000000ull;

// CommandsForUnit picks rows by position, so the order 1, 2, 4 must stay.
constexpr UnitCommands kUnitCommands[] = {
    {1, kCmdRead8, kCmdWrite8, kCmdFill8, kCmdIoRead8, kCmdIoWrite8, 0xFFu},
    {2, kCmdRead16, kCmdWrite16, kCmdFill16, kCmdIoRead16, kCmdIoWrite16, 0xFFFFu},
    {4, kCmdRead32, kCmdWrite32, kCmdFill32, kCmdIoRead32, kCmdIoWrite32, 0xFFFFFFFFu},
};

// Brings a caller's size to 1, 2 or 4, because the masks built from it below need a power of two.
int NormalUnit(int unit) { return CommandsForUnit(unit).unit; }

uint32_t AlignDown(uint32_t address, int unit) { return address & ~(static_cast<uint32_t>(unit) - 1); }

// The address of the last unit below the top of the space.
uint32_t TopUnit(int unit) { return static_cast<uint32_t>(kSpaceEnd - static_cast<uint32_t>(unit)); }

// The sum needs 64 bits: 0xFFFFFFF0 + 0x10 is 0x100000000 here but would be 0 in 32 bits. An empty
// range never counts as reaching the top.
bool ReachesTop(uint32_t start, uint32_t length) { return length > 0 && start + static_cast<uint64_t>(length) == kSpaceEnd; }

uint32_t SendValue(uint32_t value, int unit) {
  if (unit == 4) return VxoSndDword(value);
  if (unit == 2) return VxoSndWord(static_cast<uint16_t>(value));
  return VxoSndByte(static_cast<uint8_t>(value));
}

uint32_t ReceiveValue(int unit) {
  if (unit == 4) {
    uint32_t value = 0;
    VxoRcvDword(&value);
    return value;
  }
  if (unit == 2) {
    uint16_t half = 0;
    VxoRcvWord(&half);
    return half;
  }
  uint8_t byte = 0;
  VxoRcvByte(&byte);
  return byte;
}

// One unit read with its own command, never through the read cache.
uint32_t ReadUnitDirect(uint32_t address, int unit) {
  const UnitCommands& c = CommandsForUnit(unit);
  VxoSndCommand(c.read);
  SendAddress(AlignDown(address, c.unit));
  uint32_t value = ReceiveValue(c.unit);
  Ack();
  // After a failed exchange the value may be only partly received, so 0 is returned instead.
  return Error() == 0 ? value & c.mask : 0;
}

// The bytes before the first unit boundary and after the last one, within the length.
struct BlockSplit {
  uint32_t head = 0;
  uint32_t middle = 0;
  uint32_t tail = 0;
};

// With unit 4, start 0x1003 and length 10, the head is 1 byte, the end 0x100D gives a tail of 1,
// and the middle is 8 bytes from 0x1004. A range too short to reach a boundary is all head: start
// 0x1001 and length 2 give head 2, middle 0, tail 0.
BlockSplit SplitBlock(uint32_t start, uint32_t length, int unit) {
  BlockSplit split;
  if (unit == 1) {
    split.middle = length;
    return split;
  }
  uint32_t align = static_cast<uint32_t>(unit) - 1;
  split.head = std::min(length, (static_cast<uint32_t>(unit) - (start & align)) & align);
  // For a range ending at the top of the space this wraps to 0, which correctly yields no tail.
  uint32_t end = start + length;
  split.tail = std::min(end & align, length - split.head);
  split.middle = length - split.head - split.tail;
  return split;
}

// The unit-aligned middle of a block read: one 'P'. A middle that ends at the top of the
// space leaves its last unit to the single read, which needs no end address.
void ReceiveMiddle(uint32_t start, uint8_t* out, uint32_t count, int unit) {
  // For unit 4, start 0xFFFFFFF0 and count 16, the block covers 12 bytes up to 0xFFFFFFFC and the
  // last word is read alone. A middle of just that last unit sends no block command at all.
  const bool top = ReachesTop(start, count);
  const uint32_t blockBytes = top ? count - static_cast<uint32_t>(unit) : count;
  if (blockBytes > 0) {
    VxoSndCommand(kCmdBlockRead);
    SendAddress(start);
    SendAddress(start + blockBytes);
    uint32_t done = 0;
    while (Error() == 0 && done < blockBytes) {
      // The driver takes its count as an int, while a block can be almost 4 GB long, so the data
      // is fetched in pieces of at most 1 GB. The monitor still sees a single command.
      int piece = static_cast<int>(std::min<uint32_t>(blockBytes - done, 1u << 30));
      uint32_t began = host::Tick();
      int result = VxeGetBlockCommonDriver(out + done, piece, static_cast<int>(kByteTimeoutMs));
      if (result != 0) {
        Error() = static_cast<uint32_t>(result);
        VxoLogErrorGroup("VxoRcvBlock()", 0, began, kByteTimeoutMs, host::Tick(), "VxoRcvBlock() ", "VxoError", Error());
      }
      done += static_cast<uint32_t>(piece);
    }
    Ack();
  }
  // This read must bypass the cache: filling the topmost cache line comes through here, and a
  // cached read would start that same fill again without end.
  if (top && Error() == 0) StoreLittleEndian(out + blockBytes, ReadUnitDirect(TopUnit(unit), unit), unit);
}

// One chunk of a block write: one 'Q', or a single write for a last unit at the top of the space.
constexpr int kBlockWriteHeader = 9;  // the command byte, the start and the end address
// The count must not exceed kBlockWriteChunk, which is all the frame has room for, and start and
// count must lie on the unit grid.
void SendChunk(uint32_t start, const uint8_t* data, uint32_t count, int unit) {
  const bool top = ReachesTop(start, count);
  const uint32_t blockBytes = top ? count - static_cast<uint32_t>(unit) : count;
  if (blockBytes > 0) {
    // The frame goes straight to the driver, past the error test in SendByteAs, so a failed link
    // has to be caught here.
    if (Error() != 0) return;
    // The command, its two addresses and the data leave in one write: a port that gets them
    // piecemeal may let the line stand idle between them.
    uint8_t frame[kBlockWriteHeader + kBlockWriteChunk];
    frame[0] = kCmdBlockWrite;
    StoreLittleEndian(frame + 1, start, 4);
    StoreLittleEndian(frame + 5, start + blockBytes, 4);
    std::memcpy(frame + kBlockWriteHeader, data, blockBytes);
    uint32_t began = host::Tick();
    int result = VxePutBlockCommonDriver(frame, static_cast<int>(kBlockWriteHeader + blockBytes));
    // The nine header bytes are counted and logged one by one as if sent singly; the data bytes
    // are neither counted nor logged.
    for (int i = 0; i < kBlockWriteHeader; ++i) {
      ++MonitorLink.sentCount;
      VxoLogByte(kLogSend, i == 0 ? kLogCommand : kLogData, frame[i], result);
    }
    if (result != 0) {
      Error() = static_cast<uint32_t>(result);
      VxoLogErrorGroup("VxoSndBlock()", 0, began, kByteTimeoutMs, host::Tick(), "VxoSndBlock() ", "VxoError", Error());
      return;
    }
    Ack();
  }
  if (top && Error() == 0) VxoWriteMemoryUnit(TopUnit(unit), LoadLittleEndian(data + blockBytes, unit), unit);
}

// Reads fill acknowledgements until the closing one. The monitor sends other bytes while it
// works; one that is still busy when the time for a fill has passed has failed.
void FinishFill() {
  // The limit covers the whole fill, not just the gap between two bytes. It is tested after each
  // byte that is not the closing one, so a byte arriving just before the limit still allows one
  // more full wait.
  const uint32_t start = host::Tick();
  uint8_t ack = 0xFF;
  while (Error() == 0 && VxoRcvAck(&ack, kFillAckTimeoutMs) == 0 && ack != kFillDoneAck) {
    if (host::Tick() - start >= kFillAckTimeoutMs) {
      Error() = kErrSequence;
      VxoLogErrorGroup("VxoFillMemory()", kErrSequence, start, kFillAckTimeoutMs, host::Tick(), "VxoFillMemory()",
                       "Ack.code", ack);
    }
  }
}

}  // namespace

uint32_t VxoSndByte(uint8_t byte) { return SendByteAs(byte, kLogData); }
uint32_t VxoRcvByte(uint8_t* byte) { return ReceiveByteAs(byte, kLogData); }
uint32_t VxoSndCommand(uint8_t byte) { return SendByteAs(byte, kLogCommand); }

// Low byte first. The first result can be ignored, since after a failure the second call sends
// nothing and returns the same error.
uint32_t VxoSndWord(uint16_t value) {
  SendByteAs(static_cast<uint8_t>(value), kLogData);
  return SendByteAs(static_cast<uint8_t>(value >> 8), kLogData);
}

// 0x12345678 leaves as 78 56 34 12.
uint32_t VxoSndDword(uint32_t value) {
  VxoSndWord(static_cast<uint16_t>(value));
  return VxoSndWord(static_cast<uint16_t>(value >> 16));
}

// The halves start at 0 because a receive under a standing error does not write them. After a
// failure *value may hold only the low byte, so callers must look at the error before using it.
uint32_t VxoRcvWord(uint16_t* value) {
  uint8_t low = 0, high = 0;
  ReceiveByteAs(&low, kLogData);
  ReceiveByteAs(&high, kLogData);
  *value = static_cast<uint16_t>(low | high << 8);
  return Error();
}

uint32_t VxoRcvDword(uint32_t* value) {
  uint16_t low = 0, high = 0;
  VxoRcvWord(&low);
  VxoRcvWord(&high);
  *value = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
  return Error();
}

// Unlike the data receive, a failure is recorded as kErrSequence whatever code the driver gave.
// Under a standing error *ack is 0xFF, which cannot be mistaken for kFillDoneAck.
uint32_t VxoRcvAck(uint8_t* ack, uint32_t timeoutMs) {
  *ack = 0xFF;
  if (Error() != 0) return Error();
  uint32_t start = host::Tick();
  int result = VxeGetCharCommonDriver(ack, static_cast<int>(timeoutMs));
  VxoLogByte(kLogReceive, kLogResponse, *ack, result);
  if (result != 0) {
    Error() = kErrSequence;
    VxoLogErrorGroup("VxoRcvAck()", kErrSequence, start, timeoutMs, host::Tick(), "VxoRcvAck() ", "Ack.code", *ack);
  }
  return Error();
}

const UnitCommands& CommandsForUnit(int unit) {
  return unit == 4 ? kUnitCommands[2] : unit == 2 ? kUnitCommands[1] : kUnitCommands[0];
}

// Head and tail bytes may come from the read cache, while the aligned middle is always fetched
// from the monitor. After an error the rest of the buffer is left as it was.
uint32_t VxoRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, int unit) {
  if (Error() != 0) return Error();
  // Bytes from start to the top, in 64 bits so that start 0 gives the full 0x100000000. With start
  // 0xFFFFFFF8 and length 16, 8 bytes are read there and 8 from address 0; the second call starts
  // at 0 and cannot split again.
  const uint64_t room = kSpaceEnd - start;
  if (length > room) {
    // The range runs over the top of the space and goes on from address 0.
    VxoRcvBlock(start, buffer, static_cast<uint32_t>(room), unit);
    return VxoRcvBlock(0, buffer + room, length - static_cast<uint32_t>(room), unit);
  }
  unit = NormalUnit(unit);
  BlockSplit split = SplitBlock(start, length, unit);
  uint32_t value = 0;
  for (uint32_t i = 0; i < split.head && Error() == 0; ++i) {
    VxoReadMemoryAny(start + i, &value, 1);
    buffer[i] = static_cast<uint8_t>(value);
  }
  if (split.middle > 0 && Error() == 0) ReceiveMiddle(start + split.head, buffer + split.head, split.middle, unit);
  uint32_t tailStart = split.head + split.middle;
  for (uint32_t i = 0; i < split.tail && Error() == 0; ++i) {
    VxoReadMemoryAny(start + tailStart + i, &value, 1);
    buffer[tailStart + i] = static_cast<uint8_t>(value);
  }
  return Error();
}

// Wraps and splits like VxoRcvBlock, but sends the middle in acknowledged chunks, so a failure can
// leave the earlier chunks written.
uint32_t VxoSndBlock(uint32_t start, const uint8_t* data, uint32_t length, int unit) {
  if (Error() != 0) return Error();
  const uint64_t room = kSpaceEnd - start;
  if (length > room) {
    VxoSndBlock(start, data, static_cast<uint32_t>(room), unit);
    return VxoSndBlock(0, data + room, length - static_cast<uint32_t>(room), unit);
  }
  unit = NormalUnit(unit);
  BlockSplit split = SplitBlock(start, length, unit);
  for (uint32_t i = 0; i < split.head && Error() == 0; ++i) VxoWriteMemoryAny(start + i, data[i], 1);
  for (uint32_t done = 0; done < split.middle && Error() == 0;) {
    // The chunk size is a multiple of every unit, so each chunk starts and ends on the unit grid.
    uint32_t count = std::min<uint32_t>(split.middle - done, kBlockWriteChunk);
    SendChunk(start + split.head + done, data + split.head + done, count, unit);
    done += count;
  }
  uint32_t tailStart = split.head + split.middle;
  for (uint32_t i = 0; i < split.tail && Error() == 0; ++i) {
    VxoWriteMemoryAny(start + tailStart + i, data[tailStart + i], 1);
  }
  return Error();
}

// An address off the unit grid is rounded down, not refused; VxoReadMemoryAny is the one that
// handles such addresses. A returned 0 may be data or a failure, and only the error word tells
// which.
uint32_t VxoReadMemoryUnit(uint32_t address, int unit) {
  unit = NormalUnit(unit);
  address = AlignDown(address, unit);
  if (Error() != 0) return 0;
  VxoReadCacheLine& cache = MonitorLink.VxoReadCache;
  if (!cache.enabled) return ReadUnitDirect(address, unit);
  // Units are aligned and the line is 16 bytes on a 16-byte boundary, so a unit never straddles
  // two lines.
  if (!cache.valid || address < cache.low || address + static_cast<uint32_t>(unit) - 1 > cache.high) {
    // Marked invalid before the refill, so that a transfer that breaks off cannot leave a
    // half-filled line in use.
    cache.valid = false;
    cache.low = address & ~0xFu;
    cache.high = address | 0xFu;
    if (VxoRcvBlock(cache.low, cache.bytes, sizeof cache.bytes, 1) != 0) return 0;
    cache.valid = true;
  }
  return LoadLittleEndian(cache.bytes + (address & 0xF), unit);
}

uint32_t VxoReadMemoryAny(uint32_t address, uint32_t* value, int unit) {
  unit = NormalUnit(unit);
  uint32_t k = address & (static_cast<uint32_t>(unit) - 1);
  if (unit == 1 || k == 0) {
    *value = VxoReadMemoryUnit(address, unit);
  } else if (unit == 2) {
    // At 0x1001 the result is the high byte of the halfword at 0x1000 and the low byte of the one
    // at 0x1002.
    uint32_t first = VxoReadMemoryUnit(address & ~1u, 2);
    uint32_t second = VxoReadMemoryUnit(address + 1, 2);
    *value = (first >> 8) | (second & 0xFF) << 8;
  } else {
    // At 0x1001, k is 1: the upper three bytes of the first word move down by 8 bits and the low
    // byte of the second moves up by 24. Since k is 1 to 3, neither shift reaches 32, which would
    // be undefined.
    uint32_t first = VxoReadMemoryUnit(address & ~3u, 4);
    uint32_t second = VxoReadMemoryUnit((address + 4) & ~3u, 4);
    *value = first >> (8 * k) | second << (32 - 8 * k);
  }
  if (Error() != 0) *value = 0;
  return Error();
}

// Writes to the monitor without touching the read cache. The address is rounded down to the unit,
// and bits of the value above the unit are not sent.
uint32_t VxoWriteMemoryUnit(uint32_t address, uint32_t value, int unit) {
  const UnitCommands& c = CommandsForUnit(unit);
  VxoSndCommand(c.write);
  SendAddress(AlignDown(address, c.unit));
  SendValue(value, c.unit);
  return Ack();
}

// An address off the grid takes a read and a write for each of the two units it touches, so the
// neighbouring bytes are kept but the write is not atomic. If a read fails and gives 0, the sticky
// error stops the following write, so that 0 never reaches memory.
uint32_t VxoWriteMemoryAny(uint32_t address, uint32_t value, int unit) {
  unit = NormalUnit(unit);
  uint32_t k = address & (static_cast<uint32_t>(unit) - 1);
  if (unit == 1 || k == 0) return VxoWriteMemoryUnit(address, value, unit);
  if (unit == 2) {
    uint32_t first = VxoReadMemoryUnit(address & ~1u, 2);
    VxoWriteMemoryUnit(address & ~1u, (first & 0xFF) | (value & 0xFF) << 8, 2);
    uint32_t second = VxoReadMemoryUnit(address + 1, 2);
    return VxoWriteMemoryUnit(address + 1, (second & 0xFF00) | ((value >> 8) & 0xFF), 2);
  }
  uint32_t shift = 8 * k;
  // For k = 1 the mask is 0xFF: the first word keeps its low byte and takes the value shifted up
  // by 8, and the second keeps its upper three bytes and takes the value's top byte.
  uint32_t lowMask = (1u << shift) - 1;
  uint32_t first = VxoReadMemoryUnit(address & ~3u, 4);
  VxoWriteMemoryUnit(address & ~3u, (first & lowMask) | value << shift, 4);
  uint32_t second = VxoReadMemoryUnit((address + 4) & ~3u, 4);
  return VxoWriteMemoryUnit((address + 4) & ~3u, (second & ~lowMask) | value >> (32 - shift), 4);
}

// A range that wraps is filled in two calls. The pattern stays in step across the wrap, because
// the top of the space is a multiple of each unit.
uint32_t VxoFillMemory(uint32_t start, uint32_t value, uint32_t length, int unit) {
  if (Error() != 0) return Error();
  const uint64_t room = kSpaceEnd - start;
  if (length > room) {
    VxoFillMemory(start, value, static_cast<uint32_t>(room), unit);
    return VxoFillMemory(0, value, length - static_cast<uint32_t>(room), unit);
  }
  const UnitCommands& c = CommandsForUnit(unit);
  unit = c.unit;
  BlockSplit split = SplitBlock(start, length, unit);
  // The pattern lies on the unit grid of the address space, as the wide fill lays it down;
  // the bytes outside the grid are written one by one.
  auto patternByte = [&](uint32_t address) {
    // With unit 4 and value 0x44332211, address 0x1003 gets 0x44 and 0x1004 gets 0x11, wherever
    // the fill starts.
    return static_cast<uint8_t>(value >> (8 * (address & (static_cast<uint32_t>(unit) - 1))));
  };
  for (uint32_t i = 0; i < split.head && Error() == 0; ++i) VxoWriteMemoryUnit(start + i, patternByte(start + i), 1);
  if ((unit == 1 || split.middle > 0) && Error() == 0) {
    uint32_t middleStart = start + split.head;
    // A fill that ends at the top of the space leaves its last unit to a single write.
    const bool top = ReachesTop(middleStart, split.middle);
    const uint32_t fillBytes = top ? split.middle - static_cast<uint32_t>(unit) : split.middle;
    if (fillBytes > 0 || !top) {
      VxoSndCommand(c.fill);
      SendAddress(middleStart);
      SendAddress(middleStart + fillBytes);
      // The value travels as four bytes for all three fill sizes, unlike the single writes, which
      // send only the unit's own bytes.
      VxoSndDword(value & c.mask);
      FinishFill();
    }
    if (top && Error() == 0) VxoWriteMemoryUnit(TopUnit(unit), value & c.mask, unit);
  }
  uint32_t tailStart = start + split.head + split.middle;
  for (uint32_t i = 0; i < split.tail && Error() == 0; ++i) VxoWriteMemoryUnit(tailStart + i, patternByte(tailStart + i), 1);
  return Error();
}

// I/O reads go to the monitor each time and never through the cache. The buffer receives 1, 2 or 4
// bytes, low byte first, and zeros after an error.
uint32_t VxoInIo(uint32_t address, uint8_t* value, int unit) {
  const UnitCommands& c = CommandsForUnit(unit);
  VxoSndCommand(c.ioRead);
  SendAddress(AlignDown(address, c.unit));
  uint32_t result = ReceiveValue(c.unit);
  Ack();
  StoreLittleEndian(value, Error() == 0 ? result : 0, c.unit);
  return Error();
}

uint32_t VxoOutIo(uint32_t address, const uint8_t* value, int unit) {
  const UnitCommands& c = CommandsForUnit(unit);
  VxoSndCommand(c.ioWrite);
  SendAddress(AlignDown(address, c.unit));
  SendValue(LoadLittleEndian(value, c.unit), c.unit);
  return Ack();
}

// The earlier answers are cleared first, so a failed query leaves zeros. On a mismatch the
// reported kind and address are kept and the error is set, which blocks all further traffic.
uint32_t VxoCheckBoard() {
  MonitorLink.romIdAddress = 0;
  MonitorLink.boardKind = 0;
  if (Error() != 0) return Error();
  VxoSndCommand(kCmdBoardQuery);
  uint32_t kind = 0, address = 0;
  VxoRcvDword(&kind);
  VxoRcvDword(&address);
  if (Error() != 0) return Error();
  MonitorLink.boardKind = kind;
  MonitorLink.romIdAddress = address;
  if (kind != MonitorLink.expectedBoardKind) Error() = kErrBoardKind;
  return Error();
}

// The monitor names the range and the expected sum, then computes the sum itself; only the two
// sums are compared here. Neither command is followed by an acknowledge byte.
uint32_t VxoCheckRomSum() {
  if (Error() != 0) return Error();
  uint32_t start = 0, end = 0, expected = 0, computed = 0;
  VxoSndCommand(kCmdRomRange);
  VxoRcvDword(&start);
  VxoRcvDword(&end);
  VxoRcvDword(&expected);
  VxoSndCommand(kCmdRomSum);
  SendAddress(start);
  SendAddress(end);
  VxoRcvDword(&computed);
  if (Error() == 0 && computed != expected) Error() = kErrRomChecksum;
  return Error();
}

// Strings A, B and C give "A", a line break, "ROM: B (C)" and another line break. Text that does
// not fit is cut, and the result is always NUL-terminated.
void VxoBuildRomIdText(const uint8_t* block, char* text, int textSize) {
  if (text == nullptr || textSize <= 0) return;
  // The three strings; one that runs to the end of the block ends there, a missing one is empty.
  const char* parts[3] = {"", "", ""};
  size_t lengths[3] = {0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 3 && at < kRomIdSize; ++i) {
    const char* begin = reinterpret_cast<const char*>(block) + at;
    size_t length = strnlen(begin, kRomIdSize - at);
    parts[i] = begin;
    lengths[i] = length;
    // Steps over the NUL. After a string that fills the rest of the block this lies past the end,
    // and the loop stops.
    at += length + 1;
  }
  std::string out;
  out.append(parts[0], lengths[0]);
  out += "\nROM: ";
  out.append(parts[1], lengths[1]);
  out += " (";
  out.append(parts[2], lengths[2]);
  out += ")\n";
  size_t copy = std::min(out.size(), static_cast<size_t>(textSize) - 1);
  std::memcpy(text, out.data(), copy);
  text[copy] = '\0';
}

// Needs the address that VxoCheckBoard stored. If the read fails, the block may be partly filled
// and the previous text stays.
uint32_t VxoReadRomId() {
  if (Error() != 0) return Error();
  std::memset(MonitorLink.romIdBlock, 0, sizeof MonitorLink.romIdBlock);
  if (VxoRcvBlock(MonitorLink.romIdAddress, MonitorLink.romIdBlock, kRomIdSize, 1) == 0) {
    VxoBuildRomIdText(MonitorLink.romIdBlock, MonitorLink.VxoRomIdText, kRomIdSize);
  }
  return Error();
}

// Sends at most one break while breakSent is set; the flag has to be cleared elsewhere before
// another can go out.
uint32_t VxoSendBreak() {
  // A link that has failed stays silent: the break would only clear the error word while
  // the monitor is out of step.
  if (MonitorLink.breakSent || Error() != 0) return Error();
  int result = VxeSendBreakCommonDriver();
  ++MonitorLink.sentCount;
  Error() = static_cast<uint32_t>(result);
  MonitorLink.VxeStatus = kLinkBreakRequested;
  MonitorLink.breakSent = true;
  VxoLogByte(kLogSend, kLogCommand, kBreakSignalByte, result);
  return Error();
}

void VxoDropReadCache() { MonitorLink.VxoReadCache.valid = false; }

void VxoDropReadCacheIfTouched(uint32_t start, uint32_t length) {
  VxoReadCacheLine& cache = MonitorLink.VxoReadCache;
  if (!cache.valid || length == 0) return;
  uint64_t first = start;
  uint64_t last = first + length - 1;
  if (last >= cache.low && first <= cache.high) cache.valid = false;
}
