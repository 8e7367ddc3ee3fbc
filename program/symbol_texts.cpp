// The text store: length-prefixed texts in 32 KB pages, addressed by TextHandle, and short
// names packed into the handle itself.
#include <cstring>

#include "program/symbol_store.h"

namespace program {

namespace {

const uint8_t kEmptyText[2] = {0, 0};

bool Printable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

uint32_t PrefixSize(uint32_t length) { return length < 128 ? 1 : 2; }

// Lengths below 128 take one byte. Longer ones set the top bit of the first byte and put the high
// part there, then the low byte: 300 (0x12C) becomes 0x81 0x2C. ReadLengthPrefix undoes this.
uint8_t* WritePrefix(uint8_t* p, uint32_t length) {
  if (length < 128) {
    *p++ = static_cast<uint8_t>(length);
  } else {
    *p++ = static_cast<uint8_t>(0x80 | (length >> 8));
    *p++ = static_cast<uint8_t>(length & 0xFF);
  }
  return p;
}

// Bytes of the text page a handle may point into: the whole page, or what the newest page
// has handed out so far.
uint32_t PageExtent(uint32_t page) {
  return page + 1 == Store.TextPageCount ? Store.TextPageUsed : kPageBytes;
}

// The prefix of a stored text, or null when the handle does not name a text that lies
// wholly inside its page.
const uint8_t* CheckedPrefix(TextHandle handle, uint32_t& length) {
  length = 0;
  // Handles from kPackedHandle upward carry their characters in themselves and point at no page.
  if (handle == 0 || handle >= kPackedHandle) return nullptr;
  uint32_t page = handle >> 16, offset = handle & 0xFFFF;
  if (page >= Store.TextPageCount || !Store.TextPages) return nullptr;
  uint32_t extent = PageExtent(page);
  if (offset >= extent) return nullptr;
  const uint8_t* p = Store.TextPages[page] + offset;
  uint32_t n = p[0];
  uint32_t prefix = 1;
  if (n & 0x80) {
    if (offset + 1 >= extent) return nullptr;
    n = ((n & 0x7F) << 8) | p[1];
    prefix = 2;
  }
  // The prefix is untrusted until the whole text is known to end inside the page's extent, so
  // callers may read length bytes after it without further tests.
  if (offset + prefix + n > extent) return nullptr;
  length = n;
  return p;
}

// Starts a new newest page. On failure the page count and fill mark stay as they were, so the
// current page remains usable; on success the unused tail of the previous page is given up.
uint8_t* OpenTextPage() {
  if (Store.TextPageCount >= Store.TextPageLimit) return nullptr;
  auto* page = static_cast<uint8_t*>(AllocStorePage());
  if (!page) return nullptr;
  Store.TextPages[Store.TextPageCount++] = page;
  Store.TextPageUsed = 0;
  return page;
}

}  // namespace

// Appends to the newest page and returns page number << 16 | offset of the prefix, or 0 on
// failure. With null data it hands out length bytes and writes neither prefix nor contents.
TextHandle StoreText(uint32_t length, const void* data) {
  if (length > kMaxTextLength) return 0;
  // The 2 leaves room for the longer prefix whatever the length, so the decision to open a page is
  // made before anything is written.
  if (Store.TextPageUsed + length + 2 >= kPageBytes && !OpenTextPage()) return 0;
  uint32_t offset = Store.TextPageUsed;
  TextHandle handle = (static_cast<uint32_t>(Store.TextPageCount - 1) << 16) | offset;
  Store.TextPageUsed = static_cast<uint16_t>(offset + length);
  if (data) {
    uint8_t* p = WritePrefix(Store.TextPages[Store.TextPageCount - 1] + offset, length);
    Store.TextPageUsed = static_cast<uint16_t>(Store.TextPageUsed + PrefixSize(length));
    if (length) std::memcpy(p, data, length);
  }
  return handle;
}

// Packs a short printable name into the handle, first character in the top byte and unused bytes
// zero: "main" becomes 0x6D61696E. A leading underscore costs no byte but sets the top bit, so
// "_main" becomes 0xED61696E. FetchText reverses both forms. Everything else, including the empty
// name, goes to a page together with its terminating zero.
TextHandle StoreName(const char* name) {
  size_t length = strnlen(name, kMaxTextLength + 1);
  auto byte = [&](size_t i) { return i < length ? static_cast<uint8_t>(name[i]) : uint8_t{0}; };
  bool printable = true;
  for (size_t i = 0; i < length && i < 5; ++i) printable = printable && Printable(byte(i));
  if (printable && length >= 1 && name[0] == '_' && length <= 5) {
    return (static_cast<uint32_t>(byte(1) | 0x80) << 24) | (byte(2) << 16) | (byte(3) << 8) | byte(4);
  }
  if (printable && length >= 1 && length <= 4) {
    return (static_cast<uint32_t>(byte(0)) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
  }
  return StoreText(static_cast<uint32_t>(length + 1), name);
}

// Appends data to a stored text, keeping what is there. The text may move, so the caller must go
// on with the returned handle; 0 means failure.
TextHandle ReplaceText(TextHandle handle, uint32_t length, const void* data) {
  if (handle == 0) return StoreText(length, data);
  uint32_t old = 0;
  const uint8_t* prefix = CheckedPrefix(handle, old);
  // A text under 128 bytes has a one-byte prefix, and growing it past 127 would mean shifting its
  // contents, so such a text is refused.
  if (!prefix || old < 128 || old + length + 2 > kPageBytes) return 0;
  uint32_t page = handle >> 16, offset = handle & 0xFFFF;
  uint8_t* start;
  // Growing in place works only for the last text of the newest page; elsewhere the added bytes
  // would overwrite whatever follows.
  if (page + 1 == Store.TextPageCount && offset + 2 + old == Store.TextPageUsed &&
      Store.TextPageUsed + length + 2 < kPageBytes) {
    start = Store.TextPages[page] + offset;
  } else {
    const uint8_t* source = prefix;
    if (!OpenTextPage()) return 0;
    start = Store.TextPages[Store.TextPageCount - 1];
    std::memcpy(start, source, 2 + old);
    // The copy starts its page, so the offset half of the new handle is zero.
    handle = static_cast<uint32_t>(Store.TextPageCount - 1) << 16;
    Store.TextPageUsed = static_cast<uint16_t>(2 + old);
  }
  Store.TextPageUsed = static_cast<uint16_t>(Store.TextPageUsed + length);
  if (data) {
    WritePrefix(start, old + length);
    if (length) std::memcpy(start + 2 + old, data, length);
  }
  return handle;
}

// Stores the first piece, then appends the rest: 5000 bytes go in as 2048, 2048 and 904. Whenever
// a second piece is needed the first is 2048 bytes long, which satisfies ReplaceText's minimum of
// 128. A failed piece makes the result 0.
TextHandle StoreLongText(uint32_t length, const void* data) {
  if (length > kMaxTextLength) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t piece = length < 2048 ? length : 2048;
  TextHandle handle = StoreText(piece, bytes);
  for (uint32_t done = piece; handle && done < length; done += piece) {
    piece = length - done < 2048 ? length - done : 2048;
    handle = ReplaceText(handle, piece, bytes + done);
  }
  return handle;
}

// The result points at the length prefix, not the first character; ReadLengthPrefix steps over it.
// A bad handle yields an empty text instead of null.
const uint8_t* HandleToPointer(TextHandle handle) {
  uint32_t length;
  const uint8_t* p = CheckedPrefix(handle, length);
  return p ? p : kEmptyText;
}

const uint8_t* ReadLengthPrefix(const uint8_t* p, uint32_t& length) {
  if (p[0] & 0x80) {
    length = ((p[0] & 0x7Fu) << 8) | p[1];
    return p + 2;
  }
  length = p[0];
  return p + 1;
}

// Tests the handle without touching the text, since reading its prefix would cause the very cache
// miss this is meant to hide.
void PrefetchStoredText(TextHandle handle) {
  const uint32_t page = handle >> 16, offset = handle & 0xFFFF;
  if (handle != 0 && handle < kPackedHandle && page < Store.TextPageCount && Store.TextPages && offset < PageExtent(page))
    __builtin_prefetch(Store.TextPages[page] + offset);
}

const uint8_t* StoredTextBytes(TextHandle handle, uint32_t& length) {
  const uint8_t* p = CheckedPrefix(handle, length);
  return p ? ReadLengthPrefix(p, length) : nullptr;
}

// Returns the bytes copied, counting a stored terminator. Only a cut text gets a zero added:
// "hello" with its zero, read into 4 bytes, gives "hel" and a zero, and returns 4.
uint32_t FetchStoredText(TextHandle handle, char* buffer, uint32_t size) {
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(handle, length);
  if (!bytes || size == 0) return 0;
  uint32_t n = length < size ? length : size;
  std::memcpy(buffer, bytes, n);
  if (n < length) buffer[n - 1] = 0;
  return n;
}

uint32_t FetchText(TextHandle handle, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  if (handle < kPackedHandle) {
    uint32_t n = FetchStoredText(handle, buffer, size);
    if (n == 0) buffer[0] = 0;  // an empty text still reads as a name
    return n;
  }
  // Six bytes hold the longest packed name: underscore, four characters and the zero.
  char name[6];
  uint32_t n = 0;
  if (handle & 0x80000000u) name[n++] = '_';
  for (int shift = 24; shift >= 0; shift -= 8) {
    // In the first byte the top bit is the underscore mark, so it is masked off there and nowhere
    // else.
    char c = static_cast<char>((handle >> shift) & (shift == 24 ? 0x7F : 0xFF));
    if (c == 0) break;
    name[n++] = c;
  }
  name[n++] = 0;
  if (n > size) n = size;
  std::memcpy(buffer, name, n);
  buffer[n - 1] = 0;
  return n;
}

}  // namespace program
