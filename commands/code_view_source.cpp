// Source mode of the code view: a file shown from a line, one row per line with its number,
// the breakpoint and program-counter marks, the horizontal scroll, and each module's
// remembered place in its file.
#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/console_output.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "target/breakpoints.h"

using namespace target;

namespace engine {

namespace {

// Delivers line n (1-based) of the file into SourceFiles.LineText; false when there is none.
bool ReadSourceLine(const char* file, uint32_t n) {
  program::SourceFileWords& s = program::SourceFiles;
  const program::SourceOutput saved = s.Output;
  s.Output = program::SourceOutput::Text;
  const bool delivered = n > 0 && program::ShowSourceLines(file, n - 1) != 0 && !s.FileMissing;
  s.Output = saved;
  return delivered;
}

// The line count, once the reader has seen the end of the shown file.
void NoteLineCount() {
  const program::SourceFileWords& s = program::SourceFiles;
  // The reader may have ended in another file, since ShowSourceAt probes a new one while the old
  // name still stands; comparing names keeps that file's count off the shown one.
  if (s.LastLine != program::kLastLineUnknown && CompareFileNames(s.CurrentFile, CodeView.SourceFileName) == 0)
    CodeView.SourceLineCount = static_cast<uint16_t>(s.LastLine);
}

bool BreakOnLine(uint32_t line) {
  if (CodeView.SourceModule == kNoModule) return false;
  for (int i = 0; i < BreakPoints.Count && i < kBreakPointSlots; ++i) {
    const BreakPointRecord& r = BreakPoints.Records[i];
    if (r.state == kBreakEnabled && r.file == static_cast<int16_t>(CodeView.SourceModule) && r.line == line) return true;
  }
  return false;
}

// Prints the text of a line from the horizontal scroll offset up to the column limit.
void PrintFromOffset(const char* text, uint32_t length) {
  // The limit is a screen column, so the line number already printed uses up part of it. A line no
  // longer than the scroll offset prints nothing.
  for (uint32_t i = CodeView.SourceHScroll; i < length && Scr.CursorColumn < Scr.ColumnLimit; ++i)
    PutChar(static_cast<uint8_t>(text[i]));
}

// Only the top row's table entry has to be set beforehand. Rows must be formatted from top to
// bottom, because FormatSourceRow writes the line number of the row below.
void FormatAllSourceRows() {
  CodeView.HighlightRow = 0;
  CodeView.JumpMarkRow = 0;
  for (uint16_t row = CodeTopRow(); row < CodeBottomRow(); ++row) FormatSourceRow(row);
}

uint16_t SavedWord(int16_t word, uint16_t least) { return static_cast<uint16_t>(std::max<int>(word, least)); }

}  // namespace

// Looks in the line cache, then asks the reader. The text belongs to the cache or to the reader's
// line buffer, which a later read fills again, so it must be used at once. On null the length is
// 0.
const char* SourceLineText(uint32_t n, uint32_t* length) {
  *length = 0;
  if (n == 0 || !CodeView.SourceFileName[0]) return nullptr;
  const program::SourceLineCacheWords& cache = program::LineCache;
  if (!cache.Empty && CompareFileNames(cache.File, CodeView.SourceFileName) == 0) {
    if (const program::CachedLine* line = program::CachedSourceLine(n - 1)) {
      *length = line->length;
      return line->text;
    }
  }
  const bool delivered = ReadSourceLine(CodeView.SourceFileName, n);
  // Done even when the read failed: running past the end is what makes the count known, and
  // CodeViewLineDown tests the count again for that reason.
  NoteLineCount();
  if (!delivered) return nullptr;
  const program::SourceFileWords& s = program::SourceFiles;
  program::CacheSourceLine(n - 1, s.LineText, s.LineLength);
  *length = s.LineLength;
  return s.LineText;
}

// An unknown count is found by sending the reader silently towards a line number near the largest
// possible, so that it meets the end of the file. A known count costs no read.
uint16_t TakeSourceLineCount() {
  if (CodeView.SourceLineCount == kLineCountUnknown && CodeView.SourceFileName[0]) {
    program::SourceFileWords& s = program::SourceFiles;
    const program::SourceOutput saved = s.Output;
    s.Output = program::SourceOutput::Silent;
    program::ShowSourceLines(CodeView.SourceFileName, kLineCountUnknown - 1);
    s.Output = saved;
    NoteLineCount();
  }
  return CodeView.SourceLineCount;
}

void FormatSourceRow(uint16_t row) {
  CodeViewWords& v = CodeView;
  const uint32_t line = v.RowTable[row] & 0xFFFF;
  SetTextCursor(0, row);
  uint32_t length = 0;
  const char* text = SourceLineText(line, &length);
  if (text) {
    program::PrintLineNumber(line, kAttrCursorOff);
    PutChar(' ');
    PrintFromOffset(text, length);
  }
  // With no text the cursor is still at column 0, so a row past the end of the file is blanked
  // whole.
  ClearToEndOfRow(Scr.CursorColumn, row);
  if (text && BreakOnLine(line)) {
    SetRowAttribute(row, 0, kAttrBreakRow);
    for (uint16_t c = 0; c < kLinePrefixColumns; ++c) SetCellAttrAt(c, row, kAttrCursorOff);
  }
  // Comes after the breakpoint colours, so on a line that has both, the current-line highlight is
  // applied last.
  if (text && line == v.PcSourceLine) HighlightCodeRow(row, kAttrCurrentLine);
  v.RowTable[row + 1] = line + 1;
}

void SaveSourcePosition() {
  CodeViewWords& v = CodeView;
  program::ModuleEntry* m = v.SourceModule == kNoModule ? nullptr : program::ModuleRecord(v.SourceModule);
  if (!m) return;
  const uint16_t top = CodeTopRow();
  const uint32_t count = v.SourceLineCount == kLineCountUnknown ? 0 : v.SourceLineCount;
  m->viewState = (v.RowTable[top] & 0xFFFF) | count << 16;
  m->viewWord1 = static_cast<int16_t>(v.SourceCursorColumn);
  m->viewWord2 = static_cast<int16_t>(v.CursorRow >= top ? v.CursorRow - top : 0);
  m->viewWord3 = static_cast<int16_t>(v.SourceColumn);
  m->viewWord4 = static_cast<int16_t>(v.SourceHScroll);
}

void RestoreSourcePosition() {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  program::ModuleEntry* m = v.SourceFileName[0] ? program::FindModuleByName(v.SourceFileName, 0) : nullptr;
  if (!m) {
    v.SourceModule = kNoModule;
    v.RowTable[top] = 1;
    v.CursorRow = top;
    v.SourceColumn = v.SourceCursorColumn = kLinePrefixColumns;
    v.SourceHScroll = 0;
    v.SourceLineCount = kLineCountUnknown;
    return;
  }
  v.SourceModule = program::Modules.Current;
  v.RowTable[top] = std::max<uint32_t>(1, m->viewState & 0xFFFF);
  const uint32_t count = m->viewState >> 16;
  v.SourceLineCount = count ? static_cast<uint16_t>(count) : kLineCountUnknown;
  // The row was saved relative to the top and is clamped to the present window: with top 1 and
  // bottom 21, a saved 30 gives row 20, and a negative one gives row 1.
  v.CursorRow = static_cast<uint16_t>(std::min<int>(top + std::max<int>(m->viewWord2, 0), bottom > top ? bottom - 1 : top));
  v.SourceCursorColumn = SavedWord(m->viewWord1, kLinePrefixColumns);
  v.SourceColumn = SavedWord(m->viewWord3, kLinePrefixColumns);
  v.SourceHScroll = SavedWord(m->viewWord4, 0);
}

int ShowSourceAt(const char* file, uint32_t line, int reset) {
  CodeViewWords& v = CodeView;
  if (!file || !*file) return 1;
  char name[kSourceNameSize];
  std::strncpy(name, file, sizeof name - 1);
  name[sizeof name - 1] = 0;
  const bool otherFile = CompareFileNames(name, v.SourceFileName) != 0;
  // The file must open at the line before the view changes.
  const uint32_t probe = line ? line : otherFile ? 1 : std::max<uint32_t>(1, v.RowTable[CodeTopRow()] & 0xFFFF);
  if (!ReadSourceLine(name, probe)) return 1;

  CodeViewContext context;
  if (otherFile) {
    // The old place is saved before the name and module change, and only if the rows hold source,
    // as otherwise the row table may hold addresses instead of line numbers.
    if (v.Shown == 2) {
      HideCodeCursor();
      SaveSourcePosition();
    }
    std::memcpy(v.SourceFileName, name, sizeof name);
    RestoreSourcePosition();
    program::ResetSourceCache(v.SourceFileName);
  }
  // The probe may already have met the end of the file, but its count can be taken only now that
  // the view carries the new name.
  NoteLineCount();
  if (reset) {
    v.SourceColumn = v.SourceCursorColumn = kLinePrefixColumns;
    v.SourceHScroll = 0;
  }
  SetCodeTitle(v.SourceFileName);
  if (line) v.RowTable[CodeTopRow()] = line;
  FormatAllSourceRows();
  v.Shown = 2;
  ShowCodeCursor();
  KeepSourceColumnVisible();
  PublishCodeScrollPos();
  return 0;
}

int ShowSourceInCodeView(const char* file, uint32_t line) {
  CodeViewContext context;
  return ShowSourceAt(file, line, 0);
}

int ShowSourceFileLine(const char* file, uint32_t line) {
  // A file that does not open leaves the view, its mode included, as it is.
  if (!file || !*file || !ReadSourceLine(file, line ? line : 1)) return 1;
  SetViewMode(kViewModeSource);
  int32_t pcLine = 0;
  const char* pcFile = program::AddressToNearestSourceLine(ProgramCounterNow(), pcLine);
  // Must be set before the rows are drawn, since FormatSourceRow compares each line with it to
  // place the highlight.
  CodeView.PcSourceLine = pcFile && file && CompareFileNames(pcFile, file) == 0 ? static_cast<uint16_t>(pcLine & 0x7FFF)
                                                                             : kPcNotInFile;
  return ShowSourceInCodeView(file, line);
}

void KeepSourceColumnVisible() {
  CodeViewWords& v = CodeView;
  if (!v.Focus || v.Mode != kViewModeSource) return;
  uint32_t length = 0;
  SourceLineText(v.RowTable[v.CursorRow] & 0xFFFF, &length);
  // The wanted column is capped to the line's length only in this local; SourceColumn keeps its
  // value, so the cursor returns to it on a longer line.
  const int c = std::min<int>(static_cast<int>(length), v.SourceColumn - kLinePrefixColumns);
  const int columns = std::max<int>(Scr.CodeColumns ? Scr.CodeColumns : Scr.ColumnLimit, 2 * kLinePrefixColumns + 1);
  const uint16_t old = v.SourceHScroll;
  // The scroll moves in whole steps until the column fits, with 6 columns kept back at the right:
  // at 80 columns and scroll 0, it first moves when c reaches 74.
  int scroll = v.SourceHScroll;
  while (c < scroll) scroll -= kLinePrefixColumns;
  while (scroll + columns - 6 <= c) scroll += kLinePrefixColumns;
  // A scroll that is not a multiple of the step can fall below 0 on the way left, hence the clamp
  // before the cast to unsigned.
  v.SourceHScroll = static_cast<uint16_t>(std::max(scroll, 0));
  v.SourceCursorColumn = static_cast<uint16_t>(c - v.SourceHScroll + kLinePrefixColumns);
  if (v.SourceHScroll != old) RedrawSourceColumns();
}

void RedrawSourceColumns() {
  CodeViewContext context;
  FormatAllSourceRows();
  ShowCodeCursor();
}

}  // namespace engine
