// H, the calculator, and PI and PO, the port commands.
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/text_screen.h"
#include "host/messages.h"
#include "program/float_text.h"
#include "engine/console_printf.h"
#include "target/command_handlers.h"
#include "target/memory_commands.h"
#include "target/target_memory.h"

namespace target {

namespace {

using enum host::MessageId;

// The characters come from the top byte down, so they stand in the same order as the hex digits:
// 41424344 prints 'ABCD'.
void CalcLine(const char* label, uint32_t value) {
  char chars[5];
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = static_cast<uint8_t>(value >> (8 * (3 - i)));
    // Other bytes print as '.', which keeps control codes from acting on the console and the
    // column four characters wide.
    chars[i] = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF) ? static_cast<char>(c) : '.';
  }
  chars[4] = 0;
  const uint32_t words[2] = {value, 0};
  char text[program::kFloatTextSize];
  program::FormatFloat(words, text, 6);
  engine::ConsolePrintf("\n%4s  %011lo  %11ld  %08lx  '%4s'  %s", label, value, value, value, chars, text);
}

// Groups of four bits, the most significant first.
void BinaryText(uint32_t value, int bits, char* out) {
  // Nothing checks the size of out. It needs bits + bits / 4 characters: 32 digits, 7 blanks and
  // the terminator fill the 40 bytes of PrintPortLine exactly.
  int n = 0;
  for (int bit = bits - 1; bit >= 0; --bit) {
    out[n++] = static_cast<char>('0' + ((value >> bit) & 1));
    // The test on bit > 0 keeps a blank off the end: A5 in 8 bits gives "1010 0101".
    if (bit > 0 && bit % 4 == 0) out[n++] = ' ';
  }
  out[n] = 0;
}

struct PortArgs {
  char unit = 'B';
  uint32_t port = 0;
};

// The checks PI and PO share; false after message 125.
bool ParsePort(engine::CommandLine& line, PortArgs& a) {
  using engine::Eng;
  // This refusal is passed on by the return value. The later ones go through CommandError, and the
  // code after them counts on it not coming back.
  if (TargetIsRunning()) {
    line.Fail(kMsgNotWhileRunning);
    return false;
  }
  RewindToUnitSuffix(line, 2);
  engine::ParseUnitSuffix(line);
  a.unit = static_cast<char>(engine::EngineFlags.UnitLetter);
  // This must stand before the alignment test, which divides by UnitBytes of the letter.
  if (a.unit != 'B' && a.unit != 'W' && a.unit != 'D') engine::CommandError(kMsgBadAddress);
  engine::SkipBlanks(line);
  a.port = static_cast<uint32_t>(engine::ParseAddress(line));
  // The port must be a multiple of the unit's size: with W, port 1001 leaves remainder 1 and is
  // refused.
  if (Eng.ErrorFlag || a.port % static_cast<uint32_t>(UnitBytes(a.unit)) != 0) engine::CommandError(kMsgBadAddress);
  return true;
}

// ",/C" or ",/S" at the line's position (taken when there).
bool MatchSwitch(engine::CommandLine& line, char letter) {
  // The tests run left to right and stop at the first mismatch, so a short line is not read past
  // its terminator. The mask folds lower case to upper. Without a match the position stays put,
  // which lets PI try ",/C" first and then read the same comma as the start of an end port.
  const char* p = line.pos;
  if (p[0] != ',' || p[1] != '/' || (p[2] & ~0x20) != letter) return false;
  line.pos += 3;
  return true;
}

// A failed read shows in Eng.ErrorFlag and not in the result, so callers clear the flag beforehand
// and test it after each read.
uint32_t PortIn(char unit, uint32_t port) {
  switch (unit) {
    case 'W': return TargetInWord(port);
    case 'D': return TargetInDword(port);
    default: return TargetInByte(port);
  }
}

void PortOut(char unit, uint32_t port, uint32_t value) {
  switch (unit) {
    case 'W': TargetOutWord(port, value); break;
    case 'D': TargetOutDword(port, value); break;
    default: TargetOutByte(port, value); break;
  }
}

// The blanks differ by unit so that the bit text starts 22 characters in for all three, under "bit
// data" in the heading.
void PrintPortLine(char unit, uint32_t port, uint32_t value) {
  char bits[40];
  switch (unit) {
    case 'W':
      BinaryText(value, 16, bits);
      engine::ConsolePrintf("%08lx   %04lx       %s", port, value, bits);
      break;
    case 'D':
      BinaryText(value, 32, bits);
      engine::ConsolePrintf("%08lx   %08lx   %s", port, value, bits);
      break;
    default:
      BinaryText(value, 8, bits);
      engine::ConsolePrintf("%08lx    %02lx        %s", port, value, bits);
      break;
  }
}

// Every PI leaves the console's screen mode at 0, also when it is abandoned.
struct ScreenModeReset {
  ~ScreenModeReset() { engine::EngineFlags.ScreenMode = engine::kModeConsole; }
};

// PO's pause of n milliseconds; true when a key arrived. The keyboard is looked at also when
// there is no pause, so that the loop can always be ended.
bool KeyDuringPause(uint32_t n) {
  // With n = 0 there is one look at the keyboard and no delay; with n = 3 there are three delays
  // of 1 ms, each followed by a look.
  uint32_t waited = 0;
  do {
    if (waited < n) engine::DelayMs(1);
    if (engine::PollKey()) return true;
  } while (++waited < n);
  return false;
}

}  // namespace

using namespace engine;

void CmdCalc(CommandLine& line) {
  SkipBlanks(line);
  // A reference, not a copy: the parse functions move line.pos, and the tests on *p below must see
  // the new place.
  char*& p = line.pos;
  const uint32_t first = static_cast<uint32_t>(ParseValue(line));
  if (Eng.ErrorFlag) CommandError(kMsgBadData);
  bool two = false;
  uint32_t second = 0;
  if (*p == ',') {
    second = static_cast<uint32_t>(ParseNextValue(line));
    if (Eng.ErrorFlag) CommandError(kMsgBadData);
    two = true;
  }
  // Leftover text is refused before anything is printed, so a bad line gives no partial result.
  SkipBlanks(line);
  if (*p) CommandError(kMsgBadData);
  PutString("\n          oct           dec       hex      asc      float");
  if (!two) {
    CalcLine("    ", first);
    return;
  }
  // Both results wrap at 32 bits: H 1,2 shows a difference of ffffffff.
  CalcLine(" + :", first + second);
  CalcLine(" - :", first - second);
  // The operands are swapped here: the second one is word 0 and the first is word 1, so the half
  // typed first is the upper word.
  const uint32_t words[2] = {second, first};
  char text[program::kFloatTextSize];
  program::FormatFloat(words, text, 15);
  engine::ConsolePrintf("\ndouble: %s", text);
}

void CmdPortIn(CommandLine& line) {
  PortArgs a;
  if (!ParsePort(line, a)) return;
  char*& p = line.pos;
  const uint32_t size = static_cast<uint32_t>(UnitBytes(a.unit));
  // Without an end port the range is this one port, and the loop at the bottom runs once.
  uint32_t end = a.port;
  bool continuous = false, scroll = false;
  if (MatchSwitch(line, 'C')) {
    continuous = true;
    scroll = MatchSwitch(line, 'S');
  } else if (*p == ',') {
    end = static_cast<uint32_t>(ParseNextAddress(line));
    if (Eng.ErrorFlag || end < a.port) CommandError(kMsgBadAddress);
  }
  SkipBlanks(line);
  if (*p) CommandError(kMsgBadAddress);

  ScreenModeReset reset;
  PutChar('\n');
  // Cleared so that the tests after each port access see a failure of that access alone.
  Eng.ErrorFlag = 0;
  if (continuous) {
    for (bool first = true;; first = false) {
      // The read comes before the heading, so a port that fails at once prints no heading.
      const uint32_t value = PortIn(a.unit, a.port);
      if (Eng.ErrorFlag) return;
      if (first) {
        PutString("address  : data     : bit data\n");
        // The value line is rewritten in place on the screen, outside the scroll-back.
        if (!scroll) EngineFlags.ScreenMode = kModeCodeView;
      }
      PrintPortLine(a.unit, a.port, value);
      // '\r' goes back to the start of the row so that the next value overwrites this one; with
      // ",/S" each value gets its own row.
      PutChar(scroll ? '\n' : '\r');
      if (GetKey()) return;
    }
  }
  // The counter is 64 bits wide because a 32-bit one would wrap to 0 after the last port and never
  // pass an end of FFFFFFFF. A unit that starts at or before the end is read whole: D from 0 to 6
  // reads 0 and 4.
  for (uint64_t port = a.port; port <= end; port += size) {
    const uint32_t value = PortIn(a.unit, static_cast<uint32_t>(port));
    if (Eng.ErrorFlag) return;
    if (port == a.port)
      PutString("address  : data     : bit data\n");
    else
      PutChar('\n');
    PrintPortLine(a.unit, static_cast<uint32_t>(port), value);
  }
}

void CmdPortOut(CommandLine& line) {
  PortArgs a;
  if (!ParsePort(line, a)) return;
  char*& p = line.pos;
  if (*p != ',') CommandError(kMsgBadData);
  const uint32_t value = static_cast<uint32_t>(ParseNextValue(line));
  if (Eng.ErrorFlag) CommandError(kMsgBadData);
  bool continuous = false;
  // Milliseconds between writes when ",/C" has no number after it.
  uint32_t pause = 1;
  if (MatchSwitch(line, 'C')) {
    continuous = true;
    SkipBlanks(line);
    if (*p) {
      pause = static_cast<uint32_t>(ParseDecimal(line));
      if (Eng.ErrorFlag) CommandError(kMsgBadAddress);
    }
  }
  SkipBlanks(line);
  if (*p) CommandError(kMsgBadAddress);
  PutChar('\n');
  Eng.ErrorFlag = 0;
  // The first write is made in any case. With ",/C" the loop then tests for an error before it
  // pauses, and a key during the pause ends it before another write.
  PortOut(a.unit, a.port, value);
  while (continuous && !Eng.ErrorFlag && !KeyDuringPause(pause)) PortOut(a.unit, a.port, value);
}

}  // namespace target
