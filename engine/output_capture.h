#pragma once
// Output capture: the engine's console output redirected into a caller's buffer (at most the
// console width minus one characters) until the capture ends, which terminates the text.
#include <cstdint>

namespace engine {

// Starts a capture; also clears ErrorFlag and the inspect state, so that the first value
// printed into the buffer describes the item.
void BeginOutputCapture(char* buffer, uint16_t size);
void EndOutputCapture();

}  // namespace engine
