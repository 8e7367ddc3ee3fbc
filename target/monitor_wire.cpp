#include "target/little_endian.h"
#include "target/monitor_wire.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "target/link_log.h"
#include "target/monitor_link_state.h"

namespace {

uint32_t& Error() { return MonitorLink.VxoError; }

uint32_t SendByteAs(uint8_t byte, int kind) {
  if (Error() != 0) return Error();
  uint32_t start = host::Tick();
  int result = VxePutCharCommonDriver(byte);
  Error() = static_cast<uint32_t>(result);
  VxoLogByte(kLogSend, kind, byte, result);
  if (result != 0) {
    VxoLogErrorGroup("VxoSndByte()", Error(), start, kByteTimeoutMs, host::Tick(), "VxoSndByte()", "data", byte);
  }
  return Error();
}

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

uint32_t Ack() {
  uint8_t ack;
  return VxoRcvAck(&ack, kByteTimeoutMs);
}

int NormalUnit(int unit) { return unit == 2 || unit == 4 ? unit : 1; }

uint32_t Mask(int unit) { return unit == 4 ? 0xFFFFFFFFu : unit == 2 ? 0xFFFFu : 0xFFu; }

// The bytes before the first unit boundary and after the last one, within the length.
struct BlockSplit {
  uint32_t head = 0;
  uint32_t middle = 0;
  uint32_t tail = 0;
};

BlockSplit SplitBlock(uint32_t start, uint32_t length, int unit) {
  BlockSplit split;
  if (unit == 1) {
    split.middle = length;
    return split;
  }
  uint32_t align = static_cast<uint32_t>(unit) - 1;
  split.head = std::min(length, (static_cast<uint32_t>(unit) - (start & align)) & align);
  uint32_t end = start + length;
  split.tail = std::min(end & align, length - split.head);
  split.middle = length - split.head - split.tail;
  return split;
}

}  // namespace

uint32_t VxoSndByte(uint8_t byte) { return SendByteAs(byte, kLogData); }
uint32_t VxoRcvByte(uint8_t* byte) { return ReceiveByteAs(byte, kLogData); }
uint32_t VxoSndCommand(uint8_t byte) { return SendByteAs(byte, kLogCommand); }

uint32_t VxoSndWord(uint16_t value) {
  SendByteAs(static_cast<uint8_t>(value), kLogData);
  return SendByteAs(static_cast<uint8_t>(value >> 8), kLogData);
}

uint32_t VxoSndDword(uint32_t value) {
  VxoSndWord(static_cast<uint16_t>(value));
  return VxoSndWord(static_cast<uint16_t>(value >> 16));
}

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

uint32_t VxoRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, int unit) {
  if (Error() != 0) return Error();
  unit = NormalUnit(unit);
  BlockSplit split = SplitBlock(start, length, unit);
  uint32_t value = 0;
  for (uint32_t i = 0; i < split.head && Error() == 0; ++i) {
    VxoReadMemoryAny(start + i, &value, 1);
    buffer[i] = static_cast<uint8_t>(value);
  }
  if (split.middle > 0 && Error() == 0) {
    uint32_t middleStart = start + split.head;
    VxoSndCommand(kCmdBlockRead);
    SendAddress(middleStart);
    SendAddress(middleStart + split.middle);
    uint32_t done = 0;
    while (Error() == 0 && done < split.middle) {
      int count = static_cast<int>(std::min<uint32_t>(split.middle - done, 1u << 30));
      uint32_t began = host::Tick();
      int result = VxeGetBlockCommonDriver(buffer + split.head + done, count, static_cast<int>(kByteTimeoutMs));
      if (result != 0) {
        Error() = static_cast<uint32_t>(result);
        VxoLogErrorGroup("VxoRcvBlock()", 0, began, kByteTimeoutMs, host::Tick(), "VxoRcvBlock() ", "VxoError", Error());
      }
      done += static_cast<uint32_t>(count);
    }
    Ack();
  }
  uint32_t tailStart = split.head + split.middle;
  for (uint32_t i = 0; i < split.tail && Error() == 0; ++i) {
    VxoReadMemoryAny(start + tailStart + i, &value, 1);
    buffer[tailStart + i] = static_cast<uint8_t>(value);
  }
  return Error();
}

uint32_t VxoSndBlock(uint32_t start, const uint8_t* data, uint32_t length, int unit) {
  if (Error() != 0) return Error();
  unit = NormalUnit(unit);
  BlockSplit split = SplitBlock(start, length, unit);
  for (uint32_t i = 0; i < split.head && Error() == 0; ++i) VxoWriteMemoryAny(start + i, data[i], 1);
  uint32_t done = 0;
  while (done < split.middle && Error() == 0) {
    uint32_t count = std::min<uint32_t>(split.middle - done, kBlockWriteChunk);
    uint32_t chunkStart = start + split.head + done;
    VxoSndCommand(kCmdBlockWrite);
    SendAddress(chunkStart);
    SendAddress(chunkStart + count);
    if (Error() != 0) break;
    uint32_t began = host::Tick();
    int result = VxePutBlockCommonDriver(data + split.head + done, static_cast<int>(count));
    if (result != 0) {
      Error() = static_cast<uint32_t>(result);
      VxoLogErrorGroup("VxoSndBlock()", 0, began, kByteTimeoutMs, host::Tick(), "VxoSndBlock() ", "VxoError", Error());
      break;
    }
    Ack();
    done += count;
  }
  uint32_t tailStart = split.head + split.middle;
  for (uint32_t i = 0; i < split.tail && Error() == 0; ++i) {
    VxoWriteMemoryAny(start + tailStart + i, data[tailStart + i], 1);
  }
  return Error();
}

uint32_t VxoReadMemoryUnit(uint32_t address, int unit) {
  unit = NormalUnit(unit);
  address &= ~(static_cast<uint32_t>(unit) - 1);
  if (Error() != 0) return 0;
  VxoReadCacheLine& cache = MonitorLink.VxoReadCache;
  if (!cache.enabled) {
    uint32_t value = 0;
    if (unit == 4) {
      VxoSndCommand(kCmdRead32);
      SendAddress(address);
      VxoRcvDword(&value);
    } else if (unit == 2) {
      uint16_t half = 0;
      VxoSndCommand(kCmdRead16);
      SendAddress(address);
      VxoRcvWord(&half);
      value = half;
    } else {
      uint8_t byte = 0;
      VxoSndCommand(kCmdRead8);
      SendAddress(address);
      VxoRcvByte(&byte);
      value = byte;
    }
    Ack();
    return Error() == 0 ? value & Mask(unit) : 0;
  }
  if (!cache.valid || address < cache.low || address + static_cast<uint32_t>(unit) - 1 > cache.high) {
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
    uint32_t first = VxoReadMemoryUnit(address & ~1u, 2);
    uint32_t second = VxoReadMemoryUnit(address + 1, 2);
    *value = (first >> 8) | (second & 0xFF) << 8;
  } else {
    uint32_t first = VxoReadMemoryUnit(address & ~3u, 4);
    uint32_t second = VxoReadMemoryUnit((address + 4) & ~3u, 4);
    *value = first >> (8 * k) | second << (32 - 8 * k);
  }
  if (Error() != 0) *value = 0;
  return Error();
}

uint32_t VxoWriteMemoryUnit(uint32_t address, uint32_t value, int unit) {
  unit = NormalUnit(unit);
  if (unit == 4) {
    VxoSndCommand(kCmdWrite32);
    SendAddress(address & ~3u);
    VxoSndDword(value);
  } else if (unit == 2) {
    VxoSndCommand(kCmdWrite16);
    SendAddress(address & ~1u);
    VxoSndWord(static_cast<uint16_t>(value));
  } else {
    VxoSndCommand(kCmdWrite8);
    SendAddress(address);
    VxoSndByte(static_cast<uint8_t>(value));
  }
  return Ack();
}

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
  uint32_t lowMask = (1u << shift) - 1;
  uint32_t first = VxoReadMemoryUnit(address & ~3u, 4);
  VxoWriteMemoryUnit(address & ~3u, (first & lowMask) | value << shift, 4);
  uint32_t second = VxoReadMemoryUnit((address + 4) & ~3u, 4);
  return VxoWriteMemoryUnit((address + 4) & ~3u, (second & ~lowMask) | value >> (32 - shift), 4);
}

uint32_t VxoFillMemory(uint32_t start, uint32_t value, uint32_t length, int unit) {
  if (Error() != 0) return Error();
  unit = NormalUnit(unit);
  BlockSplit split = SplitBlock(start, length, unit);
  // The pattern lies on the unit grid of the address space, as the wide fill lays it down;
  // the bytes outside the grid are written one by one.
  auto patternByte = [&](uint32_t address) {
    return static_cast<uint8_t>(value >> (8 * (address & (static_cast<uint32_t>(unit) - 1))));
  };
  for (uint32_t i = 0; i < split.head && Error() == 0; ++i) VxoWriteMemoryUnit(start + i, patternByte(start + i), 1);
  if ((unit == 1 || split.middle > 0) && Error() == 0) {
    uint32_t middleStart = start + split.head;
    VxoSndCommand(unit == 4 ? kCmdFill32 : unit == 2 ? kCmdFill16 : kCmdFill8);
    SendAddress(middleStart);
    SendAddress(middleStart + split.middle);
    VxoSndDword(value & Mask(unit));
    uint8_t ack = 0xFF;
    while (Error() == 0 && VxoRcvAck(&ack, kFillAckTimeoutMs) == 0 && ack != 0) {
    }
  }
  uint32_t tailStart = start + split.head + split.middle;
  for (uint32_t i = 0; i < split.tail && Error() == 0; ++i) VxoWriteMemoryUnit(tailStart + i, patternByte(tailStart + i), 1);
  return Error();
}

uint32_t VxoInIo(uint32_t address, uint8_t* value, int unit) {
  unit = NormalUnit(unit);
  uint32_t result = 0;
  if (unit == 4) {
    VxoSndCommand(kCmdIoRead32);
    SendAddress(address & ~3u);
    VxoRcvDword(&result);
  } else if (unit == 2) {
    uint16_t half = 0;
    VxoSndCommand(kCmdIoRead16);
    SendAddress(address & ~1u);
    VxoRcvWord(&half);
    result = half;
  } else {
    uint8_t byte = 0;
    VxoSndCommand(kCmdIoRead8);
    SendAddress(address);
    VxoRcvByte(&byte);
    result = byte;
  }
  Ack();
  StoreLittleEndian(value, Error() == 0 ? result : 0, unit);
  return Error();
}

uint32_t VxoOutIo(uint32_t address, const uint8_t* value, int unit) {
  unit = NormalUnit(unit);
  uint32_t v = LoadLittleEndian(value, unit);
  if (unit == 4) {
    VxoSndCommand(kCmdIoWrite32);
    SendAddress(address & ~3u);
    VxoSndDword(v);
  } else if (unit == 2) {
    VxoSndCommand(kCmdIoWrite16);
    SendAddress(address & ~1u);
    VxoSndWord(static_cast<uint16_t>(v));
  } else {
    VxoSndCommand(kCmdIoWrite8);
    SendAddress(address);
    VxoSndByte(static_cast<uint8_t>(v));
  }
  return Ack();
}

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

uint32_t VxoReadRomId() {
  if (Error() != 0) return Error();
  std::memset(MonitorLink.romIdBlock, 0, sizeof MonitorLink.romIdBlock);
  if (VxoRcvBlock(MonitorLink.romIdAddress, MonitorLink.romIdBlock, kRomIdSize, 1) == 0) {
    VxoBuildRomIdText(MonitorLink.romIdBlock, MonitorLink.VxoRomIdText, kRomIdSize);
  }
  return Error();
}

uint32_t VxoSendBreak() {
  // A link that has failed stays silent: the break would only clear the error word while
  // the monitor is out of step.
  if (MonitorLink.breakSent || Error() != 0) return Error();
  int result = VxeSendBreakCommonDriver();
  Error() = static_cast<uint32_t>(result);
  MonitorLink.VxeStatus = 3;
  MonitorLink.breakSent = true;
  VxoLogByte(kLogSend, kLogCommand, 0xFE, result);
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
