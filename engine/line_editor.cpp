#include "engine/line_editor.h"

#include "engine/console_output.h"
#include "engine/key_input.h"
#include "engine/text_screen.h"

namespace engine {

void ReadEditedLine(char* buffer, int size) {
  int length = 0;
  KeyInput.KeyMode = 1;
  for (;;) {
    int ch = WaitKeyPress();
    if (ch == '\r' || ch == '\n') break;
    if (ch == 8) {
      if (length > 0) {
        --length;
        ConsoleOut(8);
      }
      continue;
    }
    if (ch < ' ' || ch > 0xFF) continue;
    if (length < size - 1) {
      buffer[length++] = static_cast<char>(ch);
      ConsoleOut(ch);
    }
  }
  buffer[length] = 0;
  KeyInput.KeyMode = 0;
}

}  // namespace engine
