#pragma once
// Target memory and I/O space for the whole debugger: every access is tested against the
// memory map; while the target runs, byte reads go through a 16-byte cache line, block reads
// inside the real-time window need no pause (where the target access can read a running
// target), and everything else pauses the target.
#include <cstdint>
#include <optional>

#include "host/hook.h"
#include "target/run_control_engine.h"
#include "target/target_client_engine.h"

namespace target {

constexpr uint16_t kAccessOutsideMap = 3;
constexpr uint16_t kAccessTargetFailed = 4;  // the board could not be reached: the link has failed
constexpr uint32_t kReadCacheEmpty = 0xFFFFFFFF;
constexpr uint32_t kReadCacheLineSize = 16;
constexpr uint32_t kRealTimeWindowSize = 1024;

struct TargetMemoryWords {
  uint16_t AccessErrorKind = 0;  // 3: the last failed access lay outside the memory map; 4: it failed on the link
  uint32_t ReadCacheBase = kReadCacheEmpty;
  uint8_t ReadCacheBytes[kReadCacheLineSize] = {};
  uint32_t RealTimeWindowBase = 0;
  // A map error of an access made outside engine code (a window drawn while the engine
  // waits), reported at the engine's next wait for a key.
  uint16_t PendingAccessError = 0;
  // Set where the target access below can read memory while the target runs. The monitor
  // link cannot (it answers nothing but the break and the sync while the target runs), so
  // with it the real-time window is read like any other memory.
  bool ReadsWhileRunning = false;
};
extern TargetMemoryWords TargetMemory;

// Run control's part in memory access. Not built: the run state of the engine's stand-in, and
// no pause.
struct MemoryHookTable {
  host::Hook<bool()> TargetRunning{"TargetRunning", [] { return (TargetRunState() & 1) != 0; }};
  // Stops a running target for an access; ResumeTarget starts it again only when
  // PauseTarget stopped it.
  host::Hook<void()> PauseTarget{"PauseTarget"};
  host::Hook<void()> ResumeTarget{"ResumeTarget"};
};
extern MemoryHookTable MemoryHooks;

bool TargetIsRunning();

// Non-zero (the range's number from 1) when the address lies in a map range or the map is
// empty; 0 with AccessErrorKind 3 otherwise.
int IsMappedAddress(uint32_t address);
// The pending access error (0 when none), which is cleared.
uint16_t TakePendingAccessError();

// Reads give all ones (and AccessErrorKind) outside the map and when the link has failed.
uint8_t ReadTargetByte(uint32_t address);
uint16_t ReadTargetWord(uint32_t address);
uint32_t ReadTargetDword(uint32_t address);
// For a window that marks what it could not read: the dword, or nothing when the address lies
// outside the map, while the target runs (it is never paused for this) or when the link has
// failed. A map miss is not left pending as an error.
std::optional<uint32_t> TryReadTargetDword(uint32_t address);
void WriteTargetByte(uint32_t address, uint32_t value);
void WriteTargetWord(uint32_t address, uint32_t value);
void WriteTargetDword(uint32_t address, uint32_t value);
// Write, then read back: ErrorFlag 1 when the value did not stick (or lies outside the map).
// A write the link lost sets ErrorFlag with AccessErrorKind 4 and is not read back.
void WriteTargetByteVerified(uint32_t address, uint32_t value);
void WriteTargetWordVerified(uint32_t address, uint32_t value);
void WriteTargetDwordVerified(uint32_t address, uint32_t value);

// A block that would pass FFFFFFFF is refused with the address message (ErrorFlag, or the
// pending message outside engine code): nothing is sent, and a read gives all ones. A read
// gives true when the buffer holds bytes read from the target: false for a refused block, a
// cancelled load, a running target the front end would have to pause, or an error of the
// link (the buffer then holds all ones when the link has failed).
bool ReadTargetBlock(void* buffer, uint32_t address, uint16_t count);
void WriteTargetBlock(const void* buffer, uint32_t address, uint16_t count);
// Moves target memory through a 256-byte buffer. Backwards (direction non-zero), destination
// and source are the last byte addresses of the two ranges. Both ranges are checked whole
// first: one that would pass either end of the address space moves nothing (address message).
void CopyTargetMemory(uint32_t destination, uint32_t source, uint32_t count, int direction);

// I/O space. Failed reads give 0.
uint8_t TargetInByte(uint32_t address);
uint16_t TargetInWord(uint32_t address);
uint32_t TargetInDword(uint32_t address);
void TargetOutByte(uint32_t address, uint32_t value);
void TargetOutWord(uint32_t address, uint32_t value);
void TargetOutDword(uint32_t address, uint32_t value);

}  // namespace target
