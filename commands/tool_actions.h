#pragma once
// The tool-interface requests the deferred action hands to the code view, run control and
// the breakpoints (the request word's codes).
#include <cstdint>

namespace engine {

enum : uint32_t {
  kToolShowSource = 1, kToolShowAddress = 2, kToolGo = 4, kToolStep = 5, kToolBreak = 6, kToolSetBreak = 7,
  kToolClearBreak = 8,
};

// Carries out request 1, 2 or 4 to 8 (the file name and the line or address in the words of
// the tool request).
void RunToolAction(uint32_t action);

}  // namespace engine
