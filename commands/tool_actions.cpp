// The tool interface's requests that act on the code view, run control and the breakpoints,
// carried out by the engine's deferred action: show a source line or an address, go, step,
// break, set or clear a breakpoint.
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/host_services.h"
#include "engine/key_maps.h"
#include "commands/tool_actions.h"
#include "target/breakpoints.h"
#include "target/disassembler_text.h"
#include "target/run_control.h"

using namespace target;

namespace engine {

namespace {

constexpr intptr_t kCodeWindowNumber = kCommandWindow + 1;
constexpr int kTraceKeyEntry = 44;

// The row that shows the address as an instruction (a label or source row before it shares
// its address), or 0.
uint16_t InstructionRowOf(uint32_t address) {
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  for (uint16_t row = top; row < bottom; ++row)
    if (CodeView.RowTable[row] == address && CodeView.RowTable[row + 1] != address) return row;
  return 0;
}

void ShowToolSource(const char* file, uint32_t line) {
  PostRequest(kReqActivateWindow, kCodeWindowNumber);
  CodeViewContext context;
  RemoveJumpMark();
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  const bool shown = CodeView.Mode == kViewModeSource && CompareFileNames(file, CodeView.SourceFileName) == 0;
  if (!shown) {
    const uint32_t third = static_cast<uint32_t>(bottom - top) / 3;
    const uint32_t first = line > third ? line - third : 1;
    if (ShowSourceFileLine(file, first) != 0) return;
  }
  for (uint16_t row = top; row < bottom; ++row) {
    if ((CodeView.RowTable[row] & 0xFFFF) == line) {
      HighlightCodeRow(row, kAttrJumpMark);
      return;
    }
  }
}

void ShowToolAddress(uint32_t address) {
  PostRequest(kReqActivateWindow, kCodeWindowNumber);
  CodeViewContext context;
  RemoveJumpMark();
  uint16_t row = CodeView.Mode == kViewModeDisassembly ? InstructionRowOf(address) : 0;
  if (row == 0) {
    Listing.CodeAddress = address;
    SetViewMode(kViewModeDisassembly);
    RedrawCodeView(0);
    row = InstructionRowOf(address);
  }
  if (row) HighlightCodeRow(row, kAttrJumpMark);
}

void ChangeToolBreak(uint32_t address, bool set) {
  if (set) {
    if (InsertBreakPoint(address, 1, nullptr) < 0) return;
  } else if (DeleteBreakPointAt(address) != 0) {
    return;
  }
  PostRequest(kReqRefreshBreaks, set ? 1 : 0);
  RefreshCodeView();
}

}  // namespace

void RunToolAction(uint32_t action) {
  switch (action) {
    case kToolShowSource: {
      char file[sizeof Hs.ToolFileName];
      std::memcpy(file, Hs.ToolFileName, sizeof file);
      file[sizeof file - 1] = 0;
      ShowToolSource(file, Hs.ToolArgument);
      break;
    }
    case kToolShowAddress: ShowToolAddress(Hs.ToolArgument); break;
    case kToolGo: RunKeyCommand(0); break;
    case kToolStep:
      if (CodeView.PreferredMode == kViewModeSource) {
        CodeView.PreferredMode = 0;
        CodeViewContext context;
        SwitchViewMode(kViewModeSource, 0);
      }
      RunKeyHandler(kTraceKeyEntry);
      break;
    case kToolBreak: RequestRunBreak(1); break;
    case kToolSetBreak: ChangeToolBreak(Hs.ToolArgument, true); break;
    case kToolClearBreak: ChangeToolBreak(Hs.ToolArgument, false); break;
    default: break;
  }
}

}  // namespace engine
