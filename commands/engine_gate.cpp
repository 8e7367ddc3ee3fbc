// The engine gate RunEngineCommand.
#include "commands/engine_gate.h"

#include <cstring>

#include "commands/code_view.h"
#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "commands/load_command.h"
#include "program/watch_list.h"
#include "target/breakpoints.h"
#include "target/command_handlers.h"
#include "target/disassembler_text.h"
#include "target/register_table.h"
#include "target/target_memory.h"
#include "target/trace_history.h"

using namespace target;

namespace engine {

EngineGateWords EngineGate;
EngineGateHookTable EngineGateHooks;

namespace {

void ParseAddressAndCount(CommandLine& line) {
  Eng.Radix = 16;
  Hs.EngineRequest.Param[0] = ParseAddress(line);
  if (!Eng.ErrorFlag && *line.pos == ',') {
    Eng.Radix = 10;
    Hs.EngineRequest.Param[1] = ParseNextValue(line);
  }
  if (Eng.ErrorFlag && !Hs.PendingMessage) ReportError(host::kMsgBadAddress);
}

bool DigitsOnly(const char* text) {
  if (!*text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

void GoToLineOrAddress(CommandLine& line) {
  const char* text = line.text;
  if (CodeView.Mode == kViewModeSource) {
    if (!DigitsOnly(text)) {
      ReportError(host::kMsgBadData);
      return;
    }
    uint32_t line = 0;
    for (const char* p = text; *p && line < 0x10000; ++p) line = line * 10 + static_cast<uint32_t>(*p - '0');
    char file[kSourceNameSize];
    std::memcpy(file, CodeView.SourceFileName, sizeof file);
    file[sizeof file - 1] = 0;
    if (line == 0 || line > 0xFFFF || ShowSourceFileLine(file, line) != 0) {
      ReportError(host::kMsgBadData);
      return;
    }
    const int32_t first = static_cast<int32_t>(CodeView.RowTable[CodeBottomRow()] & 0xFFFF) - Scr.CodeRows + 2;
    ShowSourceInCodeView(file, static_cast<uint32_t>(first < 1 ? 1 : first));
    return;
  }
  const uint32_t address = static_cast<uint32_t>(ParseAddress(line));
  if (Eng.ErrorFlag) {
    if (!Hs.PendingMessage) ReportError(host::kMsgBadAddress);
    return;
  }
  if (!IsMappedAddress(address)) {
    ReportError(host::kMsgMapError);
    return;
  }
  Listing.CodeAddress = address;
  RedrawCodeView(0);
}

void ShowCodeAtPc() {
  const uint32_t pc = ReadProgramCounter();
  Listing.CodeAddress = pc;
  if (CodeView.PreferredMode == kViewModeSource) {
    ShowCodeAtAddress(pc);
  } else {
    ShowCodeAt(nullptr, 0);
  }
}

void RunOperation(int op, CommandLine& line) {
  switch (op) {
    case kGateBreakPoint: CmdBreakPoint(line); break;
    case kGateLoad:
      // The text is the whole load command: its word is the first two characters.
      line.pos = line.text + (std::strlen(line.text) >= 2 ? 2 : std::strlen(line.text));
      program::Load.Progress = program::ProgressMode::Dialog;
      program::LoadObjectCommand(line);
      break;
    case kGateDeleteWatch: CmdDeleteWatch(line); break;
    case kGateAddress: ParseAddressAndCount(line); break;
    case kGateStoreValues: EngineGateHooks.StoreValues(line); break;
    case kGateShowPc: ShowCodeAtPc(); break;
    case kGateGoToLine: GoToLineOrAddress(line); break;
    case kGateReloadBreaks:
      LoadBreakPoints();
      Hs.PendingMessage = 0;
      Eng.ErrorFlag = 0;
      break;
    case kGateSaveBreaks: SaveBreakPoints(1); break;
    case kGateRedrawCode: RefreshCodeView(); break;
    case kGateTrace:
      if (target::IsTraceReadable()) CmdTraceGo(line);
      else CmdTraceStop(line);
      break;
    default: break;
  }
}

}  // namespace

int RunEngineCommand(const char* text, int op) {
  char local[kLineSize];
  std::strncpy(local, text ? text : "", sizeof local - 1);
  local[sizeof local - 1] = 0;

  const uint16_t savedError = Eng.ErrorFlag;
  const uint16_t savedRadix = Eng.Radix;
  const uint16_t savedRequest = Hs.EngineRequest.Code;
  // The load command writes the command text: the suspended command's text comes back on
  // every path.
  if (op == kGateLoad) std::memcpy(EngineGate.SavedCommandText, Interp.CommandText, sizeof Interp.CommandText);

  // A status the front end has not shown yet (the engine refused a watch, say) is not lost to
  // an operation that reports none: a window resized on the way would redraw it away.
  const uint16_t untakenStatus = Hs.StatusCode;
  Hs.EngineRequest.Code = 0;
  EngineGate.InGate = 1;
  CommandLine line(local);
  Eng.ErrorFlag = 0;
  const bool completed = GuardedCall([&] {
    Hs.StatusCode = 0;
    RunOperation(op, line);
  });

  EngineGate.InGate = 0;
  Eng.Radix = savedRadix;
  const uint16_t operationError = Eng.ErrorFlag;
  Eng.ErrorFlag = savedError;
  if (op == kGateLoad) {
    std::memcpy(Interp.CommandText, EngineGate.SavedCommandText, sizeof Interp.CommandText);
    program::Load.Progress = program::ProgressMode::Console;
  }

  if (operationError || Hs.PendingMessage || !completed) {
    if (Hs.PendingMessage) {
      SetStatusCode(PendingMessageId());
    } else if (Hs.StatusCode == 0) {
      SetStatusCode(host::kMsgBadData);
    }
    Hs.PendingMessage = 0;
    Hs.EngineRequest.Code = savedRequest;
    return 1;
  }
  if (Hs.EngineRequest.Code != 0) SetStatusCode(host::kStatusRequestDropped, 1);
  if (Hs.StatusCode == 0) Hs.StatusCode = untakenStatus;
  Hs.EngineRequest.Code = savedRequest;
  return 0;
}

}  // namespace engine
