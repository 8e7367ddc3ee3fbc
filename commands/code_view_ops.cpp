// The code cursor and what acts at it: its address, running to it, its breakpoint; the
// module list; the run keys; the range of the file or function the code windows lock on.
#include "commands/code_view_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/line_editor.h"
#include "engine/macro_table.h"
#include "host/messages.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/backtrace.h"
#include "target/breakpoints.h"
#include "target/register_table.h"
#include "target/run_control.h"

using namespace target;

namespace engine {

// Turns the row of the code cursor into a target address and runs to it or toggles a breakpoint
// there, shows modules picked by name or in turn, runs the target for the run keys, and works out
// the address range around the program counter. CursorAddress comes first in both cursor actions
// and its refusal ends them. ShowModule is the common way to a module's source and records the
// choice from which NextModuleSource goes on. The range search likewise remembers where its next
// call starts.
ModuleChoiceWords ModuleChoice;

namespace {

using enum host::MessageId;
constexpr uint32_t kLastFunctionLength = 1024;
constexpr int kRunGo = 0, kRunToCaller = 1, kRunToCursor = 2, kRunTrace = 3, kRunStepOver = 4;
constexpr int kGoQuiet = 0x80, kGoToCaller = 0x81;

struct RangeWords {
  uint16_t NextModule = 0;  // where the file lock's search for a module goes on
};
RangeWords Range;

// An index without a module record gives an empty name, which ShowModule takes as nothing to show.
std::string ModuleName(int index) {
  const program::ModuleEntry* m = program::ModuleRecord(static_cast<uint32_t>(index));
  if (!m) return {};
  char name[program::kFileNameSize] = {};
  program::FetchText(m->name, name, sizeof name);
  return name;
}

// The cursor row again after its breakpoint changed: its attributes, the PC's highlight and,
// in source view, the line's mark and the cursor.
void RedrawCursorRow(uint32_t address, bool set) {
  CodeViewContext context;
  const uint16_t row = CodeView.CursorRow;
  if (CodeView.Mode == kViewModeSource) {
    FormatSourceRow(row);
    ShowCodeCursor();
    return;
  }
  SetRowAttribute(row, 0, set ? kAttrBreakRow : 7);
  // The attribute pass has just covered the highlight. Putting it on again last makes
  // HighlightCodeRow save the row's new breakpoint attribute, which then reappears when the
  // highlight is removed.
  if (address == ProgramCounterNow()) HighlightCodeRow(row, kAttrCurrentLine);
}

}  // namespace

void ResetCodeViewOps() {
  ModuleChoice.LastChosen = 0;
  Range = RangeWords{};
}

// ---- The code cursor ------------------------------------------------------------------------

int CursorAddress(uint32_t& out, int exactLine, int beep) {
  const CodeViewWords& v = CodeView;
  bool found = false;
  if (v.Focus && v.CursorRow >= CodeTopRow() && v.CursorRow < CodeBottomRow()) {
    if (v.Mode == kViewModeDisassembly) {
      // Label and source-line rows share the address of their instruction but do not count as a
      // hit. The address is written to out even then, so callers must go by the result.
      found = v.RowKind[v.CursorRow] == kRowInstruction;
      out = v.RowTable[v.CursorRow];
    } else if (v.Mode == kViewModeSource) {
      const uint32_t line = v.RowTable[v.CursorRow] & 0xFFFF;
      uint32_t address = 0;
      const int32_t at = program::SourceLineToAddress(v.SourceFileName, line, address);
      found = at >= 0 && (!exactLine || static_cast<uint32_t>(at) == line);
      if (found) out = address;
    }
  }
  if (!found && beep) Beep();
  return found ? 1 : 0;
}

void GoToCursor() {
  uint32_t address = 0;
  if (!CursorAddress(address, 0, 0)) {
    SetStatusCode(kCodeReportNoAddress, 1);
    return;
  }
  RunToAddress(address);
  // Bit 0 of the PC is cleared so that the view gets an even address: 0x8001 becomes 0x8000.
  ShowCodeAtAddress(RegisterValue(kRegisterPc) & ~1u);
  ShowStopMessage();
}

void ToggleBreakAtCursor() {
  uint32_t address = 0;
  // The exact line is required here, so a breakpoint is not put on a different line from the one
  // under the cursor.
  if (!CursorAddress(address, 1, 0)) {
    SetStatusCode(kCodeReportNoAddress, 1);
    return;
  }
  bool set = false;
  // Deleting is tried before the limit is checked, so a breakpoint can still be removed when the
  // table is full.
  if (FindBreakPoint(address) >= 0) {
    DeleteBreakPointAt(address);
  } else if (BreakPoints.Count >= kBreakPointLimit) {
    Beep();
    ReportError(kMsgBreakPointsFull);
    return;
  } else {
    // Cleared first, because an error left from earlier would be taken below for a refused insert.
    Eng.ErrorFlag = 0;
    // A refused insert has reported why, as BP does; nothing is marked.
    if (InsertBreakPoint(address, 1, nullptr) < 0 || Eng.ErrorFlag) {
      Beep();
      return;
    }
    set = true;
  }
  RedrawCursorRow(address, set);
  PostRequest(kReqRefreshBreaks, set ? 1 : 0);
}

// ---- Modules --------------------------------------------------------------------------------

int ModuleCount() { return program::Modules.Count; }

void ShowModule(int index) {
  const std::string name = ModuleName(index);
  if (name.empty()) return;
  ModuleChoice.LastChosen = static_cast<uint16_t>(index);
  ShowSourceFileLine(name.c_str(), 1);
}

void NextModuleSource() {
  const int count = ModuleCount();
  if (count == 0 || CodeView.Mode != kViewModeSource) return;
  // The step wraps round: with 5 modules and 4 chosen last, (4 + 1) % 5 gives module 0. The test
  // for a count of zero above also keeps the division valid.
  ShowModule((ModuleChoice.LastChosen + 1) % count);
}

void SortModulesByName(uint16_t* order, int count, const char* const* names) {
  for (int i = 0; i < count; ++i) order[i] = static_cast<uint16_t>(i);
  // Equal names are ordered by module number. The exchanges over a gap do not keep equal items in
  // order by themselves, so without this the result would depend on the gaps.
  auto greater = [&](uint16_t a, uint16_t b) {
    const int c = std::strcmp(names[a], names[b]);
    return c > 0 || (c == 0 && a > b);
  };
  int gap = count;
  for (bool swapped = true; gap > 1 || swapped;) {
    // A comb sort: the gap shrinks by 1.3 on each pass, so 20 names are compared at gaps 15, 11,
    // 8, 6, 4, 3, 2 and 1. The loop ends only after a pass at gap 1 without a swap, which proves
    // the order.
    gap = static_cast<int>(static_cast<int64_t>(gap) * 10000 / 13000);
    if (gap == 9 || gap == 10) gap = 11;
    if (gap == 0) gap = 1;
    swapped = false;
    for (int i = 0; i + gap < count; ++i) {
      if (greater(order[i], order[i + gap])) {
        std::swap(order[i], order[i + gap]);
        swapped = true;
      }
    }
  }
}

void ChooseModule() {
  // The request arrays have a fixed size, so modules beyond the limit are left out of the list.
  const int count = std::min(ModuleCount(), kModuleListLimit);
  if (count == 0) {
    Beep();
    return;
  }
  std::vector<std::string> names(static_cast<size_t>(count));
  std::vector<const char*> pointers(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    names[i] = ModuleName(i);
    if (Eng.BaseNameFlag) names[i] = program::BaseName(names[i].c_str());
    // The pointer is taken after the name has its final text, and the vector is not resized
    // afterwards, so it stays valid for the sort.
    pointers[i] = names[i].c_str();
    ModuleChoice.Modules[i] = static_cast<uint16_t>(i);
  }
  SortModulesByName(ModuleChoice.Order, count, pointers.data());
  const int current = CodeView.SourceModule;
  // Position 0 also stands when the current module is not in the list.
  uint16_t position = 0;
  for (int i = 0; i < count; ++i)
    if (ModuleChoice.Modules[ModuleChoice.Order[i]] == current) position = static_cast<uint16_t>(i);
  // Position 3 of 40 modules is sent as 0x00030028. The answer is read from the same parameter's
  // high half right after the call, so the request must be complete when PostRequest returns.
  PostRequest(kReqModuleDialog, static_cast<intptr_t>(static_cast<uint32_t>(position) << 16 | static_cast<uint32_t>(count)),
              reinterpret_cast<intptr_t>(ModuleChoice.Order), reinterpret_cast<intptr_t>(ModuleChoice.Modules));
  // The front end's answer indexes the list: anything outside it is a cancel.
  const uint32_t chosen = static_cast<uint32_t>(Hs.EngineRequest.Param[0]) >> 16 & 0xFFFF;
  if (chosen == kModuleChoiceCancel || chosen >= static_cast<uint32_t>(count)) return;
  const uint16_t module = ModuleChoice.Modules[ModuleChoice.Order[chosen]];
  if (module == current && CodeView.Mode == kViewModeSource) return;
  ShowModule(module);
  CodeView.PreferredMode = kViewModeSource;
}

// ---- Run keys ---------------------------------------------------------------------------------

uint16_t RunKeyCommand(int op) {
  if (RefuseWhileRunning()) return 0;
  // This flag and KeyMode are switched for the length of the command and set back at the end, so a
  // return added in between would have to restore both.
  KeyCommandActive = 1;
  KeyInput.KeyMode = 0;
  SetPendingBreakCommand(0);
  // The go commands parse this text for arguments, and emptying it keeps an earlier command's text
  // from being read as theirs.
  Interp.CommandText[0] = 0;
  CommandLine line(Interp.CommandText);
  const uint16_t row = Scr.CursorRow, column = Scr.CursorColumn;
  // Output is detected by comparing the ring end and the cursor position with these values, so
  // they must be taken before the run.
  const uint32_t ringEnd = Ring.End;
  switch (op) {
    case kRunGo: GoWithBreaks(line, kGoQuiet); break;
    case kRunToCaller: GoWithBreaks(line, kGoToCaller); break;
    case kRunToCursor: GoToCursor(); break;
    case kRunTrace: StepLoop(1, false); break;
    case kRunStepOver: StepLoop(1, true); break;
    default: break;
  }
  // What the run printed (a step's registers and instruction) ends with a new prompt, so that
  // the typing goes on below it instead of over it.
  if (Ring.End != ringEnd || Scr.CursorRow != row || Scr.CursorColumn != column) ResumeLineAfterOutput();
  KeyCommandActive = 0;
  KeyInput.KeyMode = 1;
  return 0;
}

// ---- The code windows' locks -----------------------------------------------------------------

bool GetFunctionRange(int file, uint32_t& start, uint32_t& length, char* name, size_t size) {
  const uint32_t address = ReadProgramCounter();
  std::string text;
  if (file) {
    const int count = ModuleCount();
    bool found = false;
    for (int n = 0; n < count && !found; ++n) {
      // The search starts after the module found last time and wraps: with 5 modules and
      // NextModule 3 it tries 3, 4, 0, 1, 2. Where ranges overlap, repeated calls therefore go
      // through the matching modules in turn.
      const int i = (Range.NextModule + n) % count;
      const program::ModuleEntry* m = program::ModuleRecord(static_cast<uint32_t>(i));
      if (!m || m->lineCount == 0 || address < m->low || address > m->high) continue;
      start = m->low;
      // The high address is inclusive: 0x1000 to 0x10FF gives a length of 0x100.
      length = m->high - m->low + 1;
      text = ModuleName(i);
      Range.NextModule = static_cast<uint16_t>((i + 1) % count);
      found = true;
    }
    if (!found) return false;
  } else {
    const program::TextHandle handle = FindFunctionAt(address);
    if (!handle) return false;
    // FindFunctionAt leaves the start address here as a side result, so it is read straight after
    // that call.
    start = FrameWalk.FunctionStart;
    char symbol[program::kSymbolTextSize] = {};
    program::FetchText(handle, symbol, sizeof symbol);
    text = symbol;
    // The function's block gives its length; else the next symbol's start, else 1 KB.
    length = 0;
    if (program::FindScopeAt(start) && program::Scopes.OutermostBlock) {
      // OutermostBlock is one-based with 0 for none, hence the test above and the subtraction
      // here.
      const program::ScopeEntry* block = program::ScopeRecord(program::Scopes.OutermostBlock - 1);
      if (block && static_cast<uint32_t>(block->value) == start && block->length != 0 && block->value != static_cast<int32_t>(program::kChainRange))
        length = block->length;
    }
    if (length == 0) {
      const uint32_t p = program::FindSymbolByAddress(start);
      // The symbols are walked in address order past those that share the start address. With a
      // start of 0x2000 and the next symbol at 0x2040 the length is 0x40. A position of 0 skips
      // the search.
      for (uint32_t q = p; q > 0 && q < program::Store.SymbolCount; ++q) {
        const program::SymbolEntry* next = program::SortedSymbolRecord(q);
        if (next && next->value > start && next->value != 0xFFFFFFFF) {
          length = next->value - start;
          break;
        }
      }
    }
    if (length == 0) length = kLastFunctionLength;
  }
  std::snprintf(Hs.MessageBuffer, sizeof Hs.MessageBuffer, "%s", text.c_str());
  // A size of 0 leaves name untouched, so a caller can take the text from MessageBuffer alone.
  if (size) std::snprintf(name, size, "%s", text.c_str());
  return true;
}

std::string ModuleNameOf(int index) { return ModuleName(index); }

}  // namespace engine
