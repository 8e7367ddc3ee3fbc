#pragma once
// Handlers of the console command tokens 0xA0 to 0xFF.

#include "engine/command_line.h"

namespace engine {

void CmdAssemble(CommandLine& line);  // 0xA0
void CmdBreakPoint(CommandLine& line);  // 0xA1
void CmdPrompt(CommandLine& line);  // 0xA2
void CmdDump(CommandLine& line);  // 0xA3
void CmdSymbols(CommandLine& line);  // 0xA4
void CmdSearch(CommandLine& line);  // 0xA5
void CmdFill(CommandLine& line);  // 0xA6
void CmdGo(CommandLine& line);  // 0xA7
void CmdCalc(CommandLine& line);  // 0xA8
void CmdStackTrace(CommandLine& line);  // 0xA9
void CmdUnassemble(CommandLine& line);  // 0xAA
void CmdMove(CommandLine& line);  // 0xAB
void CmdPortIn(CommandLine& line);  // 0xAC
void CmdPortOut(CommandLine& line);  // 0xAD
void CmdExit(CommandLine& line);  // 0xAE
void CmdLoad(CommandLine& line);  // 0xAF
void CmdEnter(CommandLine& line);  // 0xB0
void CmdTraceStep(CommandLine& line);  // 0xB1
void CmdCompare(CommandLine& line);  // 0xB2
void CmdRegisters(CommandLine& line);  // 0xB3
void CmdOption(CommandLine& line);  // 0xB4
void CmdHelp(CommandLine& line);  // 0xB5
void CmdShell(CommandLine& line);  // 0xB6
void CmdPrintValue(CommandLine& line);  // 0xB9
void CmdInspect(CommandLine& line);  // 0xBA
void CmdVersion(CommandLine& line);  // 0xBB
void CmdProf(CommandLine& line);  // 0xBD
void CmdReset(CommandLine& line);  // 0xBF
void CmdBh(CommandLine& line);  // 0xC0
void CmdRtm(CommandLine& line);  // 0xC1
void CmdTraceDisplay(CommandLine& line);  // 0xC2
void CmdInit(CommandLine& line);  // 0xC3
void CmdQnl(CommandLine& line);  // 0xC5
void CmdRtc(CommandLine& line);  // 0xC6
void CmdFpuRegisters(CommandLine& line);  // 0xC7
void CmdUnassemblePush(CommandLine& line);  // 0xC8
void CmdUnassemblePop(CommandLine& line);  // 0xC9
void CmdUnassembleEnd(CommandLine& line);  // 0xCA
void CmdDefine(CommandLine& line);  // 0xCB
void CmdRadix(CommandLine& line);  // 0xCC
void CmdBreakPointOp(CommandLine& line);  // 0xCD
void CmdWriteImage(CommandLine& line);  // 0xCE
void CmdReadImage(CommandLine& line);  // 0xCF
void CmdMem(CommandLine& line);  // 0xD0
void CmdTime(CommandLine& line);  // 0xD2
void CmdView(CommandLine& line);  // 0xD3
void CmdProcedureStep(CommandLine& line);  // 0xD5
void CmdWatch(CommandLine& line);  // 0xD6
void CmdDeleteWatch(CommandLine& line);  // 0xD7
void CmdStatus(CommandLine& line);  // 0xD8
void CmdAuxRegisters(CommandLine& line);  // 0xDA
void CmdTraceStop(CommandLine& line);  // 0xDB
void CmdTraceGo(CommandLine& line);  // 0xDC
void CmdCpr(CommandLine& line);  // 0xDD
void CmdEscape(CommandLine& line);  // 0xDF
void CmdMap(CommandLine& line);  // 0xE1
void CmdTrc(CommandLine& line);  // 0xE5
void CmdTrg(CommandLine& line);  // 0xE6
void CmdSystemCall(CommandLine& line);  // 0xE7
void CmdEmulationRom(CommandLine& line);  // 0xE8
void CmdEnv(CommandLine& line);  // 0xE9
void CmdNc(CommandLine& line);  // 0xEA

}  // namespace engine
