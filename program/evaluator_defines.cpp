// Text defines of the C modes: the DEF / #DEFINE command and the substitution applied to a
// C expression before it is evaluated.
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "program/evaluator.h"
#include "program/symbol_store.h"

using enum host::MessageId;

namespace program {

// A handle of 0 marks a free slot. Deleting closes the gap and adding takes the first free slot,
// so the used slots stay together at the front.
DefineTableWords DefineTable;

namespace {

// Both the copy loop and Append stop at this count, which leaves room for the terminator. A longer
// result is cut there without an error.
constexpr uint32_t kSubstitutedLimit = kDefineTextSize - 2;  // characters of a substituted text

// Digits count as name characters, so 0x10 or 2N is one word and a define N is not replaced inside
// it. Bytes from 0x80 up let names contain national characters.
bool IsDefineChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// The stored "name body" text of a define (empty for a free slot).
void DefineText(int slot, char* out, uint32_t size) {
  out[0] = 0;
  if (DefineTable.Defines[slot]) FetchText(DefineTable.Defines[slot], out, size);
  // Terminates the text at the buffer's end whatever the fetch wrote.
  out[size - 1] = 0;
}

// The slot of the define of that name, or -1.
int FindDefine(const char* name, size_t length) {
  char text[kDefineTextSize];
  for (int i = 0; i < kMaxDefines; ++i) {
    DefineText(i, text, sizeof text);
    const char* blank = std::strchr(text, ' ');
    size_t n = blank ? static_cast<size_t>(blank - text) : std::strlen(text);
    // Lengths must agree as well as characters, so AB does not find a define ABC. An empty text,
    // as from a free slot, is no match.
    if (text[0] && n == length && std::strncmp(text, name, length) == 0) return i;
  }
  return -1;
}

void Append(char* out, uint32_t& n, const char* text, size_t length) {
  for (size_t i = 0; i < length && n < kSubstitutedLimit; ++i) out[n++] = text[i];
}

void ListDefines() {
  char text[kDefineTextSize];
  for (int i = 0; i < kMaxDefines; ++i) {
    if (!DefineTable.Defines[i]) continue;
    DefineText(i, text, sizeof text);
    engine::PutString("\n#define ");
    engine::PutString(text);
  }
}

void DeleteDefine(int slot) {
  // Moving the later handles down keeps the listing order, but slot numbers found before the call
  // may now mean another define.
  for (int i = slot; i + 1 < kMaxDefines; ++i) DefineTable.Defines[i] = DefineTable.Defines[i + 1];
  DefineTable.Defines[kMaxDefines - 1] = 0;
}

}  // namespace

const char* SubstituteDefines(const char* text) {
  bool any = false;
  for (TextHandle h : DefineTable.Defines) any = any || h != 0;
  // Without defines the caller's own text is returned, uncopied and of any length; otherwise the
  // result lies in Evaluator.Work until the next substitution.
  if (!any) return text;
  // The result is built apart from Evaluator.Work, so the input may itself lie in that buffer.
  char out[kDefineTextSize];
  uint32_t n = 0;
  const char* p = text;
  while (*p && n < kSubstitutedLimit) {
    if (!IsDefineChar(static_cast<unsigned char>(*p))) {
      out[n++] = *p++;
      continue;
    }
    const char* start = p;
    while (*p && IsDefineChar(static_cast<unsigned char>(*p))) {
      // The second byte of a double-byte character can look like punctuation, so it is taken
      // together with its lead byte. The p[1] test keeps the step from passing the terminator.
      if (host::IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
      ++p;
    }
    const size_t length = static_cast<size_t>(p - start);
    const int slot = FindDefine(start, length);
    if (slot < 0) {
      Append(out, n, start, length);
      continue;
    }
    char define[kDefineTextSize];
    DefineText(slot, define, sizeof define);
    const char* body = std::strchr(define, ' ');
    // The body goes in as plain text and is not scanned again, so a define that names itself
    // cannot loop. No parentheses are added: with A defined as 1+2, A*3 becomes 1+2*3.
    if (body) Append(out, n, body + 1, std::strlen(body + 1));
  }
  out[n] = 0;
  std::memcpy(Evaluator.Work, out, n + 1);
  return Evaluator.Work;
}

}  // namespace program

namespace engine {

void CmdDefine(CommandLine& line) {
  using namespace program;
  SkipBlanks(line);
  const char* p = line.pos;
  if (*p == 0) {
    ListDefines();
    return;
  }
  // A lone * empties the whole table; with more text attached it is read as a name.
  if (p[0] == '*' && SkipBlanksFrom(const_cast<char*>(p + 1))[0] == 0) {
    for (TextHandle& h : DefineTable.Defines) h = 0;
    return;
  }
  const char* nameEnd = p;
  while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t') ++nameEnd;
  const size_t nameLength = static_cast<size_t>(nameEnd - p);
  const char* body = SkipBlanksFrom(const_cast<char*>(nameEnd));
  const char* bodyEnd = std::strstr(body, "/*");
  if (!bodyEnd) bodyEnd = body + std::strlen(body);
  while (bodyEnd > body && (bodyEnd[-1] == ' ' || bodyEnd[-1] == '\t')) --bodyEnd;
  int slot = FindDefine(p, nameLength);
  // A name without a body deletes that define, and an unknown name is an error.
  if (body == bodyEnd) {
    if (slot < 0) {
      return line.Fail(kMsgBadData);
    }
    DeleteDefine(slot);
    return;
  }
  char text[kDefineTextSize];
  const size_t bodyLength = static_cast<size_t>(bodyEnd - body);
  // Name, blank, body and terminator must fit the 1024 bytes that the lookup buffers also have.
  if (nameLength + 1 + bodyLength >= sizeof text) {
    return line.Fail(kMsgBadData);
  }
  std::memcpy(text, p, nameLength);
  // One blank joins the parts whatever was typed, because lookup and substitution split the text
  // at its first blank.
  text[nameLength] = ' ';
  std::memcpy(text + nameLength + 1, body, bodyLength);
  const uint32_t length = static_cast<uint32_t>(nameLength + 1 + bodyLength);
  text[length] = 0;
  // The text is stored before the table changes, so a full store leaves an earlier define of that
  // name in force.
  TextHandle handle = StoreText(length + 1, text);
  if (handle == 0) {
    return line.Fail(kMsgDebugAreaFull);
  }
  if (slot < 0) {
    for (int i = 0; i < kMaxDefines && slot < 0; ++i)
      if (!DefineTable.Defines[i]) slot = i;
    // With all slots in use the new define replaces the last one.
    if (slot < 0) slot = kMaxDefines - 1;
  }
  DefineTable.Defines[slot] = handle;
  line.pos = const_cast<char*>(p + std::strlen(p));
}

}  // namespace engine
