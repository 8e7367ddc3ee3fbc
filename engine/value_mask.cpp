/*
 * Reads text with free digits into a value and mask pair and writes such a pair back as text.
 * ParseBitPattern handles the '@' form itself and hands other text to ParseValueMask. Both build
 * the pair in local variables and store it, with the new line position, after the whole text has
 * passed, so a failed parse changes nothing but Eng.ErrorFlag. Neither parser clears that flag, so
 * an error set earlier is also returned after good text.
 */
#include "engine/value_mask.h"

#include "engine/engine_words.h"

namespace engine {

namespace {

bool EndsValue(char ch) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would make
  // them count as blanks. The terminating zero ends a value too.
  return static_cast<unsigned char>(ch) <= ' ' || ch == ',' || ch == '=';
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

uint16_t Fail() {
  Eng.ErrorFlag = 1;
  return Eng.ErrorFlag;
}

}  // namespace

uint16_t ParseValueMask(CommandLine& line, uint32_t* value, uint32_t* mask, int count) {
  char* text = line.pos;
  if (text == nullptr || count < 0 || count > 8) return Fail();
  uint32_t v = 0;
  uint32_t m = 0xFFFFFFFFu;
  int taken = 0;
  while (count == 0 ? !EndsValue(text[taken]) : taken < count) {
    char ch = text[taken];
    // In open-ended mode a ninth digit fails here. With a fixed count the zero test matters
    // instead: separators are not looked for, so it keeps the loop inside a text that is too
    // short.
    if (taken == 8 || ch == '\0') return Fail();
    v <<= 4;
    m <<= 4;
    // For "1X" the value goes 1, 0x10 and the mask ends as 0xFFFFFFF0.
    if (ch == 'X' || ch == 'x') {
      // the shift brought in four free bits
    } else if (int digit = HexDigit(ch); digit >= 0) {
      v |= static_cast<uint32_t>(digit);
      m |= 0xFu;
    } else {
      return Fail();
    }
    ++taken;
  }
  if (taken == 0) return Fail();
  // Bits above the digits stay fixed.
  if (taken < 8) m |= 0xFFFFFFFFu << (taken * 4);
  *value = v;
  *mask = m;
  line.pos = text + taken;
  return Eng.ErrorFlag;
}

uint16_t ParseBitPattern(CommandLine& line, uint32_t* value, uint32_t* mask) {
  char* text = line.pos;
  if (text == nullptr) return Fail();
  if (*text != '@') return ParseValueMask(line, value, mask);
  uint32_t v = 0;
  uint32_t m = 0xFFFFFFFFu;
  int taken = 0;
  for (char* at = text + 1; !EndsValue(*at); ++at) {
    if (taken == 32) return Fail();
    v <<= 1;
    m <<= 1;
    if (*at == '1') {
      v |= 1;
      m |= 1;
    } else if (*at == '0') {
      m |= 1;
    } else if (*at != 'X' && *at != 'x') {
      return Fail();
    }
    ++taken;
  }
  if (taken == 0) return Fail();
  // A shift by 32 is undefined in C++, so a full 32-digit pattern must skip this.
  if (taken < 32) m |= 0xFFFFFFFFu << taken;
  *value = v;
  *mask = m;
  line.pos = text + 1 + taken;
  return Eng.ErrorFlag;
}

int FormatDwordMask(char* out, uint32_t value, uint32_t mask, int digits) {
  if (digits < 1) digits = 1;
  if (digits > 8) digits = 8;
  static constexpr char kHex[] = "0123456789ABCDEF";
  bool wholeDigits = true;
  // One partly free digit turns the whole output binary: with two digits and value 0x10, mask 0xF0
  // gives "1X" and mask 0xFE gives "@0001000X".
  for (int d = 0; d < digits; ++d) {
    uint32_t nibble = (mask >> (d * 4)) & 0xF;
    if (nibble != 0 && nibble != 0xF) wholeDigits = false;
  }
  int n = 0;
  if (wholeDigits) {
    for (int d = digits - 1; d >= 0; --d) {
      bool fixed = ((mask >> (d * 4)) & 0xF) != 0;
      out[n++] = fixed ? kHex[(value >> (d * 4)) & 0xF] : 'X';
    }
  } else {
    out[n++] = '@';
    for (int bit = digits * 4 - 1; bit >= 0; --bit) {
      if (((mask >> bit) & 1) == 0) {
        out[n++] = 'X';
      } else {
        out[n++] = ((value >> bit) & 1) ? '1' : '0';
      }
    }
  }
  out[n] = '\0';
  return n;
}

}  // namespace engine
