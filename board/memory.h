#pragma once
// Memory space of the simulated board: a few regions of RAM or ROM. Unmapped reads give 0xFF
// bytes, unmapped writes and writes to ROM are ignored. Values are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace board {

// Told of every write that may change instructions already decoded (see Memory::MarkCode).
class CodeWatcher {
 public:
  virtual void CodeWritten(uint32_t address, uint64_t size) = 0;

 protected:
  ~CodeWatcher() = default;
};

struct MemoryRegion {
  uint32_t base = 0;
  uint64_t size = 0;        // up to 2^32 - base
  bool writable = true;     // false: ROM (only LoadImage writes it)
};

class Memory {
 public:
  static constexpr size_t kMaxRegions = 8;

  // Regions that are empty, reach past 2^32 or overlap an earlier one are left out.
  explicit Memory(const std::vector<MemoryRegion>& map);

  uint8_t Read8(uint32_t a) const {
    if (const uint8_t* p = PageBytes(a, 1)) return *p;
    if (const Block* b = Find(a, 1)) return b->data[a - b->base];
    return 0xFF;
  }
  uint16_t Read16(uint32_t a) const {
    uint16_t v;
    if (const uint8_t* p = PageBytes(a, 2)) {
      std::memcpy(&v, p, 2);
      return v;
    }
    if (const Block* b = Find(a, 2)) {
      std::memcpy(&v, b->data + (a - b->base), 2);
      return v;
    }
    return static_cast<uint16_t>(Read8(a) | Read8(a + 1) << 8);
  }
  uint32_t Read32(uint32_t a) const {
    uint32_t v;
    if (const uint8_t* p = PageBytes(a, 4)) {
      std::memcpy(&v, p, 4);
      return v;
    }
    if (const Block* b = Find(a, 4)) {
      std::memcpy(&v, b->data + (a - b->base), 4);
      return v;
    }
    return static_cast<uint32_t>(Read16(a)) | static_cast<uint32_t>(Read16(a + 2)) << 16;
  }
  void Write8(uint32_t a, uint8_t v) {
    if (uint8_t* p = PageBytesToWrite(a, 1)) {
      *p = v;
      return;
    }
    if (Block* b = FindWritable(a, 1)) {
      b->data[a - b->base] = v;
      Written(a, 1);
    }
  }
  void Write16(uint32_t a, uint16_t v) {
    if (uint8_t* p = PageBytesToWrite(a, 2)) {
      std::memcpy(p, &v, 2);
      return;
    }
    if (Block* b = FindWritable(a, 2)) {
      std::memcpy(b->data + (a - b->base), &v, 2);
      Written(a, 2);
      return;
    }
    Write8(a, static_cast<uint8_t>(v));
    Write8(a + 1, static_cast<uint8_t>(v >> 8));
  }
  void Write32(uint32_t a, uint32_t v) {
    if (uint8_t* p = PageBytesToWrite(a, 4)) {
      std::memcpy(p, &v, 4);
      return;
    }
    if (Block* b = FindWritable(a, 4)) {
      std::memcpy(b->data + (a - b->base), &v, 4);
      Written(a, 4);
      return;
    }
    Write16(a, static_cast<uint16_t>(v));
    Write16(a + 2, static_cast<uint16_t>(v >> 16));
  }

  // Instruction decoding that is kept across instructions: the host bytes of the 64 KB page
  // that holds `a` when one region covers all of it (nullptr otherwise). The page is marked
  // as holding code: from now on every write into it is reported to the watcher.
  static constexpr unsigned kPageShift = 16;
  static constexpr uint32_t kPageMask = (1u << kPageShift) - 1;
  const uint8_t* MarkCode(uint32_t a) {
    uintptr_t& e = pages_[a >> kPageShift];
    if (!e) return nullptr;
    e |= kCodePage;
    return reinterpret_cast<const uint8_t*>(e & ~kFlagBits);
  }
  void SetCodeWatcher(CodeWatcher* watcher) { watcher_ = watcher; }

  // The page table behind the accesses above, for a caller that keeps it in a register: one
  // entry per page, the host address of the page's first byte, or 0 when no single region
  // covers the page, with the flag bits below (block storage is aligned well beyond them).
  // An entry with exactly kWritablePage set takes plain stores; any other store must go
  // through Write8/16/32.
  static constexpr uintptr_t kWritablePage = 1, kCodePage = 2, kFlagBits = 3;
  const uintptr_t* page_table() const { return pages_.get(); }

  // Host-side copy in and out, ignoring write protection. Poke returns false when a byte
  // fell outside every region. Addresses wrap at 2^32.
  bool Poke(uint32_t address, const uint8_t* data, size_t size);
  void Peek(uint32_t address, uint8_t* out, size_t size) const;

  // 32-bit sum of the bytes in [start, end), unmapped bytes counting 0xFF. Nothing when
  // end <= start. Cost grows with the mapped bytes only.
  uint32_t Sum(uint32_t start, uint32_t end) const;

  // Stores `value` (unit 1, 2 or 4 bytes, little-endian) at every unit from start while the
  // unit ends at or before end; returns how many bytes landed in writable memory.
  uint64_t Fill(uint32_t start, uint32_t end, uint32_t value, unsigned unit);

  // Where instruction fetch can read directly: the host bytes of the region holding `a`, its
  // base and size (nullptr when `a` is unmapped).
  const uint8_t* Window(uint32_t a, uint32_t* base, uint64_t* size) const {
    if (const Block* b = Find(a, 1)) {
      *base = b->base;
      *size = b->size;
      return b->data;
    }
    return nullptr;
  }

 private:
  struct Block {
    uint32_t base;
    uint64_t size;
    bool writable;
    uint8_t* data;
  };

  const uint8_t* PageBytes(uint32_t a, unsigned n) const {
    const uintptr_t e = pages_[a >> kPageShift];
    if (!e || (a & kPageMask) > (kPageMask + 1) - n) return nullptr;
    return reinterpret_cast<const uint8_t*>(e & ~kFlagBits) + (a & kPageMask);
  }
  // Only writable pages that hold no decoded code; the rest take the slow path.
  uint8_t* PageBytesToWrite(uint32_t a, unsigned n) {
    const uintptr_t e = pages_[a >> kPageShift];
    if ((e & kFlagBits) != kWritablePage || (a & kPageMask) > (kPageMask + 1) - n) return nullptr;
    return reinterpret_cast<uint8_t*>(e & ~kFlagBits) + (a & kPageMask);
  }
  void Written(uint32_t a, uint64_t n) {
    if (watcher_ && (pages_[a >> kPageShift] & kCodePage || pages_[(a + n - 1) >> kPageShift] & kCodePage))
      watcher_->CodeWritten(a, n);
  }

  const Block* Find(uint32_t a, unsigned n) const {
    for (size_t i = 0; i < count_; ++i) {
      const Block& b = blocks_[i];
      if (static_cast<uint64_t>(a - b.base) + n <= b.size) return &b;
    }
    return nullptr;
  }
  Block* FindWritable(uint32_t a, unsigned n) {
    for (size_t i = 0; i < count_; ++i) {
      Block& b = blocks_[i];
      if (static_cast<uint64_t>(a - b.base) + n <= b.size) return b.writable ? &b : nullptr;
    }
    return nullptr;
  }

  Block blocks_[kMaxRegions] = {};
  size_t count_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> storage_;
  std::unique_ptr<uintptr_t[]> pages_;   // one entry per 64 KB page of the address space
  CodeWatcher* watcher_ = nullptr;
};

}  // namespace board
