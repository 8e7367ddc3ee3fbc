#pragma once
// The line editor: reads one command line from the keyboard (or the "<" file) with editing.

namespace engine {

// Reads a line into buffer (at most size - 1 bytes, NUL-terminated).
void ReadEditedLine(char* buffer, int size);

}  // namespace engine
