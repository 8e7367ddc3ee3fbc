#pragma once
// A command's line: its whole text and the position the parse has reached. The interpreter
// makes one for the line it runs and hands it to the command's handler; the handler passes it
// on to the parse helpers, which read at the position and move it. Code that parses some other
// text (an option string, a value typed into a window) makes a line over that text.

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
};

}  // namespace engine
