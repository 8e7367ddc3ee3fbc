#pragma once
// Host files of the target's system calls 3 to 8: create, open, close, read, write and seek
// on files of the host, with the target's buffers moved through the monitor link in pieces of
// 4096 bytes. A target reaches only the files it opened itself, at most 16 at a time, and
// only regular files beneath the work folder (the current directory).
#include <cstdint>

namespace target {

constexpr int kHostFileLimit = 16;
constexpr uint32_t kHostBufferSize = 4096;
constexpr uint32_t kHostCallFailed = 0xFFFFFFFF;

// Call codes.
enum : uint32_t {
  kCallPutChar = 0, kCallGetKey = 1, kCallPutString = 2, kCallCreate = 3, kCallOpen = 4, kCallClose = 5,
  kCallRead = 6, kCallWrite = 7, kCallSeek = 8,
};
// Flags of the open call and the sharing bit of its mode.
enum : uint32_t {
  kOpenWriteOnly = 0x0001, kOpenReadWrite = 0x0002, kOpenAppend = 0x0008, kOpenCreate = 0x0100,
  kOpenTruncate = 0x0200, kOpenExclusive = 0x0400, kModeShareWrite = 0x80,
};

struct HostFileTableWords {
  int Handles[kHostFileLimit];  // the system's descriptors, -1 for a free slot
  uint16_t OpenCount = 0;
  uint8_t Buffer[kHostBufferSize] = {};
  HostFileTableWords() {
    for (int& h : Handles) h = -1;
  }
};
extern HostFileTableWords HostFiles;

// Serves call 3 to 8 with its argument block at the target address; the result for r2.
uint32_t ServiceHostFile(uint32_t code, uint32_t block);
void CloseAllHostFiles();

// Target memory for the calls, through the target-access client (run control serves calls
// while its run loop still counts the target as running): false when a byte lies outside
// the memory map or the link fails.
bool ReadCallBytes(uint32_t address, void* buffer, uint32_t count);
bool WriteCallBytes(uint32_t address, const void* buffer, uint32_t count);

}  // namespace target
