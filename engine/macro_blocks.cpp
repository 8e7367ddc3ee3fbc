// Control blocks of the macro language: the loops WHILE{, FOR{, DO{ ... }WHILE and REPEAT{,
// and the IF{ / }ELSEIF{ / }ELSE{ / } construct.
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "engine/program_calls.h"
#include "engine/standins.h"

namespace engine {

namespace {

struct ConditionText {
  char text[kLineSize] = {};
};

void CopyText(char* dst, size_t size, const char* src) {
  size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

const char* SkipBlanksIn(const char* p) {
  while (p && static_cast<uint8_t>(*p) >= 1 && static_cast<uint8_t>(*p) <= 32) ++p;
  return p;
}

// An init or step text of FOR{: blanks skipped, brackets around it removed.
void CopyUnbracketed(char* dst, size_t size, const char* src) {
  src = SkipBlanksIn(src);
  CopyText(dst, size, src);
  size_t n = std::strlen(dst);
  if (n >= 2 && dst[0] == '[' && dst[n - 1] == ']') {
    std::memmove(dst, dst + 1, n - 2);
    dst[n - 2] = 0;
  }
}

// A loop body read into the heap; the heap pointer goes back when the loop ends. While a loop
// runs at the console the mark is kept, so that an abort gives the body's room back too.
class LoopBody {
 public:
  LoopBody() {
    start_ = Macro.HeapPointer;
    if (Macro.Depth == 0 && !Macro.TextMacroHeap) {
      Macro.TextMacroHeap = start_;
      ownMark_ = true;
    }
    ReadBlockBody(start_);
  }
  ~LoopBody() {
    Macro.HeapPointer = start_;
    if (ownMark_) Macro.TextMacroHeap = nullptr;
  }
  LoopBody(const LoopBody&) = delete;
  LoopBody& operator=(const LoopBody&) = delete;
  const char* text() const { return start_; }

 private:
  char* start_ = nullptr;
  bool ownMark_ = false;
};

void RunBody(MacroFrame& frame, const LoopBody& body) {
  frame.next = body.text();
  RunMacroBody(&frame);
}

bool KeepLooping() { return Macro.MacroStop == 0 && Eng.ErrorFlag == 0; }

// Runs a text as a command line of its own (the init and step of FOR{).
void RunLineText(const char* text) {
  if (!*text) return;
  CopyText(Interp.LineBuffer, sizeof Interp.LineBuffer, text);
  ExecutePendingLine();
}

void EndLoop() {
  if (Macro.MacroStop != 2) Macro.MacroStop = 0;
}

void RunWhile() {
  if (Interp.Args.argc != 1) {
    Eng.ErrorFlag = 1;
    return;
  }
  ConditionText cond;
  CopyText(cond.text, sizeof cond.text, Interp.Args.argv[0]);
  {
    LoopBody body;
    MacroFrame frame;
    while (KeepLooping() && EvalCondition(cond.text)) {
      RunBody(frame, body);
      Eng.ErrorFlag = 0;
    }
  }
  EndLoop();
}

void RunFor() {
  ArgumentListWords& a = Interp.Args;
  if (a.argc > 3 || a.argc < 2 || !*SkipBlanksIn(a.argv[1])) {
    Eng.ErrorFlag = 1;
    return;
  }
  ConditionText init, cond, step;
  CopyUnbracketed(init.text, sizeof init.text, a.argv[0]);
  CopyText(cond.text, sizeof cond.text, a.argv[1]);
  if (a.argc == 3) CopyUnbracketed(step.text, sizeof step.text, a.argv[2]);
  {
    LoopBody body;
    MacroFrame frame;
    RunLineText(init.text);
    while (KeepLooping() && EvalCondition(cond.text)) {
      RunBody(frame, body);
      Eng.ErrorFlag = 0;
      if (Macro.MacroStop) break;
      RunLineText(step.text);
    }
  }
  EndLoop();
}

void RunDo() {
  if (Interp.Args.argc != 1 || *SkipBlanksIn(Interp.Args.argv[0])) {
    Eng.ErrorFlag = 1;
    return;
  }
  {
    LoopBody body;
    // The line that closed the body must be "}WHILE" with the condition.
    const char* closing = Interp.Args.argv[0];
    const char* after = closing ? MatchPrefix("}WHILE", closing) : nullptr;
    if (!after || Interp.Args.argc != 1 || !*SkipBlanksIn(after)) {
      Eng.ErrorFlag = 1;
      return;
    }
    ConditionText cond;
    CopyText(cond.text, sizeof cond.text, after);
    MacroFrame frame;
    do {
      RunBody(frame, body);
      Eng.ErrorFlag = 0;
    } while (KeepLooping() && EvalCondition(cond.text));
  }
  EndLoop();
}

void RunRepeat() {
  ArgumentListWords& a = Interp.Args;
  if (a.argc < 1 || !*SkipBlanksIn(a.argv[0])) {
    Eng.ErrorFlag = 1;
    return;
  }
  MacroFrame frame;
  CopyArgumentsToFrame(frame, 0);
  const char* values[kMacroArguments];
  int count = a.argc < kMacroArguments ? a.argc : kMacroArguments;
  for (int i = 0; i < kMacroArguments; ++i) values[i] = frame.args[i];
  {
    LoopBody body;
    for (int i = 0; i < count && values[i] && KeepLooping(); ++i) {
      frame.args[0] = values[i];
      RunBody(frame, body);
      Eng.ErrorFlag = 0;
    }
  }
  EndLoop();
}

bool ElseAvailable() { return Macro.IfDepth > 0 && Macro.IfDepth == Macro.ElseLevel; }

void EndConstruct() {
  --Macro.IfDepth;
  Macro.ElseLevel = Macro.IfDepth;
}

// Skips the lines of a branch not taken. A "}ELSE{" or "}ELSEIF{" at the construct's own level
// takes its branch while the else is available. After a branch has run, the rest of the
// construct is skipped: further "}ELSEIF{" lines and one "}ELSE{" belong to it; a branch line
// after a "}ELSE{" is an error.
void SkipConstruct(bool elsePassed) {
  int level = 1;
  for (;;) {
    if (!ReadBlockLine()) return;
    SplitArguments();
    const char* first = Interp.Args.argv[0];
    bool closes = first && first[0] == '}';
    bool opens = IsBlockOpener(first);
    if (closes && opens) {
      if (level != 1) continue;
      const char* elseIf = MatchPrefix("}ELSEIF{", first);
      if (ElseAvailable()) {
        --Macro.ElseLevel;
        if (!elseIf) return;
        // Tested like a new IF at the same depth.
        Macro.ElseLevel = Macro.IfDepth;
        intptr_t value = EvalCondition(elseIf);
        if (value && !Eng.ErrorFlag) return;
        continue;
      }
      if (elsePassed) Eng.ErrorFlag = 1;
      if (!elseIf) elsePassed = true;
      continue;
    }
    if (opens) ++level;
    if (closes && --level == 0) {
      EndConstruct();
      return;
    }
  }
}

}  // namespace

intptr_t EvalCondition(const char* text) {
  const char* p = SkipBlanksIn(text);
  if (!p || !*p) {
    Eng.ErrorFlag = 1;
    return 0;
  }
  char copy[kLineSize];
  CopyText(copy, sizeof copy, p);
  const char* end = copy;
  intptr_t value = ProgramCalls.EvalNumber(copy, &end);
  return Eng.ErrorFlag ? 0 : value;
}

void SkipBlock() { SkipConstruct(false); }

void RunLoopWord(int token) {
  switch (token) {
    case 0x82: RunWhile(); break;
    case 0x83: RunDo(); break;
    case 0x84: RunRepeat(); break;
    case 0x88: RunFor(); break;
    default: Eng.ErrorFlag = 1; break;
  }
}

void RunIfWord(int token) {
  if (token == 0x85) {
    intptr_t value = EvalCondition(Interp.Args.argv[0]);
    if (Eng.ErrorFlag) return;
    ++Macro.IfDepth;
    Macro.ElseLevel = Macro.IfDepth;
    if (!value) SkipBlock();
    return;
  }
  // "}ELSE{" (0x86) or "}ELSEIF{" (0x87) reached at the end of a branch that ran.
  if (Interp.Args.argc != 1 || !ElseAvailable()) {
    Eng.ErrorFlag = 1;
    return;
  }
  --Macro.ElseLevel;
  SkipConstruct(token == 0x86);
}

void CloseBlock() {
  if (Interp.Args.argc != 1 || Macro.IfDepth == 0) {
    Eng.ErrorFlag = 1;
    return;
  }
  EndConstruct();
}

}  // namespace engine
