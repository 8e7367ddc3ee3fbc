// Small console commands (PRMPT, EXIT, VER, N, TIME, NC and the option commands), the commands
// this system recognises but does not offer, and the empty hooks other commands call.
#include <cstdio>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/output_file.h"
#include "engine/standins.h"
#include "engine/startup.h"
#include "host/messages.h"
#include "target/run_control_engine.h"
#include "target/target_client_engine.h"

using enum host::MessageId;

namespace engine {

void CmdPrompt() {
  SkipBlanks();
  uint8_t c = static_cast<uint8_t>(*Eng.ParsePointer);
  if (c > ' ') EngineFlags.PromptChar = c;
}

void CmdExit() {
  SkipBlanks();
  FlushOutputFile();
  PostRequest(kReqQuit);
}

void CmdShell() { CmdUnsupported(); }
void CmdVersion() { PrintBanner(); }
void CmdProf() { CmdUnsupported(); }
void CmdBh() { AccessBreakOption(0, 0, 3, 0); }
void CmdRtm() { CmdUnsupported(); }
void CmdQnl() { CmdUnsupported(); }
void CmdRtc() { CmdUnsupported(); }

void CmdRadix() {
  SkipBlanks();
  if (MatchKeyword("16") == 0) {
    Eng.Radix = 16;
  } else if (MatchKeyword("10") == 0) {
    Eng.Radix = 10;
  } else {
    ReportError(kMsgBadData);
    return;
  }
  RequestViewRefresh();
  PostStatusLegend();
}

void CmdMem() {}

void CmdTime() {
  SkipBlanks();
  PrintTimeStamp(MatchKeyword("CLR") == 0 ? 1 : 0);
}

void CmdCpr() { CmdUnsupported(); }

void CmdTrc() {
  if (TraceHistorySuppressed()) {
    CmdUnsupported();
    return;
  }
  TraceModeOption(0, 0, 3, 0);
}

void CmdTrg() {
  if (TraceHistorySuppressed()) {
    CmdUnsupported();
    return;
  }
  TraceAddressOption(0, 0, 3, 0);
}

void CmdEmulationRom() { EmulationRomOption(0, 0, 3, 0); }
void CmdEnv() { CpuEnvironmentOption(0, 0, 3, 0); }

void CmdNc() {
  static char monitorLine[kLineSize];
  std::snprintf(monitorLine, sizeof monitorLine, "&nc%s", Eng.ParsePointer ? Eng.ParsePointer : "");
  Eng.ParsePointer = monitorLine;
  CmdMonitorCommand();
}

uint32_t GetCurrentAddress() { return ReadProgramCounter(); }

}  // namespace engine
