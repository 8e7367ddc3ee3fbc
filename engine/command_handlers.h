#pragma once
// Handlers of the console command tokens 0xA0 to 0xFF (target control's own:
// target/command_handlers.h).

#include "engine/command_line.h"

namespace engine {

void CmdPrompt(CommandLine& line);  // 0xA2
void CmdSymbols(CommandLine& line);  // 0xA4
void CmdExit(CommandLine& line);  // 0xAE
void CmdLoad(CommandLine& line);  // 0xAF
void CmdOption(CommandLine& line);  // 0xB4
void CmdHelp(CommandLine& line);  // 0xB5
void CmdShell(CommandLine& line);  // 0xB6
void CmdPrintValue(CommandLine& line);  // 0xB9
void CmdInspect(CommandLine& line);  // 0xBA
void CmdVersion(CommandLine& line);  // 0xBB
void CmdProf(CommandLine& line);  // 0xBD
void CmdBh(CommandLine& line);  // 0xC0
void CmdRtm(CommandLine& line);  // 0xC1
void CmdQnl(CommandLine& line);  // 0xC5
void CmdRtc(CommandLine& line);  // 0xC6
void CmdDefine(CommandLine& line);  // 0xCB
void CmdRadix(CommandLine& line);  // 0xCC
void CmdWriteImage(CommandLine& line);  // 0xCE
void CmdReadImage(CommandLine& line);  // 0xCF
void CmdMem(CommandLine& line);  // 0xD0
void CmdTime(CommandLine& line);  // 0xD2
void CmdWatch(CommandLine& line);  // 0xD6
void CmdDeleteWatch(CommandLine& line);  // 0xD7
void CmdCpr(CommandLine& line);  // 0xDD
void CmdTrc(CommandLine& line);  // 0xE5
void CmdTrg(CommandLine& line);  // 0xE6
void CmdEmulationRom(CommandLine& line);  // 0xE8
void CmdEnv(CommandLine& line);  // 0xE9
void CmdNc(CommandLine& line);  // 0xEA

}  // namespace engine
