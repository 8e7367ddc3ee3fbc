// Commands whose handlers are not built yet: until its subsystem fills it in, each answers
// with the command error, as a command without a handler does.
#include "engine/command_handlers.h"
#include "engine/interpreter.h"

namespace engine {

void CmdAssemble() { CmdUnsupported(); }
void CmdBreakPoint() { CmdUnsupported(); }
void CmdPrompt() { CmdUnsupported(); }
void CmdDump() { CmdUnsupported(); }
void CmdSymbols() { CmdUnsupported(); }
void CmdSearch() { CmdUnsupported(); }
void CmdFill() { CmdUnsupported(); }
void CmdGo() { CmdUnsupported(); }
void CmdCalc() { CmdUnsupported(); }
void CmdStackTrace() { CmdUnsupported(); }
void CmdUnassemble() { CmdUnsupported(); }
void CmdMove() { CmdUnsupported(); }
void CmdPortIn() { CmdUnsupported(); }
void CmdPortOut() { CmdUnsupported(); }
void CmdExit() { CmdUnsupported(); }
void CmdLoad() { CmdUnsupported(); }
void CmdEnter() { CmdUnsupported(); }
void CmdTraceStep() { CmdUnsupported(); }
void CmdCompare() { CmdUnsupported(); }
void CmdRegisters() { CmdUnsupported(); }
void CmdOption() { CmdUnsupported(); }
void CmdShell() { CmdUnsupported(); }
void CmdPrintValue() { CmdUnsupported(); }
void CmdInspect() { CmdUnsupported(); }
void CmdVersion() { CmdUnsupported(); }
void CmdProf() { CmdUnsupported(); }
void CmdReset() { CmdUnsupported(); }
void CmdBh() { CmdUnsupported(); }
void CmdRtm() { CmdUnsupported(); }
void CmdTraceDisplay() { CmdUnsupported(); }
void CmdInit() { CmdUnsupported(); }
void CmdQnl() { CmdUnsupported(); }
void CmdRtc() { CmdUnsupported(); }
void CmdFpuRegisters() { CmdUnsupported(); }
void CmdUnassemblePush() { CmdUnsupported(); }
void CmdUnassemblePop() { CmdUnsupported(); }
void CmdUnassembleEnd() { CmdUnsupported(); }
void CmdDefine() { CmdUnsupported(); }
void CmdRadix() { CmdUnsupported(); }
void CmdBreakPointOp() { CmdUnsupported(); }
void CmdWriteImage() { CmdUnsupported(); }
void CmdReadImage() { CmdUnsupported(); }
void CmdMem() { CmdUnsupported(); }
void CmdTime() { CmdUnsupported(); }
void CmdView() { CmdUnsupported(); }
void CmdProcedureStep() { CmdUnsupported(); }
void CmdWatch() { CmdUnsupported(); }
void CmdDeleteWatch() { CmdUnsupported(); }
void CmdStatus() { CmdUnsupported(); }
void CmdAuxRegisters() { CmdUnsupported(); }
void CmdTraceStop() { CmdUnsupported(); }
void CmdTraceGo() { CmdUnsupported(); }
void CmdCpr() { CmdUnsupported(); }
void CmdEscape() { CmdUnsupported(); }
void CmdMap() { CmdUnsupported(); }
void CmdTrc() { CmdUnsupported(); }
void CmdTrg() { CmdUnsupported(); }
void CmdSystemCall() { CmdUnsupported(); }
void CmdEmulationRom() { CmdUnsupported(); }
void CmdEnv() { CmdUnsupported(); }
void CmdNc() { CmdUnsupported(); }

}  // namespace engine
