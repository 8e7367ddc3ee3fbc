// The output control words of the macro language: PRINTF / PF and the screen placement words
// HOME, LOCATE and CLS.
#include <cstring>

#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "engine/standins.h"
#include "engine/text_screen.h"

namespace engine {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The format argument: surrounding single quotes removed, backslash escapes replaced.
void DecodeFormat(const char* src, char* out, size_t size) {
  while (*src == ' ' || *src == '\t') ++src;
  // The two quotes are tested separately, so a format with just one of them loses that one.
  size_t length = std::strlen(src);
  if (length && src[0] == '\'') {
    ++src;
    --length;
  }
  if (length && src[length - 1] == '\'') --length;
  const char* end = src + length;
  size_t n = 0;
  while (src < end && n + 1 < size) {
    char c = *src++;
    if (c != '\\') {
      out[n++] = c;
      continue;
    }
    // A lone backslash at the end is dropped.
    if (src == end) break;
    c = *src++;
    switch (c) {
      case 'b': out[n++] = '\b'; break;
      case 'n': out[n++] = '\n'; break;
      case 'r': out[n++] = '\r'; break;
      case 't': out[n++] = '\t'; break;
      default:
        // The octal run takes as many digits as follow and keeps the low byte: \101 gives 1 * 64 +
        // 0 * 8 + 1 = 65, the letter A.
        if (IsOctal(c)) {
          unsigned value = static_cast<unsigned>(c - '0');
          while (src < end && IsOctal(*src)) value = value * 8 + static_cast<unsigned>(*src++ - '0');
          out[n++] = static_cast<char>(value & 0xFF);
        } else {
          // Any other escaped character stands for itself, which is how a backslash is written.
          out[n++] = c;
        }
        break;
    }
  }
  out[n] = 0;
}

// Outside console mode Scr.TopRow belongs to another mode, so the row comes from the console's own
// context.
uint16_t FirstConsoleRow() {
  return EngineFlags.ScreenMode == kModeConsole ? Scr.TopRow : Scr.Contexts[kModeConsole].TopRow;
}

// A missing argument counts as 0. A parse error stays in Eng.ErrorFlag for the caller to test.
intptr_t DecimalArgument(int i) {
  const ArgumentListWords& a = Interp.Args;
  if (i >= a.argc || !a.argv[i]) return 0;
  char text[kLineSize];
  size_t n = strnlen(a.argv[i], sizeof text - 1);
  std::memcpy(text, a.argv[i], n);
  text[n] = 0;
  CommandLine line(text);
  intptr_t value = ParseDecimal(line);
  return value;
}

}  // namespace

void RunPrintfWord() {
  EchoChar('\n');
  const ArgumentListWords& a = Interp.Args;
  if (a.argc < 1 || !a.argv[0]) return;
  intptr_t values[kMacroArguments] = {};
  int count = 0;
  for (int i = 1; i < a.argc && count < kMacroArguments && a.argv[i]; ++i)
    values[count++] = static_cast<intptr_t>(static_cast<uint32_t>(EvalCondition(a.argv[i])));
  // Leaves before anything is formatted; only the line end has been echoed by then.
  if (Eng.ErrorFlag) return;
  char format[kLineSize];
  DecodeFormat(a.argv[0], format, sizeof format);
  // The mode ends even when the output aborts the command.
  struct ModeGuard {
    ModeGuard() { Printf.PrintfMode = 1; }
    ~ModeGuard() { Printf.PrintfMode = 0; }
  } mode;
  ConsoleFormatToConsole(format, {values, count});
}

void RunScreenWord(int token) {
  uint16_t top = FirstConsoleRow();
  switch (token) {
    case 0x9A: MoveCursor(0, top); break;
    case 0x9B: {
      intptr_t x = DecimalArgument(0);
      intptr_t y = DecimalArgument(1);
      if (Eng.ErrorFlag) return;
      // The row is relative: with top at 2, LOCATE 5,3 goes to column 5, row 5.
      MoveCursor(static_cast<uint16_t>(x), static_cast<uint16_t>(top + y));
      Interp.LocateJustPlaced = 1;
      break;
    }
    case 0x9C:
      for (uint16_t row = top; row < Scr.ScreenRows; ++row) ClearToEndOfRow(0, row);
      MoveCursor(0, top);
      break;
    default: break;
  }
}

}  // namespace engine
