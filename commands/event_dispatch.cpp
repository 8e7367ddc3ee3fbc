// The window events and the console's scroll-bar position.
#include "commands/event_dispatch.h"

#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "commands/code_view_ops.h"
#include "engine/console_output.h"
#include "host/messages.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_files.h"
#include "engine/key_input.h"
#include "engine/key_maps.h"
#include "engine/standins.h"
#include "engine/state_file.h"
#include "engine/text_screen.h"
#include "program/ins_window_items.h"
#include "program/module_lines.h"
#include "program/watch_list.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/disassembler_text.h"
#include "target/register_table.h"
#include "target/target_client.h"
#include "target/target_memory.h"

using namespace target;

namespace engine {

EventWords Events;

namespace {

// Key-table entries the events run: inspect at the cursor, the source / disassembly switch.
constexpr int kInspectAtCursorEntry = 11;
constexpr int kViewSwitchEntry = 40;
constexpr uint16_t kFirstCodeWindow = kCommandWindow + 1;
constexpr int kSourcePrefixColumns = 5;      // the line-number margin of a source row
constexpr int kDisassemblyMarginColumns = 8;
constexpr uint32_t kLastRowsReserve = 0x30;  // a thumb at the end leaves the last rows of the range

uint16_t ConsoleRows() {
  const WindowContext& c = EngineFlags.ScreenMode == kModeConsole
                               ? WindowContext{Scr.CursorColumn, Scr.CursorRow, Scr.TopRow, Scr.BottomRow}
                               : Scr.Contexts[kModeConsole];
  return static_cast<uint16_t>(c.BottomRow > c.TopRow ? c.BottomRow - c.TopRow : 0);
}

// The memory-map range (low, high) that holds the address; false when none does.
bool MapRangeOf(uint32_t address, uint32_t& low, uint32_t& high) {
  const uint16_t savedError = TargetMemory.AccessErrorKind;
  const int range = IsMappedAddress(address);
  TargetMemory.AccessErrorKind = savedError;
  if (range <= 0) return false;
  low = BoardConfig.MemoryMap[2 * (range - 1)];
  high = BoardConfig.MemoryMap[2 * (range - 1) + 1];
  if (low == 0 && high == 0) high = 0xFFFFFFFF;  // the empty map is the whole space
  return true;
}

void ThumbPosition() {
  const uint32_t t = std::min<uint32_t>(Hs.EngineInput.Thumb, 1000);
  if (!CodeView.Focus) {
    const int rows = ConsoleRows();
    uint32_t lines = t * Ring.KeptLines / 1000;
    if (rows > 0 && lines < static_cast<uint32_t>(rows - 1)) lines = static_cast<uint32_t>(rows - 1);
    Ring.ViewLines = static_cast<uint16_t>(lines);
    RedrawConsole(1);
    return;
  }
  CodeViewContext context;
  if (CodeView.Mode == kViewModeSource) {
    const uint32_t count = TakeSourceLineCount();
    uint32_t line = t * count / 1000;
    if (line == 0) line = 1;
    const uint32_t rows = static_cast<uint32_t>(CodeBottomRow() - CodeTopRow());
    if (line + rows > count) {
      context.Leave();
      ViewPageDown(1);
      return;
    }
    char file[kSourceNameSize];
    std::memcpy(file, CodeView.SourceFileName, sizeof file);
    file[sizeof file - 1] = 0;
    ShowSourceInCodeView(file, line);
  } else if (CodeView.Mode == kViewModeDisassembly) {
    uint32_t low = 0, high = 0;
    if (!MapRangeOf(CodeView.RowTable[CodeTopRow()], low, high)) return;
    const uint64_t length = static_cast<uint64_t>(high) - low;
    const uint64_t offset = length >= 0x100000 ? length / 1000 * t : length * t / 1000;
    uint64_t address = low + offset;
    if (high >= kLastRowsReserve && address > high - kLastRowsReserve) address = high - kLastRowsReserve;
    address &= ~uint64_t{3};
    Listing.CodeAddress = static_cast<uint32_t>(address);
    RedrawCodeView(0);
  }
}

// Scroll events act on the code view when a code window sent them, else on the console.
void ScrollEvent(uint16_t event) {
  HideCodeCursor();
  const uint32_t savedFocus = CodeView.Focus;
  const uint16_t savedRow = CodeView.CursorRow;
  CodeView.Focus = Hs.EngineInput.WindowNumber >= kFirstCodeWindow ? 1 : 0;
  YieldToGui();
  switch (event) {
    case kEventPageDown: ViewPageDown(0); break;
    case kEventLineDown:
      CodeView.CursorRow = static_cast<uint16_t>(CodeBottomRow() - 1);
      ViewLineDown();
      break;
    case kEventPageUp: ViewPageUp(0); break;
    case kEventLineUp:
      CodeView.CursorRow = CodeTopRow();
      ViewLineUp();
      break;
    case kEventTop: ViewPageUp(1); break;
    case kEventBottom: ViewPageDown(1); break;
    case kEventThumb: ThumbPosition(); break;
    default: break;  // thumb track
  }
  Hs.EngineInput.Key = 0;
  YieldToGui();
  CodeView.CursorRow = savedRow;
  ShowCodeCursor();
  CodeView.Focus = savedFocus;
}

// The breakpoint of a clicked row: run as a guarded call with the engine's error reporting
// switched to the front end's path, so that an error ends up on the status line.
void MarginToggle(uint16_t row) {
  if (RefuseWhileRunning()) return;
  const uint16_t savedRow = CodeView.CursorRow;
  CodeView.CursorRow = row;
  {
    CodeViewContext context;
    GuardedCall([] {
      Co.EngineEntered = 0;
      Co.GuiCallMode = 1;
      if (!Hs.PendingMessage) ToggleBreakAtCursor();
    });
    Co.EngineEntered = 1;
    Co.GuiCallMode = 0;
  }
  if (Hs.PendingMessage) {
    SetStatusCode(PendingMessageId());
    Hs.PendingMessage = 0;
  }
  CodeView.CursorRow = savedRow;
}

void Click() {
  const uint16_t c = Hs.EngineInput.ClickColumn, r = Hs.EngineInput.ClickRow;
  const WindowContext& console = Scr.Contexts[kModeConsole];
  const uint16_t consoleTop = EngineFlags.ScreenMode == kModeConsole ? Scr.TopRow : console.TopRow;
  const uint16_t consoleBottom = EngineFlags.ScreenMode == kModeConsole ? Scr.BottomRow : console.BottomRow;
  if (r >= consoleTop && r < consoleBottom) {
    if (CodeView.Focus) ToggleCodeCursor();
    return;
  }
  if (r < CodeTopRow() || r >= CodeBottomRow()) return;
  if (!CodeView.Focus) ToggleCodeCursor();
  if (CodeView.Mode == kViewModeSource) {
    bool margin = false;
    {
      CodeViewContext context;
      uint32_t length = 0;
      SourceLineText(CodeView.RowTable[r] & 0xFFFF, &length);
      if (static_cast<uint16_t>(c + CodeView.SourceHScroll - kSourcePrefixColumns) < length) {
        HideCodeCursor();
        CodeView.CursorRow = r;
        CodeView.SourceCursorColumn = c;
        CodeView.SourceColumn = static_cast<uint16_t>(c + CodeView.SourceHScroll);
        DrawCodeCursorMark(1);
      } else {
        margin = c <= kSourcePrefixColumns;
      }
    }
    if (margin) MarginToggle(r);
  } else if (CodeView.Mode == kViewModeDisassembly) {
    if (c < kDisassemblyMarginColumns) {
      MarginToggle(r);
    } else {
      CodeView.CursorRow = r;
    }
  }
}

// Runs a target call of the breakpoint window with errors left for the status line; the
// engine's entered flag comes back whatever the call does.
template <typename F>
void GuardedTargetCall(F call) {
  GuardedCall([&] {
    Co.EngineEntered = 0;
    call();
  });
  Co.EngineEntered = 1;
  if (Hs.PendingMessage) {
    SetStatusCode(PendingMessageId());
    Hs.PendingMessage = 0;
  }
}

void BreakWindowChange() {
  const uint32_t parameter = static_cast<uint32_t>(Hs.EngineRequest.Param[0]);
  Hs.EngineRequest.Param[0] = 0;
  const uint16_t operation = static_cast<uint16_t>(parameter & 0xF000);
  const int entry = static_cast<int>(parameter & 0xFF);
  const int n = BreakPoints.Count;
  if (operation == kBreakWindowSelect) {
    Hs.EngineRequest.Param[0] = entry;
  } else if (operation == kBreakWindowClear) {
    RemoveAllUserBreaks();
    BreakPoints.Count = 0;
    for (BreakPointRecord& r : BreakPoints.Records) r = BreakPointRecord{};
    AccessBreakOption(0, -1, 6, 2);
  } else if (entry >= n + 2) {
    AccessBreakOption(0, entry - n - 2, 6, operation == kBreakWindowDelete ? 2 : 4);
  } else if (entry >= 1 && entry <= n && operation == kBreakWindowToggle) {
    BreakPointRecord& record = BreakPoints.Records[entry - 1];
    const uint8_t old = record.state;
    record.state = old == kBreakEnabled ? kBreakDisabled : kBreakEnabled;
    Eng.ErrorFlag = 0;
    GuardedTargetCall([&] {
      if (record.state == kBreakEnabled) SetBreakAt(record.address);
      else ClearBreakAt(record.address);
    });
    if (Eng.ErrorFlag) record.state = old;
    Eng.ErrorFlag = 0;
  } else if (entry >= 1 && entry <= n && operation == kBreakWindowDelete) {
    const BreakPointRecord record = BreakPoints.Records[entry - 1];
    GuardedTargetCall([&] {
      if (record.state == kBreakEnabled) ClearBreakAt(record.address);
      uint32_t entryAddress = 0;
      if (BreakPointHooks.SystemCallEntry(&entryAddress) &&
          entryAddress == record.address)
        SetHardwareBreak(record.address);
    });
    RemoveBreakPointRecord(entry - 1);
    Eng.ErrorFlag = 0;
  } else {
    return;  // no such entry: nothing changes
  }
  PostRequest(kReqRefreshBreaks, Hs.EngineRequest.Param[0]);
  RefreshCodeView();
}

void ShowLocation() {
  char* buffer = Hs.PendingInputBuffer;
  buffer[sizeof Hs.PendingInputBuffer - 1] = 0;
  const char* text = buffer + 1;
  if (CodeView.Mode == kViewModeSource && *text != ' ' && *text != 0) {
    char file[program::kFileNameSize];
    size_t n = 0;
    while (text[n] && text[n] != ' ' && text[n] != ':' && n + 1 < sizeof file) {
      file[n] = text[n];
      ++n;
    }
    file[n] = 0;
    const char* digits = text + n;
    while (*digits && (*digits < '0' || *digits > '9')) ++digits;
    CommandLine digitsLine(const_cast<char*>(digits));
    const uint32_t line = static_cast<uint32_t>(ParseDecimal(digitsLine));
    Eng.ErrorFlag = 0;
    CodeViewContext context;
    const uint32_t third = static_cast<uint32_t>(CodeBottomRow() - CodeTopRow()) / 3;
    const uint32_t offset = line < third ? (line ? line - 1 : 0) : third;
    const uint32_t first = line < third ? 1 : line - third;
    HideCodeCursor();
    CodeView.CursorRow = static_cast<uint16_t>(CodeTopRow() + offset);
    CodeView.SourceColumn = CodeView.SourceCursorColumn = kSourcePrefixColumns;
    CodeView.SourceHScroll = 0;
    ShowSourceFileLine(file, first);
    DrawCodeCursorMark(1);
    return;
  }
  if (buffer[19] != ':') return;
  buffer[19] = '0';
  buffer[20] = 'x';
  CommandLine addressLine(buffer + 19);
  const uint32_t address = static_cast<uint32_t>(ParseValue(addressLine));
  const bool bad = Eng.ErrorFlag != 0;
  Eng.ErrorFlag = 0;
  if (bad) return;
  Listing.CodeAddress = address;
  CodeView.CursorRow = 1;
  SetViewMode(kViewModeDisassembly);
  RedrawCodeView(0);
}

void PrintSharedLine() {
  Shared.SharedText[kSharedTextSize - 1] = 0;
  const uint16_t row = Scr.CursorRow;
  SetTextCursor(0, row);
  ClearToEndOfRow(0, row);
  SetTextCursor(0, row);
  PutString(Shared.SharedText);
  PutChar('\n');
  PutChar(EngineFlags.PromptChar);
}

[[noreturn]] void Quit() {
  SaveStateFile();
  CloseKeyFiles();
  EngineExit();
}

}  // namespace

void DispatchConsoleEvent() {
  const uint16_t event = Hs.EngineInput.Key;
  Hs.EngineInput.Key = 0;
  Hs.EventWaiting = 0;
  switch (event) {
    case kEventPageDown:
    case kEventLineDown:
    case kEventPageUp:
    case kEventLineUp:
    case kEventTop:
    case kEventBottom:
    case kEventThumb:
    case kEventThumbTrack: ScrollEvent(event); break;
    case kEventPublishScroll:
      PublishCodeScrollPos();
      PublishConsoleScrollPos();
      break;
    case kEventClick: Click(); break;
    case kEventDoubleClick:
      if (CodeView.Mode == kViewModeSource && Hs.EngineInput.ClickColumn == CodeView.SourceCursorColumn &&
          Hs.EngineInput.ClickRow == CodeView.CursorRow) {
        RunKeyHandler(kInspectAtCursorEntry);
        Hs.EngineInput.Key = kEventDoubleClick;
      }
      break;
    case kEventInspect: {
      const size_t n = strnlen(Hs.PendingInputBuffer, sizeof Hs.PendingInputBuffer - 1);
      std::memcpy(Shared.SharedText, Hs.PendingInputBuffer, n);
      Shared.SharedText[n] = 0;
      // The window that sent the event gave the new INS window's place in MDI-client pixels.
      program::InspectItems.PlaceX = Hs.EngineRequest.Param[0];
      program::InspectItems.PlaceY = Hs.EngineRequest.Param[1];
      struct PixelPlace {
        PixelPlace() { program::InspectItems.PlaceInPixels = true; }
        ~PixelPlace() { program::InspectItems.PlaceInPixels = false; }
      } place;
      InspectOrFindDefinition(0, ReadProgramCounter());
      break;
    }
    case kEventAddWatch:
      Shared.SharedText[kSharedTextSize - 1] = 0;
      if (program::AddWatch(program::kWatchText, Shared.SharedText) != 0) SetStatusCode(host::kStatusCannotWatch, 1);
      break;
    case kEventPrintLine: PrintSharedLine(); break;
    case kEventShowSource:
      if (CodeView.PreferredMode == 0) RunKeyHandler(kViewSwitchEntry);
      break;
    case kEventShowDisassembly:
      if (CodeView.PreferredMode != 0) RunKeyHandler(kViewSwitchEntry);
      break;
    case kEventModuleList: ChooseModule(); break;
    case kEventCodeFocus:
    case kEventCodeBlur:
      if (CodeView.Focus) {
        CodeViewContext context;
        DrawCodeCursorMark(event == kEventCodeFocus ? 1 : 0);
      }
      break;
    case kEventBreakWindow: BreakWindowChange(); break;
    case kEventShowLocation: ShowLocation(); break;
    case kEventQuit: Quit();
    default: break;
  }
  Hs.EngineInput.Key = 0;
}

int PublishConsoleScrollPos() {
  const int rows = ConsoleRows();
  const int v = Ring.ViewLines, k = Ring.KeptLines;
  int position = 0;
  if ((v != k && v <= rows - 1) || k <= rows) {
    Events.ConsoleAtEnd = 0;
  } else {
    const bool atEnd = v == k;
    const bool published = Events.ConsoleAtEnd && atEnd;
    Events.ConsoleAtEnd = atEnd ? 1 : 0;
    position = (v - rows) * 1000 / (k - rows);
    if (published) return position;
  }
  if (position < 0) position = 0;
  if (position > 1000) position = 1000;
  Events.ConsoleScrollPos = position;
  SetScrollBarPos(1, position);
  return position;
}

uint16_t GetHistoryViewState() { return Events.HistoryViewState; }
void SetHistoryViewState(uint16_t value) { Events.HistoryViewState = value; }
void SetRunSetupOnExit(uint16_t value) { Events.RunSetupOnExit = value; }
uint16_t GetRunSetupOnExit() { return Events.RunSetupOnExit; }
void SetRunLatch(uint16_t value) { Events.RunLatch = value; }

}  // namespace engine
