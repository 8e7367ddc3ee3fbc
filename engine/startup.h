#pragma once
// Start-up of the engine coroutine and its command loop.

namespace engine {

// Entry of the coroutine: defaults, options, tables, target, screen, banner, state file;
// then the command loop. Never returns.
void EngineMain();
[[noreturn]] void CommandLoop();
void PrintBanner();

// The option pass over the text at Eng.ParsePointer (exposed for tests). Returns the start
// of the offending word when an option is bad, else null.
char* ParseEngineOptions();

}  // namespace engine
