#pragma once
// Start-up of the engine coroutine and its command loop.

#include <cstdint>

#include "engine/command_line.h"

namespace engine {

// Entry of the coroutine: defaults, options, tables, target, screen, banner, state file;
// then the command loop. Never returns.
void EngineMain();
[[noreturn]] void CommandLoop();
void PrintBanner();

// The option pass over the line's text from its position (exposed for tests). Returns the start
// of the offending word when an option is bad, else null.
char* ParseEngineOptions(CommandLine& line);

// Shared with the connection options of target control.
// The value of a hexadecimal digit, or -1 for any other character.
int HexDigitValue(int c);
// The channel parameter (units of 100 baud) of a serial rate: 0 to 3 stand for 9600, 19200,
// 38400 and 115200; the rates themselves are taken in baud or in hundreds. -1 when illegal.
intptr_t SerialRateParameter(intptr_t rate);

}  // namespace engine
