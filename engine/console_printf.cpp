/*
 * Expands a format string one directive at a time and hands each resulting character to an output
 * routine, so the same code serves the console and memory buffers. Arguments are consumed in
 * order, including those for '*' widths and precisions. Printf.PrintfMode switches both the
 * directive character and the source of "s" text, which is then fetched byte by byte through
 * ReadTargetByteHook.
 */
#include "engine/console_printf.h"

#include "engine/console_output.h"
#include "engine/interpreter.h"
#include "engine/standins.h"

namespace engine {

PrintfWords Printf;

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// Stands for "no precision" and is also the ceiling for widths and precisions.
constexpr int kPrecisionNone = 32767;

struct ArgReader {
  FormatArgs args;
  int next = 0;
  intptr_t Take() { return next < args.count ? args.values[next++] : (next++, 0); }
};

int ReadNumber(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    // Stopping at the ceiling prevents overflow while the remaining digits are still consumed:
    // "99999" is read whole and returned as 32767.
    if (n < kPrecisionNone) n = n * 10 + (*p - '0');
    ++p;
  }
  return n < kPrecisionNone ? n : kPrecisionNone;
}

int ClampCount(intptr_t value) {
  // A negative '*' argument counts as 0; it does not switch to left alignment as in the C
  // library's printf.
  if (value < 0) return 0;
  return value > kPrecisionNone ? kPrecisionNone : static_cast<int>(value);
}

// Measures a NUL-terminated text of the target, at most one command line long.
int TargetTextLength(uint32_t address) {
  int n = 0;
  uint8_t byte = 0;
  while (n < kLineSize - 1 && ReadTargetByteHook(address + static_cast<uint32_t>(n), &byte) && byte) ++n;
  return n;
}

}  // namespace

// Fills backwards from end and writes no NUL, so the caller takes the length as end minus the
// result. The base must be from 2 to 16, the digits available.
char* FormatUnsigned(uint32_t value, int base, char* end) {
  char* p = end;
  // The body runs before the test so that 0 still gives one digit.
  do {
    *--p = kDigits[value % static_cast<uint32_t>(base)];
    value /= static_cast<uint32_t>(base);
  } while (value);
  return p;
}

char* FormatSigned(uint32_t value, int base, char* end) {
  if (base != 10 || static_cast<int32_t>(value) >= 0) return FormatUnsigned(value, base, end);
  // Negating as unsigned also works for the lowest value: 0x80000000 stays 0x80000000 and prints
  // as 2147483648 after the sign.
  char* p = FormatUnsigned(0u - value, base, end);
  *--p = '-';
  return p;
}

const char* ConsoleFormat(FormatOutput out, void* context, const char* format, FormatArgs args) {
  const char directive = Printf.PrintfMode ? '&' : '%';
  ArgReader reader{args};
  const char* p = format;
  while (*p) {
    if (*p != directive) {
      out(static_cast<uint8_t>(*p++), context);
      continue;
    }
    ++p;
    bool left = false;
    if (*p == '-') {
      left = true;
      ++p;
    }
    // The zero is not skipped here: ReadNumber takes it as a leading digit, so "08" gives zero
    // padding and width 8.
    char pad = *p == '0' ? '0' : ' ';
    int width = 0;
    if (*p == '*') {
      width = ClampCount(static_cast<int32_t>(reader.Take()));
      ++p;
    } else {
      width = ReadNumber(p);
    }
    int precision = kPrecisionNone;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        precision = ClampCount(static_cast<int32_t>(reader.Take()));
        ++p;
      } else {
        precision = ReadNumber(p);
      }
    }
    // The length letter changes nothing, because integer arguments are cut to 32 bits either way.
    if (*p == 'l') ++p;
    char conversion = *p;
    // A directive cut off by the end of the format prints nothing, and p stays on the NUL.
    if (conversion == 0) break;
    ++p;

    char digits[40];
    char* end = digits + sizeof digits;
    const char* text = nullptr;
    int length = 0;
    bool fromTarget = false;
    uint32_t targetAddress = 0;
    switch (conversion) {
      case 'd': text = FormatSigned(static_cast<uint32_t>(reader.Take()), 10, end); break;
      case 'u': text = FormatUnsigned(static_cast<uint32_t>(reader.Take()), 10, end); break;
      case 'x':
      case 'X': text = FormatUnsigned(static_cast<uint32_t>(reader.Take()), 16, end); break;
      case 'o': text = FormatUnsigned(static_cast<uint32_t>(reader.Take()), 8, end); break;
      case 'c':
        digits[0] = static_cast<char>(reader.Take() & 0xFF);
        text = digits;
        length = 1;
        break;
      case 's':
        // The argument is an address in the target, not a host pointer, so text stays null and the
        // output loop must fetch each byte itself.
        if (Printf.PrintfMode) {
          fromTarget = true;
          targetAddress = static_cast<uint32_t>(reader.Take());
          length = TargetTextLength(targetAddress);
        } else {
          text = reinterpret_cast<const char*>(reader.Take());
          if (!text) text = "";
          while (length < precision && text[length]) ++length;
        }
        break;
      default:
        // An unknown conversion prints itself and takes no argument, which is how a doubled
        // directive character prints once.
        digits[0] = conversion;
        text = digits;
        length = 1;
        break;
    }
    bool numeric = conversion == 'd' || conversion == 'u' || conversion == 'x' || conversion == 'X' || conversion == 'o';
    if (numeric) length = static_cast<int>(end - text);
    // Precision only shortens, and does so before padding, so the width applies to what is left:
    // "%-6.2s" with "abc" gives "ab" and four blanks.
    if (length > precision) length = precision;
    if (!left)
      for (int i = length; i < width; ++i) out(pad, context);
    for (int i = 0; i < length; ++i) {
      uint8_t byte = 0;
      if (fromTarget) {
        // Bytes are read again after the measuring pass, so a read that now fails ends the text
        // early.
        if (!ReadTargetByteHook(targetAddress + static_cast<uint32_t>(i), &byte) || byte == 0) break;
      } else {
        byte = static_cast<uint8_t>(text[i]);
      }
      out(byte, context);
    }
    if (left)
      for (int i = length; i < width; ++i) out(' ', context);
  }
  return p;
}

namespace {

// Going through PutChar means captures, line lists and the character screen receive formatted text
// as well.
void ToConsole(int ch, void*) { PutChar(ch); }

struct BufferSink {
  char* at;
  char* last;  // room for the NUL
};

void ToBuffer(int ch, void* context) {
  auto* sink = static_cast<BufferSink*>(context);
  // Characters beyond the room are dropped while formatting runs on, so at never passes last and
  // the final NUL fits.
  if (sink->at < sink->last) *sink->at++ = static_cast<char>(ch);
}

}  // namespace

void ConsoleFormatToConsole(const char* format, FormatArgs args) { ConsoleFormat(ToConsole, nullptr, format, args); }

int ConsoleFormatToBuffer(char* buffer, size_t size, const char* format, FormatArgs args) {
  // With no buffer or no room nothing is written, not even the NUL; this also keeps size - 1 from
  // wrapping.
  if (!buffer || size == 0) return 0;
  BufferSink sink{buffer, buffer + size - 1};
  ConsoleFormat(ToBuffer, &sink, format, args);
  *sink.at = 0;
  return static_cast<int>(sink.at - buffer);
}

}  // namespace engine
