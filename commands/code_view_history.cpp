// The jump history: the last 32 places the code view was moved to by ShowCodeAt, newest
// first, and the walk back and forth through them.
#include <cstring>

#include "commands/code_view.h"
#include "program/module_lines.h"
#include "program/symbol_store.h"
#include "target/disassembler_text.h"

namespace engine {

// Keeps visited places in a fixed array, newest first, and shows them again on request. Recording
// shifts the entries down and puts the walk back at entry 0, while stepping moves only the index
// and redraws the place in its own view mode. An entry of kind kHistoryEnd stops the walk, so a
// reset writes just entry 0 and later records push that mark down.
void AllocJumpHistory() { ResetJumpHistory(); }

void ResetJumpHistory() {
  CodeView.HistoryIndex = 0;
  CodeView.History[0].kind = kHistoryEnd;
}

void RecordJumpHistory() {
  CodeViewWords& v = CodeView;
  std::memmove(&v.History[1], &v.History[0], sizeof v.History[0] * (kJumpHistorySize - 1));
  const uint16_t top = CodeTopRow();
  JumpHistoryEntry& e = v.History[0];
  e.kind = v.Mode == kViewModeSource ? v.SourceModule : kHistoryDisassembly;
  e.place = v.RowTable[top];
  // FormatDisasmRow derives the first row from the kind above it, so that kind is saved with the
  // address.
  e.rowKind = v.RowKind[top - 1];
  e.spare = 0;
  e.highlightRow = v.HighlightRow;
  v.HistoryIndex = 0;
}

int StepJumpHistory(int direction) {
  CodeViewWords& v = CodeView;
  const int next = direction ? v.HistoryIndex - 1 : v.HistoryIndex + 1;
  if (next < 0 || next >= kJumpHistorySize) return 0;
  const JumpHistoryEntry e = v.History[next];
  if (e.kind == kHistoryEnd) return 0;
  if (e.kind != kHistoryDisassembly) {
    const program::ModuleEntry* m = program::ModuleRecord(e.kind);
    if (!m) return 0;
    char name[program::kFileNameSize];
    program::FetchText(m->name, name, sizeof name);
    v.HistoryIndex = static_cast<uint16_t>(next);
    RemoveJumpMark();
    SetViewMode(kViewModeSource);
    ShowSourceInCodeView(name, e.place & 0xFFFF);
  } else {
    v.HistoryIndex = static_cast<uint16_t>(next);
    RemoveJumpMark();
    Listing.CodeAddress = e.place;
    SetViewMode(kViewModeDisassembly);
    RedrawCodeView(e.rowKind);
  }
  // Entry 0 gets no jump mark, and a saved row outside the present view is skipped.
  if (next != 0 && e.highlightRow >= CodeTopRow() && e.highlightRow < CodeBottomRow())
    HighlightCodeRow(e.highlightRow, kAttrJumpMark);
  return 1;
}

}  // namespace engine
