// Control words of the macro language and running text macros.
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"

namespace engine {

int ReadRunningMacroLine() { return 0; }

void RunTextMacro(const char* /*body*/) {}

void RunControlWord(int token) {
  switch (token) {
    case 0x8C: AssignSymbol(Interp.Args.argv[0]); break;
    case 0x92: Out.EchoFlag = 0; break;
    case 0x93: Out.EchoFlag = 1; break;
    case 0x96: break;  // comment
    case 0x97: Out.ConsoleOutputOn = 1; break;
    case 0x98: Out.ConsoleOutputOn = 0; break;
    case 0x99: Beep(); break;
    default: Eng.ErrorFlag = 1; break;
  }
}

}  // namespace engine
