// The preprocessor's files: the output file it makes, the input it reads line by line and
// the lines it writes.
#include <cstdlib>
#include <cstring>

#include "engine/host_services.h"
#include "host/files.h"
#include "host/paths.h"
#include "iodef/iodef_interface.h"
#include "iodef/preprocessor.h"

namespace iodef {

PpWords Pp;

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr const char* kOutputPattern = "ifdef$.XXXXXX";

bool Refill() {
  long got = engine::SysReadFile(Pp.InputFile, Pp.InputBuffer, kPpInputSize);
  if (got <= 0) return false;
  Pp.InputCursor = 0;
  Pp.InputUnread = static_cast<uint32_t>(got);
  return true;
}

void FlushOutput() {
  if (Pp.OutputUsed == 0) return;
  if (Pp.OutputFile < 0 ||
      engine::SysWriteFile(Pp.OutputFile, Pp.OutputBuffer, static_cast<uint16_t>(Pp.OutputUsed)) != static_cast<long>(Pp.OutputUsed))
    Pp.WriteFailed = true;
  Pp.OutputUsed = 0;
}

void PutBytes(const char* bytes, size_t count) {
  while (count > 0) {
    if (Pp.OutputUsed == kPpInputSize) FlushOutput();
    size_t n = std::min<size_t>(count, kPpInputSize - Pp.OutputUsed);
    std::memcpy(Pp.OutputBuffer + Pp.OutputUsed, bytes, n);
    Pp.OutputUsed += static_cast<uint32_t>(n);
    bytes += n;
    count -= n;
  }
}

// The name pattern of the output file (CP932) in the temporary folder: TMPDIR, else TMP,
// else TEMP, else /tmp; never the work folder, where a file left by a killed program would
// stay among the user's files. False when the folder's name does not convert.
bool OutputPattern(std::string& pattern) {
  const char* folder = nullptr;
  for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
    folder = std::getenv(variable);
    if (folder != nullptr && *folder != 0) break;
  }
  if (folder == nullptr || *folder == 0) folder = "/tmp";
  if (!host::NameFromSystem(folder, pattern)) return false;
  const char last = pattern.back();
  if (last != ':' && last != '\\' && last != '/') pattern += '/';
  pattern += kOutputPattern;
  return true;
}

// The last output file goes with the process however it ends (exit after an error box, or
// the end of the quit path after a signal), not only when the I/O window closes.
void RemoveOutputAtExit() {
  if (!Pp.OutputPath.empty()) host::DeleteExactFile(Pp.OutputPath);
}

}  // namespace

intptr_t PpOpen(const char* fileName) {
  PpCloseOutput();
  Pp.SymbolCount = 0;
  Pp.NameUsed = 0;
  std::string pattern;
  if (!Pp.ExitCleanupSet) {
    std::atexit(RemoveOutputAtExit);
    Pp.ExitCleanupSet = true;
  }
  Pp.OutputFile = OutputPattern(pattern) ? host::CreateUniqueFile(pattern, Pp.OutputPath) : -1;
  if (Pp.OutputFile < 0) {
    Pp.OutputFile = -1;
    return -1;
  }
  const std::string input = IoDef.ProgramDirectory + (fileName ? fileName : "");
  Pp.InputFile = engine::SysOpenFile(input.c_str(), 0);
  if (Pp.InputFile < 0) {
    PpCloseOutput();
    return -1;
  }
  Pp.InputCursor = 0;
  Pp.InputUnread = 0;
  Pp.InputEnded = false;
  Pp.LineFeedEndsLine = false;
  Pp.LineEndPending = 1;
  Pp.OutputUsed = 0;
  Pp.WriteFailed = false;
  return Pp.OutputFile;
}

bool PpRun() {
  Pp.Depth = 1;
  Pp.ExcessDepth = 0;
  Pp.Levels[0] = Pp.Levels[1] = kLevelActive;
  if (Pp.InputFile >= 0) {
    while (PpReadLine()) PpProcessLine();
    engine::SysCloseFile(Pp.InputFile);
    Pp.InputFile = -1;
  }
  FlushOutput();
  if (Pp.OutputFile < 0 || engine::SysSeekFile(Pp.OutputFile, 0, 0) != 0) return false;
  return !Pp.WriteFailed;
}

void PpCloseOutput() {
  if (Pp.InputFile >= 0) engine::SysCloseFile(Pp.InputFile);
  Pp.InputFile = -1;
  if (Pp.OutputFile >= 0) engine::SysCloseFile(Pp.OutputFile);
  Pp.OutputFile = -1;
  if (!Pp.OutputPath.empty()) host::DeleteExactFile(Pp.OutputPath);
  Pp.OutputPath.clear();
  Pp.OutputUsed = 0;
}

// A line ends at CR LF, LF or CR; a last line without an end counts too. Ctrl-Z ends the
// input: at the start of a line at once, otherwise after the line read so far. A line
// longer than the buffer keeps its first kPpLineSize - 1 bytes.
bool PpReadLine() {
  uint32_t n = 0;
  bool any = false;
  for (;;) {
    if (Pp.InputUnread == 0 && (Pp.InputEnded || !Refill())) {
      Pp.InputEnded = true;
      break;
    }
    const uint8_t c = Pp.InputBuffer[Pp.InputCursor];
    if (Pp.LineFeedEndsLine) {
      Pp.LineFeedEndsLine = false;
      if (c == '\n') {
        ++Pp.InputCursor;
        --Pp.InputUnread;
        continue;
      }
    }
    if (c == kCtrlZ) {
      if (!any) {
        Pp.InputEnded = true;
        Pp.InputUnread = 0;
        return false;
      }
      break;
    }
    ++Pp.InputCursor;
    --Pp.InputUnread;
    if (c == '\r' || c == '\n') {
      Pp.LineFeedEndsLine = c == '\r';
      any = true;
      break;
    }
    any = true;
    if (n < kPpLineSize - 1) Pp.LineBuffer[n++] = static_cast<char>(c);
  }
  Pp.LineBuffer[n] = 0;
  return any;
}

void PpWriteLine(const char* text) {
  PutBytes(text, std::strlen(text));
  if (Pp.LineEndPending) PutBytes("\r\n", 2);
  Pp.LineEndPending = 1;
}

void PpPassLine(const char* text) { PpWriteLine(text[0] == '@' && text[1] == '#' ? text + 1 : text); }

}  // namespace iodef
