// The table from command token to handler.
#include "engine/command_handlers.h"
#include "engine/interpreter.h"
#include "target/command_handlers.h"

namespace engine {

CommandHandler CommandHandlerTable[96] = {
    target::CmdAssemble,  // 0xA0
    target::CmdBreakPoint,  // 0xA1
    CmdPrompt,  // 0xA2
    target::CmdDump,  // 0xA3
    CmdSymbols,  // 0xA4
    target::CmdSearch,  // 0xA5
    target::CmdFill,  // 0xA6
    target::CmdGo,  // 0xA7
    target::CmdCalc,  // 0xA8
    target::CmdStackTrace,  // 0xA9
    target::CmdUnassemble,  // 0xAA
    target::CmdMove,  // 0xAB
    target::CmdPortIn,  // 0xAC
    target::CmdPortOut,  // 0xAD
    CmdExit,  // 0xAE
    CmdLoad,  // 0xAF
    target::CmdEnter,  // 0xB0
    target::CmdTraceStep,  // 0xB1
    target::CmdCompare,  // 0xB2
    target::CmdRegisters,  // 0xB3
    CmdOption,  // 0xB4
    CmdHelp,  // 0xB5
    CmdShell,  // 0xB6
    CmdUnsupported,  // 0xB7
    CmdUnsupported,  // 0xB8
    CmdPrintValue,  // 0xB9
    CmdInspect,  // 0xBA
    CmdVersion,  // 0xBB
    CmdUnsupported,  // 0xBC
    CmdProf,  // 0xBD
    CmdUnsupported,  // 0xBE
    target::CmdReset,  // 0xBF
    CmdBh,  // 0xC0
    CmdRtm,  // 0xC1
    target::CmdTraceDisplay,  // 0xC2
    target::CmdInit,  // 0xC3
    CmdUnsupported,  // 0xC4
    CmdQnl,  // 0xC5
    CmdRtc,  // 0xC6
    target::CmdFpuRegisters,  // 0xC7
    target::CmdUnassemblePush,  // 0xC8
    target::CmdUnassemblePop,  // 0xC9
    target::CmdUnassembleEnd,  // 0xCA
    CmdDefine,  // 0xCB
    CmdRadix,  // 0xCC
    target::CmdBreakPointOp,  // 0xCD
    CmdWriteImage,  // 0xCE
    CmdReadImage,  // 0xCF
    CmdMem,  // 0xD0
    CmdUnsupported,  // 0xD1
    CmdTime,  // 0xD2
    target::CmdView,  // 0xD3
    CmdUnsupported,  // 0xD4
    target::CmdProcedureStep,  // 0xD5
    CmdWatch,  // 0xD6
    CmdDeleteWatch,  // 0xD7
    target::CmdStatus,  // 0xD8
    CmdUnsupported,  // 0xD9
    target::CmdAuxRegisters,  // 0xDA
    target::CmdTraceStop,  // 0xDB
    target::CmdTraceGo,  // 0xDC
    CmdCpr,  // 0xDD
    CmdUnsupported,  // 0xDE
    target::CmdEscape,  // 0xDF
    CmdUnsupported,  // 0xE0
    target::CmdMap,  // 0xE1
    CmdUnsupported,  // 0xE2
    CmdUnsupported,  // 0xE3
    CmdUnsupported,  // 0xE4
    CmdTrc,  // 0xE5
    CmdTrg,  // 0xE6
    target::CmdSystemCall,  // 0xE7
    CmdEmulationRom,  // 0xE8
    CmdEnv,  // 0xE9
    CmdNc,  // 0xEA
    CmdUnsupported,  // 0xEB
    CmdUnsupported,  // 0xEC
    CmdUnsupported,  // 0xED
    CmdUnsupported,  // 0xEE
    CmdUnsupported,  // 0xEF
    CmdUnsupported,  // 0xF0
    CmdUnsupported,  // 0xF1
    CmdUnsupported,  // 0xF2
    CmdUnsupported,  // 0xF3
    CmdUnsupported,  // 0xF4
    CmdUnsupported,  // 0xF5
    CmdUnsupported,  // 0xF6
    CmdUnsupported,  // 0xF7
    CmdUnsupported,  // 0xF8
    CmdUnsupported,  // 0xF9
    CmdUnsupported,  // 0xFA
    CmdUnsupported,  // 0xFB
    CmdUnsupported,  // 0xFC
    CmdUnsupported,  // 0xFD
    CmdUnsupported,  // 0xFE
    CmdUnsupported,  // 0xFF
};

}  // namespace engine
