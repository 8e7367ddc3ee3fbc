// Loading the board's definition file, reading help texts from the file again, the number
// parser of the panes and the string register of text layout items.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "iodef/bounded_copy.h"
#include "iodef/io_lexer.h"
#include "iodef/io_reader.h"
#include "iodef/iodef_interface.h"
#include "iodef/preprocessor.h"

namespace iodef {

int IoLoad() {
  Io.Error = Io.ErrorValue = Io.ErrorLine = 0;
  Io.Parsing = false;
  IoResetStores();
  PpCloseOutput();
  Io.File = -1;
  IoLex.LineStarts.clear();
  const uint16_t board = IoBoardId();
  if (PpOpen(IoDefinitionFileNameFor(board)) < 0) {
    IoSetError(kIoErrNoFile, 0);
    return 0;
  }
  char cpu[32];
  std::snprintf(cpu, sizeof cpu, "CPUID_%04u 1", static_cast<unsigned>(board));
  PpDefine("V831 1");
  PpDefine(cpu);
  if (!PpRun()) {  // the preprocessed file could not be written
    PpCloseOutput();
    IoSetError(kIoErrNoFile, 0);
    return 0;
  }
  Io.File = Pp.OutputFile;
  IoFirstPass();
  Io.Root = 1;
  return static_cast<int>(IoVisibleLines());
}

void IoHelpStart(uint32_t position) {
  IoRewindPool();
  IoLexStart(position);
  IoNextToken();
}

int IoHelpNextLine(char* buffer, size_t size) {
  if (size > 0) buffer[0] = 0;
  if (Io.Error || IoLex.Token != kTokString) return 1;
  if (size > 0) {
    const size_t n = std::min<size_t>(IoLex.TokenLength, size - 1);
    std::memcpy(buffer, IoLex.TokenText, n);
    buffer[n] = 0;
  }
  IoNextToken();
  if (IoLex.Token == ';') return 1;
  if (IoLex.Token != ',') {
    IoSetError(kIoErrMissing, ',');
    return 1;
  }
  IoNextToken();
  return IoLex.Token == kTokString ? 0 : 1;
}

int IoParseNumber(const char* text, int radix, uint32_t* value) {
  using engine::Eng;
  // The parser works on a copy; the engine's radix comes back however the parse ends.
  struct Restore {
    uint16_t radix = Eng.Radix;
    ~Restore() { Eng.Radix = radix; }
  } restore;
  char copy[256];
  CopyBounded(copy, sizeof copy, text);
  engine::CommandLine line(copy);
  Eng.ErrorFlag = 0;
  intptr_t v;
  if (radix == 16) {
    Eng.Radix = 16;
    v = engine::ParseValue(line);
  } else {
    v = engine::ParseDecimal(line);
  }
  if (Eng.ErrorFlag) {
    Eng.ErrorFlag = 0;
    return 1;
  }
  if (value) *value = static_cast<uint32_t>(v);
  return 0;
}

int IoGetStringRegister(int, char* buffer, size_t size) {
  CopyBounded(buffer, size, Io.StringRegister);
  return 0;
}

int IoSetStringRegister(int, const char* buffer) {
  CopyBounded(Io.StringRegister, sizeof Io.StringRegister, buffer);
  return 0;
}

}  // namespace iodef
