// Target memory access: the map test, the read cache line while the target runs, pausing a
// running target around writes and block reads, and read-back verification.
#include "target/target_memory.h"

#include <algorithm>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "target/address_range.h"
#include "target/board_config.h"
#include "target/target_client.h"

namespace target {

TargetMemoryWords TargetMemory;
MemoryHookTable MemoryHooks;

namespace {

constexpr uint32_t kCopyBufferSize = 256;

void EmptyReadCache() { TargetMemory.ReadCacheBase = kReadCacheEmpty; }

void Pause() {
  MemoryHooks.PauseTarget();
}

void Resume() {
  MemoryHooks.ResumeTarget();
}

bool InsideRealTimeWindow(uint32_t address, uint16_t count) {
  const uint64_t base = TargetMemory.RealTimeWindowBase;
  const uint64_t last = static_cast<uint64_t>(address) + count - 1;
  return address >= base && last < base + kRealTimeWindowSize;
}

// A read of a running target that needs no pause: inside the real-time window, when the
// target access can read while the target runs.
bool ReadsAtOnce(uint32_t address, uint16_t count) {
  return InsideRealTimeWindow(address, count) && TargetMemory.ReadsWhileRunning;
}

// A read in the stopped state. A value the link could not bring is never passed on as one
// the target holds: the read gives all ones and names the failure in AccessErrorKind.
uint32_t ReadValue(uint32_t address, int size) {
  const uint32_t value = LinkReadValue(address, size);
  if (!TargetLinkFailed()) return value;
  TargetMemory.AccessErrorKind = kAccessTargetFailed;
  return size == 4 ? 0xFFFFFFFF : (1u << (8 * size)) - 1;
}

// A block that would pass FFFFFFFF (the board goes on at 0) is never sent: the caller is
// told with the address message and nothing moves.
bool BlockFitsAddressSpace(uint32_t address, uint32_t count) {
  if (RangeFitsAddressSpace(address, count)) return true;
  engine::ReportError(host::kMsgBadAddress);
  return false;
}

// The block read; true when the buffer now holds bytes read from the target.
bool ReadBlock(void* buffer, uint32_t address, uint16_t count) {
  if (count == 0) return false;
  if (!BlockFitsAddressSpace(address, count)) {
    std::memset(buffer, 0xFF, count);
    return false;
  }
  bool paused = false;
  if (TargetIsRunning() && !ReadsAtOnce(address, count)) {
    if (!engine::Co.EngineEntered) {
      // The front end draws its windows while the target runs: it never pauses it.
      std::memset(buffer, 0xFF, count);
      return false;
    }
    Pause();
    paused = true;
  }
  bool read = false;
  if (!TargetLoadCancelled()) read = LinkReadBlock(buffer, address, count) == 0;
  if (paused) Resume();
  if (!read && TargetLinkFailed()) {
    std::memset(buffer, 0xFF, count);
    TargetMemory.AccessErrorKind = kAccessTargetFailed;
  }
  return read;
}

// Reads the cache line that holds the address. The line is kept only when its bytes came
// from the target, so the 0xFF placeholder of a front-end read is never served later.
void FillReadCacheLine(uint32_t address) {
  const uint32_t base = address & ~(kReadCacheLineSize - 1);
  EmptyReadCache();
  if (ReadBlock(TargetMemory.ReadCacheBytes, base, kReadCacheLineSize)) TargetMemory.ReadCacheBase = base;
}

uint32_t ReadAssembled(uint32_t address, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(ReadTargetByte(address + static_cast<uint32_t>(i))) << (8 * i);
  return value;
}

// One write of 1, 2 or 4 bytes. A running target is paused once for the whole value, so it
// never sees a half-written one.
void WriteValue(uint32_t address, uint32_t value, int size) {
  EmptyReadCache();
  const bool running = TargetIsRunning();
  if (running) Pause();
  if (IsMappedAddress(address)) LinkWriteValue(address, value, size);
  if (running) Resume();
  if (TargetLinkFailed()) TargetMemory.AccessErrorKind = kAccessTargetFailed;
}

void WriteVerified(uint32_t address, uint32_t value, int size) {
  // An unmapped read gives all ones, so the read-back alone would pass an all-ones value.
  if (!IsMappedAddress(address)) {
    engine::Eng.ErrorFlag = 1;
    return;
  }
  WriteValue(address, value, size);
  // A write lost on the link is a failure of its own, already shown with the link's text;
  // the read-back would only bring the all-ones placeholder.
  if (TargetLinkFailed()) {
    engine::Eng.ErrorFlag = 1;
    return;
  }
  engine::AfterTargetWriteHook();
  uint32_t back = size == 1 ? ReadTargetByte(address) : size == 2 ? ReadTargetWord(address) : ReadTargetDword(address);
  const uint32_t mask = size == 4 ? 0xFFFFFFFF : (1u << (8 * size)) - 1;
  if ((back & mask) != (value & mask)) engine::Eng.ErrorFlag = 1;
}

}  // namespace

bool TargetIsRunning() {
  return MemoryHooks.TargetRunning();
}

int IsMappedAddress(uint32_t address) {
  const uint32_t* map = BoardConfig.MemoryMap;
  for (int i = 0; i < kMemoryMapRanges; ++i) {
    const uint32_t low = map[2 * i], high = map[2 * i + 1];
    if (low == 0 && high == 0) {
      if (i == 0) return 1;  // an empty map accepts every address
      break;
    }
    if (low <= address && address <= high) return i + 1;
  }
  TargetMemory.AccessErrorKind = kAccessOutsideMap;
  if (!engine::Co.EngineEntered) TargetMemory.PendingAccessError = kAccessOutsideMap;
  return 0;
}

uint16_t TakePendingAccessError() {
  const uint16_t kind = TargetMemory.PendingAccessError;
  TargetMemory.PendingAccessError = 0;
  return kind;
}

uint8_t ReadTargetByte(uint32_t address) {
  if (!IsMappedAddress(address)) return 0xFF;
  if (!TargetIsRunning()) return static_cast<uint8_t>(ReadValue(address, 1));
  const uint32_t base = TargetMemory.ReadCacheBase;
  if (base != kReadCacheEmpty && address - base < kReadCacheLineSize) return TargetMemory.ReadCacheBytes[address - base];
  FillReadCacheLine(address);
  return TargetMemory.ReadCacheBytes[address & (kReadCacheLineSize - 1)];
}

uint16_t ReadTargetWord(uint32_t address) {
  if (!IsMappedAddress(address)) return 0xFFFF;
  if (TargetIsRunning()) return static_cast<uint16_t>(ReadAssembled(address, 2));
  return static_cast<uint16_t>(ReadValue(address, 2));
}

uint32_t ReadTargetDword(uint32_t address) {
  if (!IsMappedAddress(address)) return 0xFFFFFFFF;
  if (TargetIsRunning()) return ReadAssembled(address, 4);
  return ReadValue(address, 4);
}

std::optional<uint32_t> TryReadTargetDword(uint32_t address) {
  const uint16_t savedKind = TargetMemory.AccessErrorKind, savedPending = TargetMemory.PendingAccessError;
  const bool mapped = IsMappedAddress(address) != 0;
  TargetMemory.AccessErrorKind = savedKind;
  TargetMemory.PendingAccessError = savedPending;
  if (!mapped || TargetLinkFailed()) return std::nullopt;
  // A window never pauses the target for this read.
  if (TargetIsRunning()) return std::nullopt;
  const uint32_t value = ReadTargetDword(address);
  if (TargetLinkFailed()) return std::nullopt;
  return value;
}

void WriteTargetByte(uint32_t address, uint32_t value) { WriteValue(address, value & 0xFF, 1); }
void WriteTargetWord(uint32_t address, uint32_t value) { WriteValue(address, value & 0xFFFF, 2); }
void WriteTargetDword(uint32_t address, uint32_t value) { WriteValue(address, value, 4); }

void WriteTargetByteVerified(uint32_t address, uint32_t value) { WriteVerified(address, value, 1); }
void WriteTargetWordVerified(uint32_t address, uint32_t value) { WriteVerified(address, value, 2); }
void WriteTargetDwordVerified(uint32_t address, uint32_t value) { WriteVerified(address, value, 4); }

bool ReadTargetBlock(void* buffer, uint32_t address, uint16_t count) { return ReadBlock(buffer, address, count); }

void WriteTargetBlock(const void* buffer, uint32_t address, uint16_t count) {
  if (count == 0 || !BlockFitsAddressSpace(address, count)) return;
  EmptyReadCache();
  const bool running = TargetIsRunning();
  if (running) Pause();
  if (!TargetLoadCancelled()) LinkWriteBlock(buffer, address, count);
  if (running) Resume();
}

void CopyTargetMemory(uint32_t destination, uint32_t source, uint32_t count, int direction) {
  if (count == 0) return;
  // Both ranges are checked whole before the first piece moves. Backwards, the two addresses
  // are the last bytes, so the ranges begin count - 1 bytes lower.
  const uint32_t below = count - 1;
  const bool fits = direction == 0 ? RangeFitsAddressSpace(destination, count) && RangeFitsAddressSpace(source, count)
                                   : destination >= below && source >= below;
  if (!fits) {
    engine::ReportError(host::kMsgBadAddress);
    return;
  }
  uint8_t buffer[kCopyBufferSize];
  while (count > 0) {
    const uint16_t n = static_cast<uint16_t>(std::min(count, kCopyBufferSize));
    if (direction == 0) {
      ReadTargetBlock(buffer, source, n);
      WriteTargetBlock(buffer, destination, n);
      if (engine::Eng.ErrorFlag) return;
      source += n;
      destination += n;
    } else {
      ReadTargetBlock(buffer, source - n + 1, n);
      WriteTargetBlock(buffer, destination - n + 1, n);
      source -= n;
      destination -= n;
    }
    count -= n;
  }
}

void InvalidateTargetReadCache() { EmptyReadCache(); }

}  // namespace target
