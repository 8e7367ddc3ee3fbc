// INS and the producers of the inspect windows' lines.
#include "program/ins_window_items.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/output_capture.h"
#include "host/messages.h"
#include "program/value_format.h"
#include "program/variable_listing.h"
#include "program/window_lines.h"

namespace program {

// Produces the text lines of inspect windows and works back from a shown line to the expression
// behind it. Producers print through the normal console calls while Produce captures the output,
// so an evaluation error ends the line without leaving the capture. Opening a child reads the
// index or member name out of its line, extends the parent expression and prints the new head line
// over the old one. InspectItems supplies the scope for evaluation and keeps the texts that a
// posted window request points to.
InspectItemWords InspectItems;

namespace {

// Buffers passed as parent are taken to have the size of Word.
constexpr size_t kParentSize = sizeof InspectItems.Word;

// Runs a line producer with its output captured into buffer, under its own restart context.
template <typename F>
int Produce(char* buffer, F producer) {
  if (!buffer) return 0;
  // List mode is switched off while the line is captured and put back afterwards.
  const uint16_t savedListMode = engine::EngineFlags.ListMode;
  engine::EngineFlags.ListMode = 0;
  int result = 0;
  engine::BeginOutputCapture(buffer, kInspectLineSize);
  // An error inside the producer comes back here as false, so the capture is still ended and the
  // list mode restored. The text printed so far stays in the buffer.
  if (!engine::GuardedCall([&] { result = producer(); })) result = 0;
  engine::EndOutputCapture();
  engine::EngineFlags.ListMode = savedListMode;
  return result;
}

// A plain number has no type record to name, so it is shown as an int.
TypeNumber ShownType(TypeNumber type) { return type == kPlainNumber ? TypeNumber{kTypeInt} : type; }

void PrintHead(const EvalValue& v, const char* expression) {
  engine::PutChar(' ');
  PrintTypePrefix(ShownType(v.type));
  engine::PutString(expression);
  engine::PutString(" = ");
  FormatValue(v, kFormFull);
}

int16_t Evaluate(EvalValue& v, const char* text, int assign) {
  const int16_t error = EvalExpression(v, InspectItems.Scope, text, assign);
  // The error is passed on by the return value alone; a flag left set would look like a failure to
  // later commands.
  engine::Eng.ErrorFlag = 0;
  return error;
}

// The index of a line "  [n] = ...".
bool LineIndex(const char* line, int32_t& index) {
  const char* open = std::strchr(line, '[');
  if (!open) return false;
  char* end = nullptr;
  const long n = std::strtol(open + 1, &end, 10);
  // Needs at least one digit and then ']': "  [12] = 5" gives 12, while "  [] = 5" is refused.
  if (end == open + 1 || *end != ']') return false;
  index = static_cast<int32_t>(n);
  return true;
}

// The member name of a line "  (type)name = ...".
bool LineMemberName(const char* line, char* out, size_t size) {
  const char* p = line;
  while (*p == ' ') ++p;
  if (*p == '(') {
    // Types can hold parentheses of their own, as "(int (*)())name" does, so the prefix ends where
    // the depth is back at 0.
    int depth = 0;
    for (; *p; ++p) {
      if (*p == '(') ++depth;
      if (*p == ')' && --depth == 0) break;
    }
    if (*p != ')') return false;
    ++p;
  }
  const char* end = std::strstr(p, " = ");
  // A name that does not fit is refused, since a shortened one could select another member.
  if (!end || end == p || static_cast<size_t>(end - p) >= size) return false;
  std::memcpy(out, p, static_cast<size_t>(end - p));
  out[end - p] = 0;
  return true;
}

// Replaces parent by its child's expression and prints the child's head line.
int PrintChild(char* lineText, char* parent, ChildKind kind, int32_t index, const char* member) {
  // Built apart from parent, which is still being read; if the build fails or the text is too
  // long, parent keeps its old expression.
  char text[kItemTextSize];
  if (!BuildChildExpression(text, parent, kind, index, member) || std::strlen(text) >= kParentSize) return 0;
  std::memcpy(parent, text, std::strlen(text) + 1);
  EvalValue v;
  // Flags 0 make PrintVariable evaluate the new expression itself, so v may start out empty.
  return PrintVariable(0, v, lineText, parent);
}

}  // namespace

int OpenInspectWindow(const char* word, uint32_t scope) {
  std::snprintf(InspectItems.Word, sizeof InspectItems.Word, "%s", word ? word : "");
  InspectItems.Scope = scope;
  EvalValue v;
  // Constants and other expressions that use no variable open no window.
  if (Evaluate(v, InspectItems.Word, 0) != kEvalOk || !Evaluator.VariableUsed) return 1;
  Produce(InspectItems.Line, [&] {
    PrintHead(v, InspectItems.Word);
    return 1;
  });
  const bool pixels = InspectItems.PlaceInPixels;
  // The request carries pointers to Line and Word, not copies, so both must keep their text until
  // it has been served; another call overwrites them.
  engine::PostRequest(engine::kReqInspect, pixels ? InspectItems.PlaceX : engine::Hs.EngineInput.ClickColumn,
                      pixels ? InspectItems.PlaceY : engine::Hs.EngineInput.ClickRow,
                      reinterpret_cast<intptr_t>(InspectItems.Line), reinterpret_cast<intptr_t>(InspectItems.Word));
  return 0;
}

int PrintVariable(uint16_t flags, EvalValue& value, char* buffer, const char* expression) {
  return Produce(buffer, [&] {
    if (flags & kInspectTitleOnly) {
      engine::PutString("    ");
      // Flags 0x2080 mean a title at level 2: four blanks and twice two more, eight in all.
      for (int level = flags >> 12; level > 0; --level) engine::PutString("  ");
      engine::PutString(expression);
      return 1;
    }
    // With other flags the caller's value is printed as it stands, without a new evaluation.
    if (flags == 0 && Evaluate(value, expression, 0) != kEvalOk) return 0;
    PrintHead(value, expression);
    return 1;
  });
}

int PrintArrayElement(uint16_t flags, const EvalValue& value, char* buffer, int32_t index, uint32_t elementSize) {
  return Produce(buffer, [&] {
    EvalValue item = value;
    // Moves to element 0 first; for a pointer this also fetches the address it holds.
    if (!DereferenceValue(item, 0)) return 0;
    // A pointer's step comes from the type it points to, an array's from the caller. Index 3 with
    // size 4 lies 12 bytes on.
    const uint32_t size = (flags & kInspectKindMask) == kInspectPointer ? TypeSize(item.type) : elementSize;
    item.location += static_cast<uint32_t>(index) * size;
    char text[24];
    std::snprintf(text, sizeof text, "  [%ld] = ", static_cast<long>(index));
    engine::PutString(text);
    FormatValue(item, kFormFull);
    return 1;
  });
}

int PrintVariableMembers(uint16_t, const EvalValue& value, char* buffer, uint32_t member, const MemberWalk& walk) {
  return Produce(buffer, [&] {
    // A copy, so the caller's walk stays at its start and each call counts from there. Member 2 is
    // reached after three steps.
    MemberWalk w = walk;
    MemberInfo m;
    for (uint32_t i = 0; i <= member; ++i)
      if (!NextMember(w, m)) return 0;
    EvalValue item;
    item.type = m.type;
    item.kind = kClassMemory;
    item.location = ValueAddress(value) + m.offset;
    // The same packing as in SelectMember, width above the position byte.
    if (m.placement == MemberPlacement::BitField) item.extra = static_cast<uint32_t>(m.bitWidth) << 8 | m.bitPosition;
    if (m.placement == MemberPlacement::Static) {
      // A static member lies outside the struct, so the address computed above is replaced.
      item.kind = kClassStatic;
      item.location = LookupScopedName(m.className.View(), m.name.View());
    }
    engine::PutString("  ");
    PrintTypePrefix(m.type);
    for (uint8_t i = 0; i < m.name.length; ++i) engine::PutChar(static_cast<uint8_t>(m.name.text[i]));
    engine::PutString(" = ");
    FormatValue(item, kFormFull);
    return 1;
  });
}

int BuildElementExpression(uint16_t flags, const EvalValue&, char* lineText, char* parent, int elementFlag) {
  int32_t index = 0;
  const bool pointer = (flags & kInspectKindMask) == kInspectPointer;
  // The pointed-to value needs no index, so the line is not searched for one.
  if (pointer && elementFlag == 0) return PrintChild(lineText, parent, ChildKind::PointedTo, 0, nullptr);
  if (!LineIndex(lineText, index)) return 0;
  return PrintChild(lineText, parent, pointer ? ChildKind::PointerElement : ChildKind::ArrayElement, index, nullptr);
}

int BuildMemberExpression(uint16_t, const EvalValue&, char* lineText, char* parent) {
  // Copied out of the line before PrintChild prints the child's head over it.
  char name[kItemTextSize];
  if (!LineMemberName(lineText, name, sizeof name)) return 0;
  return PrintChild(lineText, parent, ChildKind::Member, 0, name);
}

int IsExpressionReadOnly(const char* text) {
  EvalValue v;
  // An expression that cannot be evaluated counts as read-only.
  if (Evaluate(v, text, 0) != kEvalOk) return 1;
  const int32_t cls = ValueDisplayClass(v.type);
  if (cls == kClassAggregate || cls == kClassFunction || v.Class() == kClassNone) return 1;
  if (!v.HoldsValue()) return cls == 8 || cls == 9 ? 0 : 1;  // floats are stored unfetched
  return 0;
}

int AssignExpression(const char* text) {
  EvalValue v;
  // The last argument allows assignments; the other evaluations here pass 0.
  if (Evaluate(v, text, 1) == kEvalOk) return 1;
  engine::SetStatusCode(host::kStatusCannotInspect, 1);
  return 0;
}

int ParseElementRange(const char* text, uint32_t& first, uint64_t& end) {
  char head[kItemTextSize];
  const int n = std::snprintf(head, sizeof head, "%s", text ? text : "");
  char* comma = std::strchr(head, ',');
  if (comma) *comma = 0;
  EvalValue a, b;
  // A text cut short by snprintf is refused rather than evaluated in part.
  bool ok = n >= 0 && static_cast<size_t>(n) < sizeof head && Evaluate(a, head, 0) == kEvalOk && a.HoldsScalar();
  if (ok && comma) ok = Evaluate(b, comma + 1, 0) == kEvalOk && b.HoldsScalar() && b.value >= a.value;
  if (!ok) {
    engine::SetStatusCode(host::kStatusCannotInspect, 1);
    return 0;
  }
  first = a.value;
  // "3,7" gives 3 and 8. With a last value of 0xFFFFFFFF the end is 0x100000000, which 32 bits
  // would turn into 0.
  end = comma ? uint64_t{b.value} + 1 : a.value;
  return 1;
}

}  // namespace program

namespace engine {

void CmdInspect(CommandLine& line) {
  using namespace program;
  SkipBlanks(line);
  char text[kInsExpressionSize];
  // Checked before copying, so a long expression is refused instead of being cut to a different
  // one.
  if (std::strlen(line.pos) >= sizeof text) {
    return line.Fail(host::kMsgBadData);
  }
  std::snprintf(text, sizeof text, "%s", line.pos);
  uint32_t scope = 0;
  if (!ParseScopeArgument(text, scope)) return;
  // Trailing blanks would otherwise become part of the expression that the window shows and
  // extends.
  for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'); --n) text[n - 1] = 0;
  if (OpenInspectWindow(text, scope) != 0) line.Fail(host::kMsgBadData);
}

}  // namespace engine
