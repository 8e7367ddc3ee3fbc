// The host files of the target's system calls.
#include "target/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/beneath.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

HostFileTableWords HostFiles;

namespace {

constexpr uint32_t kNamePiece = 16;

// Both ends of [address, address + count) lie in one range of the memory map.
bool Mapped(uint32_t address, uint32_t count) {
  if (count == 0) return true;
  const uint64_t last = static_cast<uint64_t>(address) + count - 1;
  if (last > 0xFFFFFFFFu) return false;
  const uint16_t savedKind = TargetMemory.AccessErrorKind;
  const int first = IsMappedAddress(address);
  const int end = first ? IsMappedAddress(static_cast<uint32_t>(last)) : 0;
  TargetMemory.AccessErrorKind = savedKind;
  return first != 0 && first == end;
}

int SlotOf(uint32_t handle) {
  for (int i = 0; i < kHostFileLimit; ++i)
    if (HostFiles.Handles[i] >= 0 && static_cast<uint32_t>(HostFiles.Handles[i]) == handle) return i;
  return -1;
}

int FreeSlot() {
  for (int i = 0; i < kHostFileLimit; ++i)
    if (HostFiles.Handles[i] < 0) return i;
  return -1;
}

// The NUL-terminated name at the address into the host buffer; false when a byte cannot be
// read or no NUL comes within the buffer.
bool CopyName(uint32_t address) {
  uint8_t* out = HostFiles.Buffer;
  for (uint32_t used = 0; used < kHostBufferSize;) {
    const uint32_t n = std::min(kNamePiece - (address + used) % kNamePiece, kHostBufferSize - used);
    if (!ReadCallBytes(address + used, out + used, n)) {
      // The piece crosses into unreadable memory: the name may still end before it.
      for (uint32_t i = 0; i < n; ++i) {
        if (!ReadCallBytes(address + used + i, out + used + i, 1)) return false;
        if (out[used + i] == 0) return true;
      }
      return false;
    }
    if (std::memchr(out + used, 0, n)) return true;
    used += n;
  }
  return false;
}

uint32_t Remember(int fd) {
  const int slot = FreeSlot();
  if (slot < 0) {
    ::close(fd);
    return kHostCallFailed;
  }
  HostFiles.Handles[slot] = fd;
  ++HostFiles.OpenCount;
  return static_cast<uint32_t>(fd);
}

uint32_t OpenHostFile(uint32_t nameAddress, int flags, bool toEnd) {
  if (HostFiles.OpenCount >= kHostFileLimit || FreeSlot() < 0) return kHostCallFailed;
  if (!CopyName(nameAddress)) return kHostCallFailed;
  // Opening a FIFO or a device could wait for a peer, so the open does not wait; anything
  // but a regular file is then refused.
  const int fd = host::OpenBeneath(reinterpret_cast<const char*>(HostFiles.Buffer), flags | O_NONBLOCK, 0666);
  if (fd < 0) return kHostCallFailed;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return kHostCallFailed;
  }
  if (toEnd && ::lseek(fd, 0, SEEK_END) < 0) {
    ::close(fd);
    return kHostCallFailed;
  }
  return Remember(fd);
}

uint32_t Create(uint32_t name) { return OpenHostFile(name, O_WRONLY | O_CREAT | O_TRUNC, false); }

// Sharing modes have no counterpart here; exclusive creation is O_EXCL.
uint32_t Open(uint32_t name, uint32_t flags) {
  const bool write = (flags & (kOpenWriteOnly | kOpenReadWrite)) != 0;
  int o = write ? O_RDWR : O_RDONLY;
  if (flags & kOpenCreate) {
    o |= O_CREAT;
    if (flags & kOpenExclusive) o |= O_EXCL;
    else if ((flags & kOpenTruncate) && write) o |= O_TRUNC;
  } else if ((flags & kOpenTruncate) && write) {
    o |= O_TRUNC;
  }
  return OpenHostFile(name, o, write && (flags & kOpenAppend));
}

uint32_t Close(uint32_t handle) {
  if (handle == kHostCallFailed) {
    CloseAllHostFiles();
    return 0;
  }
  const int slot = SlotOf(handle);
  if (slot < 0) return 0;
  const int result = ::close(HostFiles.Handles[slot]);
  HostFiles.Handles[slot] = -1;
  --HostFiles.OpenCount;
  return result == 0 ? 1 : 0;
}

uint32_t Read(uint32_t handle, uint32_t address, uint32_t count) {
  const int slot = SlotOf(handle);
  if (slot < 0) return kHostCallFailed;
  uint32_t total = 0;
  while (total < count) {
    const uint32_t piece = std::min(kHostBufferSize, count - total);
    const ssize_t n = ::read(HostFiles.Handles[slot], HostFiles.Buffer, piece);
    if (n < 0) return kHostCallFailed;
    if (n == 0) break;
    if (!WriteCallBytes(address + total, HostFiles.Buffer, static_cast<uint32_t>(n))) return kHostCallFailed;
    total += static_cast<uint32_t>(n);
  }
  return total;
}

uint32_t Write(uint32_t handle, uint32_t address, uint32_t count) {
  const int slot = SlotOf(handle);
  if (slot < 0) return kHostCallFailed;
  uint32_t total = 0;
  while (total < count) {
    const uint32_t piece = std::min(kHostBufferSize, count - total);
    if (!ReadCallBytes(address + total, HostFiles.Buffer, piece)) return kHostCallFailed;
    for (uint32_t done = 0; done < piece;) {
      const ssize_t n = ::write(HostFiles.Handles[slot], HostFiles.Buffer + done, piece - done);
      if (n <= 0) return kHostCallFailed;
      done += static_cast<uint32_t>(n);
    }
    total += piece;
  }
  return total;
}

uint32_t Seek(uint32_t handle, uint32_t offset, uint32_t origin) {
  const int slot = SlotOf(handle);
  if (slot < 0 || origin > 2) return kHostCallFailed;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(HostFiles.Handles[slot], static_cast<int32_t>(offset), whence);
  if (position < 0 || position > 0xFFFFFFFE) return kHostCallFailed;
  return static_cast<uint32_t>(position);
}

}  // namespace

// A system call is served from the stop poll: the target waits at its trap while the run
// state still says it runs, so these go to the link itself; the memory layer would pause the
// target first. The range is checked against the map whole beforehand.
bool ReadCallBytes(uint32_t address, void* buffer, uint32_t count) {
  if (!Mapped(address, count)) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t done = 0; done < count;) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count - done, kHostBufferSize));
    if (TargetLoadCancelled() || LinkReadBlock(out + done, address + done, n) != 0) return false;
    done += n;
  }
  return true;
}

bool WriteCallBytes(uint32_t address, const void* buffer, uint32_t count) {
  if (!Mapped(address, count)) return false;
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (uint32_t done = 0; done < count;) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count - done, kHostBufferSize));
    if (TargetLoadCancelled() || LinkWriteBlock(in + done, address + done, n) != 0) return false;
    done += n;
  }
  TargetMemory.ReadCacheBase = kReadCacheEmpty;
  return true;
}

uint32_t ServiceHostFile(uint32_t code, uint32_t block) {
  uint8_t bytes[12];
  if (!ReadCallBytes(block, bytes, sizeof bytes)) return kHostCallFailed;
  uint32_t word[3];
  for (int i = 0; i < 3; ++i)
    word[i] = static_cast<uint32_t>(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
  switch (code) {
    case kCallCreate: return Create(word[0]);
    case kCallOpen: return Open(word[0], word[1]);
    case kCallClose: return Close(word[0]);
    case kCallRead: return word[2] == 0 ? 0 : Read(word[0], word[1], word[2]);
    case kCallWrite: return word[2] == 0 ? 0 : Write(word[0], word[1], word[2]);
    case kCallSeek: return Seek(word[0], word[1], word[2]);
    default: return kHostCallFailed;
  }
}

void CloseAllHostFiles() {
  for (int& h : HostFiles.Handles) {
    if (h >= 0) ::close(h);
    h = -1;
  }
  HostFiles.OpenCount = 0;
}

}  // namespace target
