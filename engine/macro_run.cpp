// Running macro bodies: text macros with their arguments, the body loop, and the expansion
// of the next body line.
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/line_editor.h"
#include "engine/macro_table.h"
#include "engine/standins.h"
#include "engine/target_calls.h"
#include "host/messages.h"

using enum host::MessageId;

namespace engine {

// Runs macro bodies line by line. RunTextMacro copies the call's arguments into a frame of its
// own, because executing body lines refills Interp.Args, and RunMacroBody makes that frame
// current. Its loop calls ReadMacroLine, which normally reaches ReadRunningMacroLine and
// NextMacroLine; the expanded line lands in Interp.LineBuffer and is then executed. The loop ends
// when the body runs out or Macro.MacroStop is set.
void CopyArgumentsToFrame(MacroFrame& frame, int first) {
  char* dst = frame.text;
  char* const end = frame.text + sizeof frame.text;
  const ArgumentListWords& a = Interp.Args;
  for (int i = 0; i < kMacroArguments; ++i) {
    int k = first + i;
    const char* src = k < a.argc ? a.argv[k] : nullptr;
    if (!src) {
      frame.args[i] = nullptr;
      continue;
    }
    if (i == 0)
      while (*src == ' ' || *src == '\t') ++src;
    size_t n = std::strlen(src);
    if (static_cast<size_t>(end - dst) < n + 1) n = static_cast<size_t>(end - dst) - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
    frame.args[i] = dst;
    dst += n + 1;
    if (dst >= end) break;
  }
}

void RunTextMacro(const char* body) {
  MacroFrame frame;
  CopyArgumentsToFrame(frame, 0);
  frame.next = body;
  RunMacroBody(&frame);
  // A BREAK ends here, while the Esc value 2 stays set so that the calling macros stop too.
  if (Macro.MacroStop != 2) Macro.MacroStop = 0;
}

void RunMacroBody(MacroFrame* frame) {
  // Checked before the depth and frame change; a call at depth 15 is refused.
  if (Macro.Depth + 1 > kMaxMacroDepth) CommandError(kMsgMacroTooDeep);
  ++Macro.Depth;
  MacroFrame* previous = Macro.Frame;
  Macro.Frame = frame;
  for (;;) {
    if (TargetCalls.RunStoppedMeanwhile()) TargetCalls.FinishTargetStop();
    if (Out.LastPrintedChar != '\n') EchoChar('\n');
    EchoChar(EngineFlags.PromptChar);
    if (!ReadMacroLine()) break;
    ExecutePendingLine();
  }
  Macro.Frame = previous;
  --Macro.Depth;
}

// Expands one body line: with "100" as argument 0, "D %0" becomes "D 100", and "%%" gives a single
// percent sign. A missing argument adds nothing, and characters beyond the buffer are dropped.
int NextMacroLine() {
  MacroFrame* frame = Macro.Frame;
  char line[kLineSize];
  size_t n = 0;
  const char* p = frame->next;
  auto put = [&](char c) {
    if (n < sizeof line - 1) line[n++] = c;
  };
  while (*p && *p != '\r') {
    if (*p != '%') {
      put(*p++);
      continue;
    }
    char c = p[1];
    if (c == 0) {  // a '%' at the very end stands for itself
      put(*p++);
      continue;
    }
    p += 2;
    if (c >= '0' && c <= '9') {
      const char* arg = frame->args[c - '0'];
      if (!arg) continue;
      size_t length = std::strlen(arg);
      if (arg[0] == '[') {
        // A bracketed argument gives its text without the brackets.
        for (size_t i = 1; i + 1 < length; ++i) put(arg[i]);
      } else {
        for (size_t i = 0; i < length; ++i) put(arg[i]);
      }
    } else {
      put(c);
    }
  }
  line[n] = 0;
  std::memcpy(Interp.LineBuffer, line, n + 1);
  if (*p == 0) {
    // Judged by the text consumed, not by the output, so a last line that expands to nothing still
    // counts as a line.
    bool got = p != frame->next;  // a last line without its carriage return
    frame->next = p;
    return got ? 1 : 0;
  }
  frame->next = p + 1;
  return 1;
}

namespace {

bool IsKeyinLine(const char* line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  const char* after = MatchPrefix("KEYIN", p);
  if (!after) return false;
  while (*after == ' ' || *after == '\t') ++after;
  return *after == 0;
}

}  // namespace

int ReadRunningMacroLine() {
  // Tested before the keyboard and the body, so no further line is read once a stop is set.
  if (Macro.MacroStop) return 0;
  int key = PollKey();
  if (key == 27) {
    Macro.MacroStop = 2;
    return 0;
  }
  // Key code 0x13 holds the macro until GetKey returns something other than 0.
  if (key == 0x13) {
    while (GetKey() == 0) {
    }
  }
  if (!NextMacroLine()) return 0;
  // While a block body is being collected, AnswerInput is set and KEYIN is kept as text; otherwise
  // a typed line takes its place.
  if (!Macro.AnswerInput && IsKeyinLine(Interp.LineBuffer)) {
    ReadEditedLine(Interp.LineBuffer, kLineSize);
    return 1;
  }
  EchoLine();
  return 1;
}

}  // namespace engine
