#pragma once
// A command's line: its whole text and the position the parse has reached. The interpreter
// makes one for the line it runs and hands it to the command's handler; the handler passes it
// on to the parse helpers, which read at the position and move it. Code that parses some other
// text (an option string, a value typed into a window) makes a line over that text.
//
// A handler ends with an error only through its message id, in one of two strengths; it sets
// no ErrorFlag and returns no code of its own:
// - `return line.Fail(id);` ends the command with the message. The line counts as failed
//   (ErrorFlag, kept as the last line's error) and a macro that runs it goes on.
// - `CommandError(id)` (engine/interpreter.h) abandons the line with every macro and command
//   file that runs it; the parse helpers deep inside a command use it.
#include "host/messages.h"

namespace engine {

struct CommandLine {
  char* text = nullptr;  // the line from its first character (the command word)
  char* pos = nullptr;   // the next character to read

  CommandLine() = default;
  explicit CommandLine(char* start) : text(start), pos(start) {}
  CommandLine(char* whole, char* at) : text(whole), pos(at) {}

  char Peek() const { return *pos; }
  bool AtEnd() const { return *pos == 0; }
  char Take() { return *pos++; }
  // Takes c when it is the next character.
  bool Accept(char c) {
    if (*pos != c) return false;
    ++pos;
    return true;
  }
  void SkipBlanks() {
    while (static_cast<unsigned char>(*pos) >= 1 && static_cast<unsigned char>(*pos) <= 32) ++pos;
  }
  char* Rest() const { return pos; }
  // Reports message id and marks the line as failed; the handler returns next.
  void Fail(host::MessageId id);
};

}  // namespace engine
