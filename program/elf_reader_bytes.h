/*
 * Decodes fixed-width, LEB128 and string fields from bytes the caller keeps alive. A failed length
 * check moves p to end, so later reads fail too and bad, which stays set, can be tested once after
 * a run of reads. GetU16 and GetU32 check no bounds themselves.
 */
#pragma once
// Little-endian fields of file data, and a cursor that never reads past its end: a read
// beyond it gives 0 and marks the cursor bad.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace program {

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before its shift, as p[3] << 24 in a signed int could reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

struct ByteCursor {
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  bool bad = false;

  ByteCursor() = default;
  ByteCursor(const uint8_t* begin, const uint8_t* stop) : p(begin), end(stop) {}

  size_t Left() const { return static_cast<size_t>(end - p); }
  bool Has(size_t n) {
    if (Left() >= n) return true;
    bad = true;
    p = end;
    return false;
  }
  uint8_t U8() { return Has(1) ? *p++ : 0; }
  uint16_t U16() {
    if (!Has(2)) return 0;
    uint16_t v = GetU16(p);
    p += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = GetU32(p);
    p += 4;
    return v;
  }
  void Skip(uint64_t n) {
    // Compared in 64 bits before p moves, so an oversized n cannot carry the pointer past end.
    if (n > Left()) {
      bad = true;
      p = end;
      return;
    }
    p += n;
  }
  uint32_t Uleb() {
    uint64_t v = 0;
    int shift = 0;
    for (;;) {
      if (!Has(1)) return 0;
      uint8_t b = *p++;
      // Low groups come first: E5 8E 26 gives 624485. Bytes from shift 64 on are consumed but add
      // nothing, since such a shift is undefined.
      if (shift < 64) v |= static_cast<uint64_t>(b & 0x7F) << shift;
      shift += 7;
      if (!(b & 0x80)) break;
    }
    return static_cast<uint32_t>(v);
  }
  int32_t Sleb() {
    uint64_t v = 0;
    int shift = 0;
    uint8_t b = 0;
    for (;;) {
      if (!Has(1)) return 0;
      b = *p++;
      if (shift < 64) v |= static_cast<uint64_t>(b & 0x7F) << shift;
      shift += 7;
      if (!(b & 0x80)) break;
    }
    // Bit 0x40 of the last byte is the sign: 7F alone gives -1.
    if (shift < 64 && (b & 0x40)) v |= ~uint64_t{0} << shift;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  // A NUL-terminated string inside the cursor's range; null (and bad) when it is not ended.
  const char* String(size_t* length = nullptr) {
    const void* nul = Left() ? std::memchr(p, 0, Left()) : nullptr;
    if (!nul) {
      bad = true;
      p = end;
      return nullptr;
    }
    const char* s = reinterpret_cast<const char*>(p);
    size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
    if (length) *length = n;
    // Steps over the NUL, which length leaves out.
    p += n + 1;
    return s;
  }
};

}  // namespace program
