// The engine's start-up options.
#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/startup.h"

namespace engine {

namespace {

// The cast keeps bytes of 0x80 and above from reaching toupper as negative values where char is
// signed.
int Upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }
bool IsNameChar(char c) { return static_cast<unsigned char>(c) > ' '; }

// Serial rate: the stored value is the baud rate divided by 100.
void ParseRate(CommandLine& line) {
  // A number that fails to parse, or a rate the table does not know, leaves ChannelParam as it
  // was.
  intptr_t r = ParseDecimal(line);
  if (Eng.ErrorFlag) return;
  intptr_t parameter = SerialRateParameter(r);
  if (parameter < 0) Eng.ErrorFlag = 1;
  else Eng.ChannelParam = parameter;
}

// A file or directory name: to the first blank or control character, or between double quotes.
size_t TakeName(CommandLine& line, char* out, size_t size) {
  // The reference makes every step of p move line.pos itself, so the caller continues right behind
  // the name or its closing quote.
  char*& p = line.pos;
  size_t n = 0;
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') {
      // A name too long for out is cut to size - 1 characters but still consumed to its end, so
      // its tail is not read as the next option.
      if (n + 1 < size) out[n++] = *p;
      ++p;
    }
    if (*p == '"') ++p;
  } else {
    while (IsNameChar(*p)) {
      if (n + 1 < size) out[n++] = *p;
      ++p;
    }
  }
  out[n] = 0;
  return n;
}

void OptionDebugAreas(CommandLine& line) {
  char*& p = line.pos;
  // A field counts as empty at a separator, at the end of the line or at the '-' of the next
  // option; an empty field leaves its setting unchanged.
  auto fieldEmpty = [&] { SkipBlanks(line); return *p == ',' || *p == ';' || *p == 0 || *p == '-'; };
  if (!fieldEmpty()) {
    intptr_t n = ParseDecimal(line);
    // The number counts units of 64 and 0 selects 2048: 5000 gives 320000, which
    // ParseEngineOptions later divides by 64000 to 5.
    Eng.DebugAreaSize = n ? static_cast<uint32_t>(n * 64) : 2048;
  }
  if (*p != ',' && *p != ';') return;
  ++p;
  if (!fieldEmpty()) {
    intptr_t m = ParseDecimal(line);
    uint32_t size = static_cast<uint32_t>(m * 64);
    // At least 192 is kept: 2 gives 128 and is raised to 192, while 4 gives 256.
    Eng.MacroAreaSize = size < 192 ? 192 : size;
  }
  // Further fields are parsed only to move past them; their values are dropped, and a parse error
  // ends the loop.
  while (!Eng.ErrorFlag && (*p == ',' || *p == ';')) {
    ++p;
    if (!fieldEmpty()) ParseDecimal(line);
  }
}

void OptionCom(CommandLine& line) {
  char*& p = line.pos;
  if (Upper(*p) == 'D') ++p;
  if (*p < '1' || *p > '8') {
    Eng.ErrorFlag = 1;
    return;
  }
  // COM2:9600 stores device 2 and parameter 96; without the colon the parameter keeps its earlier
  // value.
  Eng.ComDev = static_cast<uint32_t>(*p - '0');
  ++p;
  SkipBlanks(line);
  if (*p == ':') {
    ++p;
    ParseRate(line);
  }
}

void OptionIsa(CommandLine& line) {
  char*& p = line.pos;
  SkipBlanks(line);
  if (*p != ':') {
    Eng.ErrorFlag = 1;
    return;
  }
  ++p;
  SkipBlanks(line);
  int base = 0;
  // Exactly three hex digits are needed. The terminator is not a digit, so a short address stops
  // here before anything behind the string is read.
  for (int i = 0; i < 3; ++i) {
    int d = HexDigitValue(p[i]);
    if (d < 0) {
      Eng.ErrorFlag = 1;
      return;
    }
    base = base * 16 + d;
  }
  p += 3;
  // Both words are set only after all digits have passed, so a bad address leaves the earlier
  // channel selected. 300 is read as hex and stores 0x300.
  Eng.ChannelParam = base;
  Eng.ComDev = 9;
}

void OptionSourceDirs(CommandLine& line) {
  char*& p = line.pos;
  SkipBlanks(line);
  // Without '$' the text is the directory list itself; with it, the text names a file whose
  // contents become the list.
  if (*p != '$') {
    TakeName(line, Shared.SharedText, sizeof Shared.SharedText);
    return;
  }
  ++p;
  SkipBlanks(line);
  char name[1024];
  TakeName(line, name, sizeof name);
  intptr_t h = SysOpenFile(name, 0);
  if (h < 0) {
    Eng.ErrorFlag = 1;
    return;
  }
  // One byte less than the buffer is read, which leaves room for the terminator at index got. An
  // empty file is treated as an error.
  long got = SysReadFile(h, Shared.SharedText, kSharedTextSize - 1);
  SysCloseFile(h);
  if (got <= 0) {
    Shared.SharedText[0] = 0;
    Eng.ErrorFlag = 1;
    return;
  }
  Shared.SharedText[got] = 0;
}

void OptionT(CommandLine& line) {
  if (MatchKeyword(line, "AB") == 0) {
    intptr_t n = ParseDecimal(line);
    Eng.TabWidth = static_cast<uint16_t>(n > 16 ? 16 : n);
  } else if (MatchKeyword(line, "SR") == 0) {
  } else if (MatchKeyword(line, "QUMA") == 0) {
    Eng.TquMaKeys = 1;
  }
}

void OptionX(CommandLine& line) {
  char*& p = line.pos;
  int c = Upper(*p);
  // A bare X ends here, before the prologue patterns are computed, so they and FrameRegister keep
  // their values.
  if (c == 0 || c == ' ' || static_cast<unsigned char>(c) < ' ') {
    Eng.ObjectKind = 16;
    return;
  }
  ++p;
  switch (c) {
    case 'C':
      if (Upper(*p) == 'W') {
        ++p;
        Eng.ObjectKind = 5;
      } else {
        Eng.ObjectKind = 1;
      }
      Eng.FrameRegister = 3;
      break;
    case 'G':
      Eng.ObjectKind = 4;
      Eng.FrameRegister = 3;
      if (Upper(*p) == 'X') {
        ++p;
        Eng.BaseNameFlag = 1;
      }
      break;
    case 'N':
      Eng.ObjectKind = 3;
      Eng.FrameRegister = 3;
      break;
    default: break;  // consumed and ignored
  }
  // An R suffix comes after the letter's own default and therefore overrides it.
  if (Upper(*p) == 'R') {
    ++p;
    Eng.FrameRegister = static_cast<uint16_t>(ParseDecimal(line));
  }
  // Register 3 is replaced by 29 for the patterns, while FrameRegister itself stays 3. The number
  // is added from bit 5 up: 29 gives 0xA7A3 and 0x03A3, 5 gives 0xA4A3 and 0x00A3.
  uint16_t f = Eng.FrameRegister == 3 ? 29 : Eng.FrameRegister;
  Eng.PrologueAddPattern = static_cast<uint16_t>(0xA403 + 32 * f);
  Eng.PrologueMovPattern = static_cast<uint16_t>(0x0003 + 32 * f);
}

void OptionKeyFile(CommandLine& line, bool record) {
  // Recording and playback exclude each other; when both options are given, the later one wins and
  // its file name replaces the first.
  Eng.KeyRecordFlag = record ? 1 : 0;
  Eng.KeyPlaybackFlag = record ? 0 : 1;
  SkipBlanks(line);
  char*& p = line.pos;
  size_t n = 0;
  while (IsNameChar(*p)) {
    if (n + 1 < sizeof Eng.KeyFileName) Eng.KeyFileName[n++] = *p;
    ++p;
  }
  Eng.KeyFileName[n] = 0;
}

// Expects line.pos just behind the '-'. Failure is reported through ErrorFlag alone, and settings
// made before it are not undone.
void OneOption(CommandLine& line) {
  char*& p = line.pos;
  int letter = Upper(*p);
  if (letter < 'B' || letter > 'X') {
    Eng.ErrorFlag = 1;
    return;
  }
  ++p;
  switch (letter) {
    case 'B':
    case 'G':
      if (MatchKeyword(line, "PS") == 0) ParseRate(line);
      else OptionDebugAreas(line);
      break;
    case 'C':
      if (MatchKeyword(line, "OM") == 0) OptionCom(line);
      else Eng.ErrorFlag = 1;
      break;
    case 'E':
      if (static_cast<unsigned char>(*p) > ' ') {
        Eng.SourceExt[0] = '.';
        size_t n = 1;
        while (static_cast<unsigned char>(*p) > ' ') {
          // Up to eight characters follow the dot, which leaves index 9 of the ten-byte array for
          // the terminator; longer text is consumed but cut.
          if (n < 9) Eng.SourceExt[n++] = *p;
          ++p;
        }
        Eng.SourceExt[n] = 0;
      }
      break;
    case 'I':
      if (MatchKeyword(line, "SA") == 0) OptionIsa(line);
      else Eng.ErrorFlag = 1;
      break;
    case 'J': Eng.JapaneseFlag = 1; break;
    case 'K':
      if (MatchKeyword(line, "EY") == 0) OptionKeyFile(line, false);
      else Eng.ErrorFlag = 1;
      break;
    case 'L':
      if (MatchKeyword(line, "OG") == 0) {
        OptionKeyFile(line, true);
      } else if (MatchKeyword(line, "PT") == 0) {
        if (*p < '1' || *p > '3') {
          Eng.ErrorFlag = 1;
          break;
        }
        Eng.ComDev = 11;
        Eng.ChannelParam = *p - '0';
        ++p;
        SkipBlanks(line);
      } else {
        Eng.ErrorFlag = 1;
      }
      break;
    case 'N': break;
    case 'P':
      if (MatchKeyword(line, "CI") == 0) {
        Eng.ComDev = 10;
        Eng.ChannelParam = 0;
      } else {
        Eng.ErrorFlag = 1;
      }
      break;
    case 'Q': Eng.QFlag = 1; break;
    case 'S':
      if (MatchKeyword(line, "D") == 0) OptionSourceDirs(line);
      else Eng.ErrorFlag = 1;
      break;
    case 'T': OptionT(line); break;
    case 'X': OptionX(line); break;
    default: Eng.ErrorFlag = 1; break;
  }
}

}  // namespace

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(static_cast<char>(c));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts an index 0 to 3, a rate already divided by 100, or the full baud rate. The three ranges
// do not overlap, so 3, 1152 and 115200 all give 1152. Anything else gives -1.
intptr_t SerialRateParameter(intptr_t rate) {
  switch (rate) {
    case 0: return 96;
    case 1: return 192;
    case 2: return 384;
    case 3: return 1152;
    case 96: case 192: case 384: case 576: case 768: case 1152: return rate;
    case 9600: case 19200: case 38400: case 57600: case 76800: case 115200: return rate / 100;
    default: return -1;
  }
}

// Returns null on success, or a pointer to the '-' of the option that failed so that the caller
// can show it. Meant for one pass, because both exits convert DebugAreaSize in place.
char* ParseEngineOptions(CommandLine& line) {
  for (;;) {
    SkipBlanks(line);
    char* word = line.pos;
    if (*word == 0) break;
    if (*word != '-') {
      // The first word without '-' ends the options. The whole rest of the line is copied, so
      // arguments behind the program name are kept with it.
      std::strncpy(Eng.ProgramFileText, word, sizeof Eng.ProgramFileText - 1);
      Eng.ProgramFileText[sizeof Eng.ProgramFileText - 1] = 0;
      Eng.LoadAtStartFlag = 1;
      break;
    }
    ++line.pos;
    OneOption(line);
    if (Eng.ErrorFlag) {
      Eng.DebugAreaSize = Eng.DebugAreaSize / 64000 < 4 ? 4 : Eng.DebugAreaSize / 64000;
      return word;
    }
  }
  // Whole units of 64000 with a minimum of 4: the default 65536 gives 1 and becomes 4.
  Eng.DebugAreaSize = Eng.DebugAreaSize / 64000 < 4 ? 4 : Eng.DebugAreaSize / 64000;
  return nullptr;
}

}  // namespace engine
