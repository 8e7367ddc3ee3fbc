#pragma once
// Copies a NUL-terminated text into a buffer of size bytes, cut to fit, always terminated.
#include <cstddef>
#include <cstring>

namespace iodef {

inline void CopyBounded(char* destination, size_t size, const char* source) {
  if (size == 0) return;
  size_t n = source ? strnlen(source, size - 1) : 0;
  std::memcpy(destination, source ? source : "", n);
  destination[n] = 0;
}

}  // namespace iodef
