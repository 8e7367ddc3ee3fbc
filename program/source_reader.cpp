// Reading source lines: the buffered reader, the seek through the module's offset index,
// and the delivery of a line to the console, the code view or a text buffer.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_store.h"

namespace program {

namespace {

bool SameFileName(const char* a, const char* b) { return host::SameNameIgnoringCase(a, b); }

// The module's offset index: IndexWords little-endian words reserved in the text store.
uint8_t* IndexBytes() {
  const SourceFileWords& s = SourceFiles;
  if (s.IndexHandle == 0 || s.IndexHandle >= kPackedHandle || !Store.TextPages) return nullptr;
  uint32_t page = s.IndexHandle >> 16, offset = s.IndexHandle & 0xFFFF;
  if (page >= Store.TextPageCount) return nullptr;
  uint32_t extent = page + 1 == Store.TextPageCount ? Store.TextPageUsed : kPageBytes;
  if (offset + 4ull * s.IndexWords > extent) return nullptr;
  return Store.TextPages[page] + offset;
}

uint32_t IndexWord(uint32_t k) {
  uint8_t* bytes = IndexBytes();
  if (!bytes || k >= SourceFiles.IndexWords) return 0;
  uint32_t value;
  std::memcpy(&value, bytes + 4 * k, 4);
  return value;
}

void SetIndexWord(uint32_t k, uint32_t value) {
  uint8_t* bytes = IndexBytes();
  if (bytes && k < SourceFiles.IndexWords) std::memcpy(bytes + 4 * k, &value, 4);
}

long ReaderOffset() { return SourceFiles.ReaderBase + static_cast<long>(SourceFiles.ReaderPos); }

// At the start of the reader's next line: every 20th line inside the index gets its offset.
void NoteLineStart() {
  uint32_t line = SourceFiles.NextLine;
  if (line > 0 && line % kLinesPerOffset == 0 && line < SourceFiles.LineBound) {
    SetIndexWord(line / kLinesPerOffset, static_cast<uint32_t>(ReaderOffset()));
  }
}

// Copies count bytes of a line to out (null: only counted) at length, as far as the line's
// limit allows.
void AppendLineBytes(char* out, uint32_t& length, const uint8_t* bytes, size_t count) {
  const size_t room = kSourceLineMax - length;
  if (count > room) count = room;
  if (out) std::memcpy(out + length, bytes, count);
  length += static_cast<uint32_t>(count);
}

// A tab: blanks up to the next stop, as far as the line's limit allows.
void AppendTab(char* out, uint32_t& length, uint32_t width) {
  const uint32_t stop = std::min((length / width + 1) * width, kSourceLineMax);
  if (stop <= length) return;
  if (out) std::memset(out + length, ' ', stop - length);
  length = stop;
}

// Ends the reader at the end of the file or at its end-of-file byte.
void EndReader() {
  SourceFiles.ReaderEnd = 1;
  CloseSourceFiles();
}

// True when the buffer holds unread bytes, refilled from the file when it was used up.
bool ReaderHasBytes() {
  SourceFileWords& s = SourceFiles;
  if (s.ReaderEnd) return false;
  if (s.ReaderPos < s.ReaderFill) return true;
  s.ReaderBase += static_cast<long>(s.ReaderFill);
  s.ReaderPos = s.ReaderFill = 0;
  long got = s.ReaderFile > 0 ? engine::SysReadFile(s.ReaderFile, s.ReaderBuffer, kSourceBufferBytes) : 0;
  if (got <= 0) {
    EndReader();
    return false;
  }
  s.ReaderFill = static_cast<uint32_t>(got);
  return true;
}

// Reads one line, tabs expanded, into out (kSourceLineMax bytes; null to skip it). True when
// the line was the file's last. A carriage return drops the rest of its line. The buffer is
// taken a stretch at a time: the bytes up to the line end (or the buffer's end), split at the
// few bytes that need more than a copy.
bool ReadLine(char* out, uint32_t& length) {
  SourceFileWords& s = SourceFiles;
  const uint32_t width = engine::Eng.TabWidth ? engine::Eng.TabWidth : 1;
  length = 0;
  bool dropping = false;  // after a carriage return
  while (ReaderHasBytes()) {
    const uint8_t* begin = s.ReaderBuffer + s.ReaderPos;
    const uint8_t* end = s.ReaderBuffer + s.ReaderFill;
    const auto* newline = static_cast<const uint8_t*>(std::memchr(begin, '\n', end - begin));
    const uint8_t* lineEnd = newline ? newline : end;
    const auto* endByte = static_cast<const uint8_t*>(std::memchr(begin, kEndOfFileByte, lineEnd - begin));
    const uint8_t* stop = endByte ? endByte : lineEnd;
    for (const uint8_t* p = begin; p < stop && !dropping;) {
      const auto* cr = static_cast<const uint8_t*>(std::memchr(p, '\r', stop - p));
      const uint8_t* textEnd = cr ? cr : stop;
      while (p < textEnd) {
        const auto* tab = static_cast<const uint8_t*>(std::memchr(p, '\t', textEnd - p));
        const uint8_t* runEnd = tab ? tab : textEnd;
        AppendLineBytes(out, length, p, static_cast<size_t>(runEnd - p));
        p = runEnd;
        if (tab) {
          AppendTab(out, length, width);
          ++p;
        }
      }
      dropping = cr != nullptr;
    }
    if (endByte) {
      s.ReaderPos = static_cast<uint32_t>(endByte + 1 - s.ReaderBuffer);
      EndReader();
      return true;
    }
    if (newline) {
      s.ReaderPos = static_cast<uint32_t>(newline + 1 - s.ReaderBuffer);
      return false;
    }
    s.ReaderPos = s.ReaderFill;
  }
  return true;
}

// Moves the reader to the start of line n; false when the file ends first.
bool SeekToLine(uint32_t n) {
  SourceFileWords& s = SourceFiles;
  uint32_t k = std::min(n, s.LineBound) / kLinesPerOffset;
  if (s.IndexWords == 0) {
    k = 0;
  } else if (k >= s.IndexWords) {
    k = s.IndexWords - 1;
  }
  while (k > 0 && IndexWord(k) == 0) --k;
  uint32_t start = k * kLinesPerOffset;
  bool forward = s.ReaderFile > 0 && !s.ReaderEnd && s.NextLine <= n && s.NextLine >= start;
  if (!forward) {
    long offset = k ? static_cast<long>(IndexWord(k)) : 0;
    if (s.ReaderFile > 0 && !s.ReaderEnd && offset >= s.ReaderBase &&
        offset <= s.ReaderBase + static_cast<long>(s.ReaderFill)) {
      // The buffer already holds the bytes from there: they move to its front, as a read from
      // there would have put them, and the file stays where they end (no seek, no read again).
      const uint32_t skip = static_cast<uint32_t>(offset - s.ReaderBase);
      std::memmove(s.ReaderBuffer, s.ReaderBuffer + skip, s.ReaderFill - skip);
      s.ReaderFill -= skip;
      s.ReaderPos = 0;
      s.ReaderBase = offset;
    } else {
      if (engine::SysSeekFile(s.ReaderFile, offset, 0) != offset) {
        offset = 0;
        start = 0;
        engine::SysSeekFile(s.ReaderFile, 0, 0);
      }
      ResetSourceReader();
      s.ReaderBase = offset;
    }
    s.NextLine = start;
  }
  while (s.NextLine < n) {
    NoteLineStart();
    uint32_t length;
    bool last = ReadLine(nullptr, length);
    ++s.NextLine;
    if (last) {
      s.LastLine = s.NextLine;
      return false;
    }
  }
  return true;
}

// The columns the line may take after its prefix (0: no limit known).
uint32_t ColumnsLeft(uint32_t used) {
  uint32_t width = engine::EngineFlags.ScreenMode == engine::kModeCodeView ? engine::Scr.CodeColumns
                                                                           : engine::Scr.ConsoleColumns;
  if (width == 0) return kSourceLineMax;
  return width > used ? width - used : 0;
}

void PrintLineText(const char* text, uint32_t length, uint32_t columns) {
  uint32_t i = 0;
  while (i < length) {
    uint32_t step = host::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
    if (i + step > columns) break;
    for (uint32_t j = 0; j < step; ++j) engine::PutChar(static_cast<uint8_t>(text[i + j]));
    i += step;
  }
}

void Deliver(const char* file, uint32_t n, uint32_t length, bool last) {
  SourceFileWords& s = SourceFiles;
  s.LineLength = static_cast<uint16_t>(length);
  s.LineText[length] = 0;
  if (s.Output == SourceOutput::Text || s.Output == SourceOutput::Silent) return;
  if (s.Output == SourceOutput::SourceView) {
    uint32_t used = static_cast<uint32_t>(PrintLineNumber(n + 1, 3));
    engine::PutChar(' ');
    PrintLineText(s.LineText, length, ColumnsLeft(used + 1));
    CacheSourceLine(n, s.LineText, length);
  } else {
    if (s.Highlight) engine::PutChar(0xFF);
    engine::PutString(file);
    engine::PutChar(':');
    uint32_t used = static_cast<uint32_t>(std::strlen(file) + 2 + PrintLineNumber(n + 1, 3));
    engine::PutChar(':');
    PrintLineText(s.LineText, length, ColumnsLeft(used));
  }
  if (s.Highlight) {
    if (last) engine::PutString("[EOF]");
    engine::PutChar(0xFE);
  }
}

}  // namespace

void ResetSourceReader() {
  SourceFileWords& s = SourceFiles;
  s.ReaderFill = s.ReaderPos = 0;
  s.ReaderBase = 0;
  s.ReaderEnd = 0;
}

int ReadSourceChar() {
  SourceFileWords& s = SourceFiles;
  if (!ReaderHasBytes()) return kEndOfFileByte;
  uint8_t c = s.ReaderBuffer[s.ReaderPos++];
  if (c == kEndOfFileByte) EndReader();
  return c;
}

void CloseSourceFiles() {
  if (SourceFiles.ReaderFile > 0) engine::SysCloseFile(SourceFiles.ReaderFile);
  SourceFiles.ReaderFile = 0;
}

void ClearSourceFiles() {
  CloseSourceFiles();
  SourceFileWords& s = SourceFiles;
  ResetSourceReader();
  s.CurrentFile[0] = 0;
  s.NextLine = 0;
  s.LineBound = 0;
  s.LastLine = kLastLineUnknown;
  s.FileMissing = 0;
  s.IndexHandle = 0;
  s.IndexWords = 0;
  for (OpenFileRecord& r : s.OpenFiles) r = {};
  s.Rotor = 0;
  LineCache.Empty = true;
  LineCache.File[0] = 0;
}

int PrintLineNumber(uint32_t number, int attribute) {
  constexpr uint8_t kSelectable[7] = {0x20, 0x30, 0x60, 0x70, 0x02, 0x03, 0x06};
  engine::PutChar(0xFF);
  for (int i = 0; i < 7; ++i) {
    if (kSelectable[i] == attribute) {
      engine::PutChar(i + 1);
      break;
    }
  }
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%04lu", static_cast<unsigned long>(number));
  engine::PutString(digits);
  engine::PutChar(0xFE);
  return n;
}

int ShowSourceLines(const char* file, uint32_t n) {
  SourceFileWords& s = SourceFiles;
  bool changed = !SameFileName(file, s.CurrentFile);
  if (changed || (s.ReaderFile <= 0 && !s.FileMissing)) {
    std::snprintf(s.CurrentFile, sizeof s.CurrentFile, "%s", file);
    const ModuleEntry* module = FindModuleByName(file, 0);
    uint32_t entries = module && module->indexEntries > 0 ? static_cast<uint32_t>(module->indexEntries) : 0;
    s.LineBound = entries * kLinesPerOffset;
    s.IndexHandle = module ? module->lineIndex : 0;
    s.IndexWords = s.IndexHandle ? std::max<uint32_t>(entries, 1) : 0;
    s.LastLine = kLastLineUnknown;
    s.FileMissing = 0;
    intptr_t handle = OpenSourceFile(file);
    if (handle <= 0) {
      s.FileMissing = 1;
      s.LineBound += 9;
      if (s.Output == SourceOutput::Text) return 0;
    } else {
      s.ReaderFile = handle;
      ResetSourceReader();
      s.NextLine = 0;
      if (changed && s.Output == SourceOutput::SourceView) ResetSourceCache(file);
    }
  }

  if (s.FileMissing) {
    if (n >= s.LineBound) {
      s.LastLine = s.LineBound;
      return 0;
    }
    Deliver(file, n, 0, false);
    return 1;
  }

  if (n != s.NextLine && !SeekToLine(n)) return 0;
  if (s.Output == SourceOutput::Silent) return 1;
  NoteLineStart();
  uint32_t length;
  bool last = ReadLine(s.LineText, length);
  s.NextLine = n + 1;
  if (last) s.LastLine = n + 1;
  Deliver(file, n, length, last);
  return 1;
}

}  // namespace program

namespace engine {

void CloseSourceFiles() { program::CloseSourceFiles(); }

}  // namespace engine
