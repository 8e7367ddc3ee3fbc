// Console lines that begin with '&': passed to the monitor as commands.
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/line_editor.h"
#include "target/target_client.h"

namespace target {

namespace {

constexpr char kMonitorCommandMark = static_cast<char>(0xFC);

// The text after the '&' of the current line, blanks skipped. The NC command points the
// parse pointer at its own '&' line; a typed line is in the line buffer.
const char* MonitorLineText() {
  const char* text = engine::Eng.ParsePointer != nullptr ? engine::SkipBlanksFrom(engine::Eng.ParsePointer) : "";
  if (*text != '&') text = engine::SkipBlanksFrom(engine::Interp.LineBuffer);
  if (*text == '&') ++text;
  return engine::SkipBlanksFrom(const_cast<char*>(text));
}

void SendMonitorLine(const char* text) {
  char buffer[engine::kLineSize + 1];
  buffer[0] = kMonitorCommandMark;
  std::strncpy(buffer + 1, text, sizeof buffer - 2);
  buffer[sizeof buffer - 1] = 0;
  VxeCommand(TargetClient.Handle, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  if (buffer[0] != 0) engine::PutString(buffer + 1);
}

}  // namespace

}  // namespace target

namespace engine {

using namespace target;

void CmdMonitorCommand() {
  const char* text = MonitorLineText();
  if (*text != 0) {
    SendMonitorLine(text);
    return;
  }
  char line[kLineSize];
  for (;;) {
    PutChar('#');
    line[0] = 0;
    ReadEditedLine(line, sizeof line);
    if (line[0] == '&') break;
    PutChar('\n');
    SendMonitorLine(line);
  }
}

}  // namespace engine
