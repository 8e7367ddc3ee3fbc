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

// Short console handlers that set one engine word or pass the command on to one service. The
// prompt, radix and TIME handlers skip blanks and then test the rest of the line; the option
// handlers call their option function with the same fixed arguments 0, 0, 3, 0. CmdTrc and CmdTrg
// decide at run time, by TraceHistorySuppressed, whether to do that or to answer as an unsupported
// command.
void CmdPrompt(CommandLine& line) {
  SkipBlanks(line);
  uint8_t c = static_cast<uint8_t>(*line.pos);
  // Control characters and the end of the line are refused, so a bare command keeps the old
  // prompt; from "#>" just the # is taken.
  if (c > ' ') EngineFlags.PromptChar = c;
}

void CmdExit(CommandLine& line) {
  SkipBlanks(line);
  // Flushed before the quit request is posted, so that buffered output is written before the
  // program ends.
  FlushOutputFile();
  PostRequest(kReqQuit);
}

void CmdShell(CommandLine& line) { CmdUnsupported(line); }
void CmdVersion(CommandLine&) { PrintBanner(); }
void CmdProf(CommandLine& line) { CmdUnsupported(line); }
void CmdBh(CommandLine&) { AccessBreakOption(0, 0, 3, 0); }
void CmdRtm(CommandLine& line) { CmdUnsupported(line); }
void CmdQnl(CommandLine& line) { CmdUnsupported(line); }
void CmdRtc(CommandLine& line) { CmdUnsupported(line); }

void CmdRadix(CommandLine& line) {
  SkipBlanks(line);
  // MatchKeyword returns 0 for a match. Any other word fails with Eng.Radix unchanged and no
  // refresh.
  if (MatchKeyword(line, "16") == 0) {
    Eng.Radix = 16;
  } else if (MatchKeyword(line, "10") == 0) {
    Eng.Radix = 10;
  } else {
    return line.Fail(kMsgBadData);
  }
  RequestViewRefresh();
  PostStatusLegend();
}

void CmdMem(CommandLine&) {}

void CmdTime(CommandLine& line) {
  SkipBlanks(line);
  PrintTimeStamp(MatchKeyword(line, "CLR") == 0 ? 1 : 0);
}

void CmdCpr(CommandLine& line) { CmdUnsupported(line); }

void CmdTrc(CommandLine& line) {
  if (TraceHistorySuppressed()) {
    CmdUnsupported(line);
    return;
  }
  TraceModeOption(0, 0, 3, 0);
}

void CmdTrg(CommandLine& line) {
  if (TraceHistorySuppressed()) {
    CmdUnsupported(line);
    return;
  }
  TraceAddressOption(0, 0, 3, 0);
}

void CmdEmulationRom(CommandLine&) { EmulationRomOption(0, 0, 3, 0); }
void CmdEnv(CommandLine&) { CpuEnvironmentOption(0, 0, 3, 0); }

void CmdNc(CommandLine& line) {
  char monitorLine[kLineSize];
  // The rest of the line is passed on with its blanks: " 5" becomes "&nc 5". Text too long for the
  // buffer is cut but still terminated.
  std::snprintf(monitorLine, sizeof monitorLine, "&nc%s", line.pos);
  target::CmdMonitorCommand(monitorLine);
}

uint32_t GetCurrentAddress() { return target::ReadProgramCounter(); }

}  // namespace engine
