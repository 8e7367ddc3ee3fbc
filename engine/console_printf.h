#pragma once
// The engine's own printf: one formatter for every number and message the engine prints,
// writing through an output routine the caller gives. Arguments are taken as 32-bit values
// (pointers for "s"); a directive with no argument left reads 0.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

struct PrintfWords {
  uint16_t PrintfMode = 0;  // set while PRINTF formats its text: '&' directives, "s" from the target
};
extern PrintfWords Printf;

struct FormatArgs {
  const intptr_t* values = nullptr;
  int count = 0;
};

using FormatOutput = void (*)(int ch, void* context);

// Formats format with args through out; returns the position after the format.
const char* ConsoleFormat(FormatOutput out, void* context, const char* format, FormatArgs args);

// Digits of value written backwards, ending before end; returns the first digit's position.
// FormatSigned treats the value as signed for base 10 only.
char* FormatSigned(uint32_t value, int base, char* end);
char* FormatUnsigned(uint32_t value, int base, char* end);

void ConsoleFormatToConsole(const char* format, FormatArgs args);
// Writes at most size - 1 characters and a NUL; returns the number written without the NUL.
int ConsoleFormatToBuffer(char* buffer, size_t size, const char* format, FormatArgs args);

template <typename T>
intptr_t ToFormatArg(T value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<intptr_t>(value);
  else
    return static_cast<intptr_t>(value);
}

template <typename... A>
void ConsolePrintf(const char* format, A... a) {
  const intptr_t values[sizeof...(A) + 1] = {ToFormatArg(a)...};
  ConsoleFormatToConsole(format, {values, static_cast<int>(sizeof...(A))});
}

template <typename... A>
int FormatToBuffer(char* buffer, size_t size, const char* format, A... a) {
  const intptr_t values[sizeof...(A) + 1] = {ToFormatArg(a)...};
  return ConsoleFormatToBuffer(buffer, size, format, {values, static_cast<int>(sizeof...(A))});
}

template <size_t N, typename... A>
int FormatToBuffer(char (&buffer)[N], const char* format, A... a) {
  return FormatToBuffer(buffer, N, format, a...);
}

}  // namespace engine
