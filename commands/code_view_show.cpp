// Showing a place in the code view (the program counter's, after a stop, a step or a load),
// with the front end asked whether the other code window must show it; and the switch between
// disassembly and source.
#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "program/module_lines.h"
#include "target/disassembler_text.h"

namespace engine {

namespace {

// Request 9: whether another code window must show the place; when it must, request 8 switches
// the code windows and the view comes back in the given mode.
bool SwitchedToOtherWindow(int fileDiffers, CodeViewContext& context, int mode) {
  if (!Co.EngineEntered) return false;
  const uint16_t stop = CodeViewHooks.StopDisplayWord();
  PostRequest(kReqAskOtherCodeWindow, fileDiffers, stop, static_cast<intptr_t>(ProgramCounterNow()), 0);
  if (Hs.EngineRequest.Param[3] == 0) return false;
  const uint32_t kept = Listing.CodeAddress;
  context.Leave();
  PostRequest(kReqSwitchCodeWindow);
  context.Enter();
  ClearLineHighlight();
  Listing.CodeAddress = kept;
  SetViewMode(mode);
  return true;
}

uint32_t FirstLineFor(uint32_t line) {
  const int rows = CodeBottomRow() - CodeTopRow();
  return static_cast<uint32_t>(std::max<int>(1, static_cast<int>(line) - rows / 3));
}

// The visible row of the given kind whose table entry is the value, or 0.
uint16_t VisibleRow(uint32_t value, bool instructionOnly) {
  for (uint16_t row = CodeTopRow(); row < CodeBottomRow(); ++row) {
    if (instructionOnly && CodeView.RowKind[row] != kRowInstruction) continue;
    if ((instructionOnly ? CodeView.RowTable[row] : CodeView.RowTable[row] & 0xFFFF) == value) return row;
  }
  return 0;
}

void ShowDisassemblyMode() {
  SetViewMode(kViewModeDisassembly);
  RedrawDisassembly();
}

// Source from the first line; disassembly when the file cannot be shown, so that the place is
// never left off the screen.
void ShowSourceMode(const char* file, uint32_t first) {
  SetViewMode(kViewModeSource);
  if (ShowSourceAt(file, first, 1) != 0) ShowDisassemblyMode();
}

}  // namespace

void ShowCodeAt(const char* file, uint32_t line) {
  if (EngineFlags.ScreenMode == kModeWholeScreen) return;
  CodeViewWords& v = CodeView;
  const uint16_t savedError = Eng.ErrorFlag;
  Eng.ErrorFlag = 0;
  char name[kSourceNameSize] = {};
  if (file && *file) std::strncpy(name, file, sizeof name - 1);
  const bool hasFile = name[0] != 0;
  {
    CodeViewContext context;
    uint32_t first = FirstLineFor(line);
    ClearLineHighlight();
    v.PcSourceLine = hasFile ? static_cast<uint16_t>(line & 0x7FFF) : kPcNotInFile;
    const bool wantSource = v.PreferredMode == kViewModeSource && hasFile;
    if (v.Mode == kViewModeNone) {
      if (wantSource) ShowSourceMode(name, first);
      else ShowDisassemblyMode();
    } else if (v.Mode == kViewModeDisassembly) {
      if (SwitchedToOtherWindow(0, context, kViewModeDisassembly)) first = FirstLineFor(line);
      uint16_t row = 0;
      if (wantSource) ShowSourceMode(name, first);
      else if (v.Shown == 1 && (row = VisibleRow(ProgramCounterNow(), true)) != 0) HighlightCodeRow(row, kAttrCurrentLine);
      else RedrawDisassembly();
    } else {
      const bool differs = hasFile && CompareFileNames(name, v.SourceFileName) != 0;
      if (SwitchedToOtherWindow(differs ? 1 : 0, context, kViewModeSource)) first = FirstLineFor(line);
      uint16_t row = 0;
      if (!hasFile) ShowDisassemblyMode();
      else if (!differs && v.Shown == 2 && (row = VisibleRow(v.PcSourceLine, false)) != 0)
        HighlightCodeRow(row, kAttrCurrentLine);
      else ShowSourceMode(name, first);
    }
    RecordJumpHistory();
  }
  RequestViewRefresh();
  Eng.ErrorFlag = savedError;
}

void ShowCodeAtAddress(uint32_t address) {
  Listing.CodeAddress = address;
  int32_t line = 0;
  const char* found = program::AddressToNearestSourceLine(address, line);
  char file[program::kFileNameSize] = {};
  if (found) std::strncpy(file, found, sizeof file - 1);
  ShowCodeAt(found ? file : nullptr, found ? static_cast<uint32_t>(line & 0x7FFF) : 0);
}

void SwitchViewMode(int mode, int atCursor) {
  CodeViewWords& v = CodeView;
  if (mode == v.Mode) return;
  const uint16_t top = CodeTopRow();
  if (mode == kViewModeDisassembly) {
    Listing.CodeAddress = ProgramCounterNow();
    uint32_t address = 0;
    if (atCursor == 1 && v.Focus && v.Mode == kViewModeSource &&
        program::SourceLineToAddress(v.SourceFileName, v.RowTable[v.CursorRow] & 0xFFFF, address) >= 0) {
      Listing.CodeAddress = address;
      v.CursorRow = top;
    }
    SetViewMode(kViewModeDisassembly);
    RedrawCodeView(0);
    return;
  }
  if (mode != kViewModeSource) return;
  const int previous = v.Mode;
  const uint32_t shownAddress = v.RowTable[top];
  const uint8_t shownKind = v.RowKind[top - 1];
  int32_t line = 0;
  char file[program::kFileNameSize] = {};
  const char* found = atCursor == 1 ? program::AddressToNearestSourceLine(v.RowTable[v.CursorRow], line) : nullptr;
  if (found) {
    std::strncpy(file, found, sizeof file - 1);
    v.CursorRow = top;
    SetViewMode(kViewModeSource);
    if (ShowSourceInCodeView(file, static_cast<uint32_t>(line & 0x7FFF)) == 0) return;
  } else if ((found = program::AddressToNearestSourceLine(ProgramCounterNow(), line)) != nullptr) {
    std::strncpy(file, found, sizeof file - 1);
    Listing.CodeAddress = ProgramCounterNow();
    SetViewMode(kViewModeSource);
    ShowCodeAt(file, static_cast<uint32_t>(line & 0x7FFF));
    return;
  } else {
    std::memcpy(file, v.SourceFileName, std::min(sizeof file, sizeof v.SourceFileName));
    file[sizeof file - 1] = 0;
    if (ShowSourceFileLine(file, v.LeftSourceLine) == 0) return;
  }
  // Nothing could be shown: the view stays as it was.
  SetViewMode(previous);
  if (previous == kViewModeDisassembly) {
    Listing.CodeAddress = shownAddress;
    RedrawCodeView(shownKind);
  }
}

}  // namespace engine
