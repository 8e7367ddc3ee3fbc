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

// The text after the '&' of the line, blanks skipped. The NC command passes its own '&' line;
// a line without one is taken from the line buffer.
const char* MonitorLineText(char* line) {
  const char* text = line != nullptr ? engine::SkipBlanksFrom(line) : "";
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

using namespace engine;

void CmdMonitorCommand(char* line) {
  const char* text = MonitorLineText(line);
  if (*text != 0) {
    SendMonitorLine(text);
    return;
  }
  char typed[kLineSize];
  for (;;) {
    PutChar('#');
    typed[0] = 0;
    ReadEditedLine(typed, sizeof typed);
    if (typed[0] == '&') break;
    PutChar('\n');
    SendMonitorLine(typed);
  }
}

}  // namespace target
