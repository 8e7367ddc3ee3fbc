#pragma once
// Handlers of the console command tokens that target control answers: the board, memory and
// ports, registers, running and stepping, breakpoints, the trace, the disassembler and the
// assembler. The command layer's table maps each token to its handler.

#include "engine/command_line.h"

namespace target {

void CmdAssemble(engine::CommandLine& line);  // 0xA0
void CmdBreakPoint(engine::CommandLine& line);  // 0xA1
void CmdDump(engine::CommandLine& line);  // 0xA3
void CmdSearch(engine::CommandLine& line);  // 0xA5
void CmdFill(engine::CommandLine& line);  // 0xA6
void CmdGo(engine::CommandLine& line);  // 0xA7
void CmdCalc(engine::CommandLine& line);  // 0xA8
void CmdStackTrace(engine::CommandLine& line);  // 0xA9
void CmdUnassemble(engine::CommandLine& line);  // 0xAA
void CmdMove(engine::CommandLine& line);  // 0xAB
void CmdPortIn(engine::CommandLine& line);  // 0xAC
void CmdPortOut(engine::CommandLine& line);  // 0xAD
void CmdEnter(engine::CommandLine& line);  // 0xB0
void CmdTraceStep(engine::CommandLine& line);  // 0xB1
void CmdCompare(engine::CommandLine& line);  // 0xB2
void CmdRegisters(engine::CommandLine& line);  // 0xB3
void CmdReset(engine::CommandLine& line);  // 0xBF
void CmdTraceDisplay(engine::CommandLine& line);  // 0xC2
void CmdInit(engine::CommandLine& line);  // 0xC3
void CmdFpuRegisters(engine::CommandLine& line);  // 0xC7
void CmdUnassemblePush(engine::CommandLine& line);  // 0xC8
void CmdUnassemblePop(engine::CommandLine& line);  // 0xC9
void CmdUnassembleEnd(engine::CommandLine& line);  // 0xCA
void CmdBreakPointOp(engine::CommandLine& line);  // 0xCD
void CmdView(engine::CommandLine& line);  // 0xD3
void CmdProcedureStep(engine::CommandLine& line);  // 0xD5
void CmdStatus(engine::CommandLine& line);  // 0xD8
void CmdAuxRegisters(engine::CommandLine& line);  // 0xDA
void CmdTraceStop(engine::CommandLine& line);  // 0xDB
void CmdTraceGo(engine::CommandLine& line);  // 0xDC
void CmdEscape(engine::CommandLine& line);  // 0xDF
void CmdMap(engine::CommandLine& line);  // 0xE1
void CmdSystemCall(engine::CommandLine& line);  // 0xE7

}  // namespace target
