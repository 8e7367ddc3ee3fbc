// The preprocessor's line loop: ordinary lines are copied or blanked, directive lines move
// the condition levels and are written in comment form, passed through, or blanked. Every
// input line gives exactly one output line.
#include <cstring>

#include "iodef/preprocessor.h"

namespace iodef {

namespace {

enum Directive { kIf, kIfdef, kIfndef, kElif, kElse, kEndif, kDefine, kOther };

// A blank of a directive line: 0x01 to 0x20, and 0x80 to 0xFF (a signed char below 0x21).
bool IsBlank(char c) { return c != 0 && static_cast<signed char>(c) <= 0x20; }

char* SkipBlanks(char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

Directive Classify(const char* word, size_t length) {
  static constexpr struct {
    const char* text;
    Directive directive;
  } kWords[] = {{"if", kIf},       {"ifdef", kIfdef}, {"ifndef", kIfndef}, {"elif", kElif},
                {"else", kElse},   {"endif", kEndif}, {"define", kDefine}};
  for (const auto& w : kWords)
    if (std::strlen(w.text) == length && std::memcmp(w.text, word, length) == 0) return w.directive;
  return kOther;
}

bool IsLive(uint8_t level) { return (level & (kLevelActive | kLevelUndetermined)) != 0; }

// The end of the text that counts before a comment ("/*" or "//").
const char* CommentStart(const char* p) {
  for (; *p; ++p)
    if (p[0] == '/' && (p[1] == '*' || p[1] == '/')) return p;
  return p;
}

// The expression of #if and #elif: the argument up to a comment.
uint32_t EvaluateArgument(const char* argument) {
  char text[kPpLineSize];
  const size_t n = static_cast<size_t>(CommentStart(argument) - argument);
  std::memcpy(text, argument, n);
  text[n] = 0;
  return PpEvaluate(text);
}

// The name of #ifdef and #ifndef: after leading blanks, up to a blank or a comment.
bool NameDefined(char* argument) {
  const char* name = SkipBlanks(argument);
  const char* end = name;
  while (*end && !IsBlank(*end) && !(end[0] == '/' && (end[1] == '*' || end[1] == '/'))) ++end;
  bool defined = false;
  if (end != name) PpLookup(name, static_cast<size_t>(end - name), &defined);
  return defined;
}

void WriteCommentForm(const char* line) {
  Pp.LineEndPending = 0;
  PpWriteLine("// ");
  PpWriteLine(line);
}

void WriteEmpty() { PpWriteLine(""); }

uint8_t& Current() { return Pp.Levels[Pp.Depth]; }
uint8_t Enclosing() { return Pp.Levels[Pp.Depth - 1]; }

void Push(uint8_t level) {
  if (Pp.Depth + 1 < static_cast<int>(kPpMaxLevels))
    Pp.Levels[++Pp.Depth] = level;
  else
    ++Pp.ExcessDepth;
}

void Pop() {
  if (Pp.Depth > 1) --Pp.Depth;
}

// An evaluated #if or #elif: the level it gives, and its output line.
uint8_t EvaluatedLevel(char* line, char* argument) {
  const uint32_t value = EvaluateArgument(argument);
  if (Pp.EvalError) {
    PpReplaceNames(argument);
    PpPassLine(line);
    return static_cast<uint8_t>((value ? kLevelActive : 0) | kLevelUndetermined);
  }
  WriteCommentForm(line);
  return value ? kLevelActive : 0;
}

void LiveDirective(Directive d, char* line, char* argument) {
  uint8_t& level = Current();
  const bool undetermined = (level & kLevelUndetermined) != 0;
  switch (d) {
    case kIf: Push(EvaluatedLevel(line, argument)); return;
    case kIfdef:
    case kIfndef: {
      const bool defined = NameDefined(argument);
      WriteCommentForm(line);
      Push((defined == (d == kIfdef)) ? kLevelActive : 0);
      return;
    }
    case kElif: {
      const uint8_t evaluated = EvaluatedLevel(line, argument);
      level = static_cast<uint8_t>(kLevelDone | (evaluated & kLevelUndetermined));
      return;
    }
    case kElse:
      level &= static_cast<uint8_t>(~kLevelActive);
      break;
    case kEndif: Pop(); break;
    case kDefine:
      if (!PpDefine(argument)) {
        PpWriteLine("Symbol Area Full");
        return;
      }
      break;
    case kOther: PpPassLine(line); return;
  }
  if (undetermined)
    PpPassLine(line);
  else
    WriteCommentForm(line);
}

void DeadDirective(Directive d, char* line, char* argument) {
  uint8_t& level = Current();
  const uint8_t enclosing = Enclosing();
  switch (d) {
    case kIf:
    case kIfdef:
    case kIfndef:
      Push(0);
      WriteEmpty();
      return;
    case kElif:
      if (!(level & kLevelDone) && (enclosing & kLevelActive)) {
        level = EvaluatedLevel(line, argument);
        return;
      }
      if (!(level & kLevelDone)) level = enclosing & static_cast<uint8_t>(~kLevelUndetermined);
      WriteEmpty();
      return;
    case kElse:
      if (!(level & kLevelDone)) {
        level = (enclosing & kLevelUndetermined) ? kLevelActive : enclosing & static_cast<uint8_t>(~kLevelUndetermined);
      }
      if (IsLive(level) || IsLive(enclosing))
        WriteCommentForm(line);
      else
        WriteEmpty();
      return;
    case kEndif:
      Pop();
      if (IsLive(Current()))
        WriteCommentForm(line);
      else
        WriteEmpty();
      return;
    case kDefine:
    case kOther: WriteEmpty(); return;
  }
}

// Groups opened beyond the level stack are only counted. Inside a copied branch their
// directive lines go to the reader unchanged, which refuses them at their line.
void ExcessDirective(Directive d, char* line) {
  if (d == kIf || d == kIfdef || d == kIfndef) ++Pp.ExcessDepth;
  if (d == kEndif) --Pp.ExcessDepth;
  if (IsLive(Current()))
    PpPassLine(line);
  else
    WriteEmpty();
}

}  // namespace

void PpProcessLine() {
  char* line = Pp.LineBuffer;
  char* p = SkipBlanks(line);
  const bool live = IsLive(Current());
  if (*p != '#') {
    if (live)
      PpPassLine(line);
    else
      WriteEmpty();
    return;
  }
  p = SkipBlanks(p + 1);
  char* word = p;
  while (*p && !IsBlank(*p)) ++p;
  const Directive d = Classify(word, static_cast<size_t>(p - word));
  char* argument = *p ? p + 1 : p;
  const bool opens = d == kIf || d == kIfdef || d == kIfndef;
  if (Pp.ExcessDepth > 0 || (opens && Pp.Depth + 1 >= static_cast<int>(kPpMaxLevels)))
    ExcessDirective(d, line);
  else if (live)
    LiveDirective(d, line, argument);
  else
    DeadDirective(d, line, argument);
}

}  // namespace iodef
