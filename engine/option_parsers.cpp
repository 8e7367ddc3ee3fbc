// The option texts' parsers (see option_parsers.h).
#include "engine/option_parsers.h"

#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/value_mask.h"
#include "host/messages.h"

namespace engine {
namespace {

using enum host::MessageId;

// Each parser reads at line.pos and moves it past what it accepted, so calls can follow one
// another along a line. The value parsers fail through Eng.ErrorFlag, which is also their result;
// a keyword mismatch only returns 1, so several keywords can be tried at one position.
int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool EndsHexToken(unsigned char c) { return c <= ' ' || c == ','; }
// In ParseHex64 '=' is a bad digit; here it ends the token.
bool EndsMaskToken(unsigned char c) { return c <= ' ' || c == ',' || c == '='; }

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int u = Upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

int MatchOptionKeyword(CommandLine& line, const char* keyword) {
  if (!keyword || !*keyword) return 1;
  char* p = line.pos;
  if (*p == ',') ++p;
  size_t n = 0;
  for (; keyword[n]; ++n)
    if (Upper(static_cast<unsigned char>(p[n])) != Upper(static_cast<unsigned char>(keyword[n]))) return 1;
  const unsigned char after = static_cast<unsigned char>(p[n]);
  if (after <= ' ' || after == ',' || after == '=') {
    line.pos = p + n;
    return 0;
  }
  // The empty keyword was refused above, so keyword[n - 1] exists.
  if (after == ':' && Upper(static_cast<unsigned char>(keyword[n - 1])) == 'P') {
    line.pos = p + n + 1;
    return 0;
  }
  return 1;
}

int ParseHex64(CommandLine& line, uint32_t* low, uint32_t* high) {
  if (!high) {
    const uint32_t value = static_cast<uint32_t>(ParseValue(line));
    if (!Eng.ErrorFlag && low) *low = value;
    return Eng.ErrorFlag;
  }
  char* p = line.pos;
  size_t n = 0;
  while (!EndsHexToken(static_cast<unsigned char>(p[n]))) ++n;
  if (n == 0) {
    Eng.ErrorFlag = kMsgBadData;
    return Eng.ErrorFlag;
  }
  uint32_t words[2] = {};
  for (size_t i = 0; i < n; ++i) {
    const size_t place = n - 1 - i;  // digits counted from the last one
    const int d = HexDigitValue(static_cast<unsigned char>(p[place]));
    if (d < 0) {
      Eng.ErrorFlag = kMsgBadData;
      return Eng.ErrorFlag;
    }
    // For "123456789" the '1' has i = 8 and becomes the high word 1, leaving 23456789 low. Digits
    // past the sixteenth are checked but dropped.
    if (i < 16) words[i / 8] |= static_cast<uint32_t>(d) << (4 * (i % 8));
  }
  if (low) *low = words[0];
  *high = words[1];
  line.pos = p + n;
  return Eng.ErrorFlag;
}

int ParseHexMask64(CommandLine& line, uint32_t value[2], uint32_t mask[2]) {
  char* start = line.pos;
  size_t n = 0;
  while (!EndsMaskToken(static_cast<unsigned char>(start[n]))) ++n;
  if (n <= 8) {
    if (ParseValueMask(line, &value[0], &mask[0]) == 0) {
      value[1] = 0;
      mask[1] = 0xFFFFFFFF;
    }
    return Eng.ErrorFlag;
  }
  // More than 16 characters do not fit the two words: refused rather than cut.
  if (n > 16) {
    Eng.ErrorFlag = kMsgBadData;
    return Eng.ErrorFlag;
  }
  uint32_t high = 0, highMask = 0, low = 0, lowMask = 0;
  // The high part comes first because it stands first in the text: 12 characters give it 4 and the
  // low part 8. The locals keep value and mask untouched if either part fails.
  if (ParseValueMask(line, &high, &highMask, static_cast<int>(n - 8)) == 0 && ParseValueMask(line, &low, &lowMask, 8) == 0) {
    value[0] = low;
    value[1] = high;
    mask[0] = lowMask;
    mask[1] = highMask;
  } else {
    // The high part may already have moved the position.
    line.pos = start;
  }
  return Eng.ErrorFlag;
}

}  // namespace engine
