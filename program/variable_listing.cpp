// Variable lines and listings, and the console commands ? and VAL.
#include "program/variable_listing.h"

#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "host/messages.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "program/listing.h"
#include "program/program_hooks.h"
#include "program/scopes.h"
#include "program/symbol_store.h"
#include "program/target_access.h"
#include "program/value_format.h"
#include "program/window_lines.h"

namespace program {

// Prints variables as text, from a single item to a whole listing, and runs the command that shows
// the value of an expression. CmdPrintValue splits off a scope address, tries the rest as an
// expression and falls back to ListVariables with that text as a name pattern. The scope, static
// and global walks build an EvalValue per variable and pass it to FormatVariableLine, which
// chooses the output form. A kLineEndListing result from there ends the walk and the listing.
// VariableListing is shared state: ListScopeVariables sets AtEntry before PrintFunctionArguments
// reads it, and Printed decides whether the command reports that nothing was found.
VariableListingWords VariableListing;

namespace {

constexpr int kNameSize = 256;
// Parameters that the calling convention passes in registers, from r6.
constexpr int kFirstArgumentRegister = 6;
constexpr int kArgumentRegisters = 4;

// Relies on the variable kinds being consecutive in the scope kind enum, from kScopeStatic to
// kScopeOtherVariable.
bool IsVariableKind(int16_t kind) { return kind >= kScopeStatic && kind <= kScopeOtherVariable; }

void PutText(const char* text) { engine::PutString(text); }

// What the back-trace says about the activation at an address.
bool ActiveFrameAt(uint32_t address, ActiveFrame& frame) {
  // A frame without a block counts as not found, because the callers use 0 as the end of the walk
  // over enclosing blocks.
  return FindActiveFrameHook(address, frame) && frame.innermostBlock != 0;
}

}  // namespace

int FormatVariableLine(const EvalValue& value, const char* pattern, const char* name) {
  // List mode is tested first, so neither the pattern, the paging nor the Printed count applies to
  // list items.
  if (engine::EngineFlags.ListMode == 2) {
    PutText(name);
    engine::PutChar('=');
    FormatValue(value, kFormList);
    return kLineNoMatch;
  }
  if (WindowLines.Filling) return AddLocalLine(value, name);
  int match = kLineWildcardMatch;
  if (pattern && *pattern) {
    // The pattern is tested before the paging, so names that are filtered out take no line of a
    // page.
    match = MatchWildcard(pattern, name);
    if (match == 0) return kLineNoMatch;
  }
  if (EndListingLine()) return kLineEndListing;
  ++VariableListing.Printed;
  PrintTypePrefix(value.type);
  PutText(name);
  PutText(" = ");
  PrintValue(value);
  return match;
}

int PrintFunctionArguments(uint32_t firstEntry, const char* pattern, uint32_t argumentCount) {
  // firstEntry is the index just after the block's own record, which is the same number as the
  // block's index plus 1. A block at index 9 is passed as 10, and its variables start at index 10.
  const ScopeEntry* block = firstEntry ? ScopeRecord(firstEntry - 1) : nullptr;
  uint32_t end = Scopes.Count;
  // The count limits scope entries, not printed variables: with firstEntry 10 and a count of 3 the
  // walk covers 10 to 12, and an entry skipped below still uses up one of them.
  if (argumentCount) {
    end = firstEntry + argumentCount < end ? firstEntry + argumentCount : end;
  } else if (block && block->kind == kScopeBlock && block->link > firstEntry && block->link < end) {
    // The link is taken as the end when it leads forward and stays inside the store. Otherwise the
    // walk runs on until the next unit, block or end entry stops it.
    end = block->link;
  }
  const bool atEntry = VariableListing.AtEntry;
  int result = kLineNoMatch;
  int registersUsed = 0;
  int printed = 0;
  for (uint32_t i = firstEntry; i < end; ++i) {
    const ScopeEntry* e = ScopeRecord(i);
    if (!e || e->kind == kScopeUnit || e->kind == kScopeEnd || e->kind == kScopeBlock) break;
    if (!IsVariableKind(e->kind)) continue;
    const uint32_t size = TypeSize(e->type);
    if (size == 0) continue;
    char name[kNameSize];
    ScopeEntryName(*e, name, sizeof name);
    EvalValue v;
    FromScopeEntry(v, i);
    // A variable larger than 4 bytes keeps its own location and uses up no register. Sizes 4, 12
    // and 1 give r6, the scope location and r7.
    if (atEntry && size <= 4 && registersUsed < kArgumentRegisters) {
      v.kind = kClassRegister;
      v.location = static_cast<uint32_t>(kFirstArgumentRegister + registersUsed++);
      v.extra = 0;
    }
    // In list mode the items are separated by ','.
    if (engine::EngineFlags.ListMode == 2 && printed++) engine::PutChar(',');
    result = FormatVariableLine(v, pattern, name);
    if (result == kLineEndListing) return result;
  }
  return result;
}

int ListScopeVariables(uint32_t address, const char* pattern) {
  ActiveFrame frame;
  // Cleared before the frame search, so a failed search does not leave the flag of an earlier
  // listing behind.
  VariableListing.AtEntry = false;
  if (!ActiveFrameAt(address, frame)) return kLineNoMatch;
  Scopes.FrameBase = frame.frameBase;
  VariableListing.AtEntry = frame.atEntry;
  int result = kLineNoMatch;
  for (uint32_t b = frame.innermostBlock; b; b = EnclosingScope(b)) {
    result = PrintFunctionArguments(b, pattern);
    VariableListing.AtEntry = false;  // only the innermost block holds the parameters
    if (result == kLineEndListing) return result;
  }
  return result;
}

int ListStaticVariables(uint32_t address, const char* pattern) {
  // The search result is the unit's index plus 1, so it serves directly as the index of the first
  // entry after the unit record; 0 means no unit and the loop does not run.
  const uint32_t unit = FindScopeEntry(0, kScopeUnit, address);
  int result = kLineNoMatch;
  for (uint32_t i = unit; unit && i < Scopes.Count;) {
    const ScopeEntry* e = ScopeRecord(i);
    if (e->kind == kScopeUnit) break;
    // Jumping over blocks by their link leaves out statics declared inside functions.
    if (e->kind == kScopeBlock) {
      if (e->link <= i) break;  // links lead forward only
      i = e->link;
      continue;
    }
    if (e->kind == kScopeStatic && TypeSize(e->type) != 0) {
      char name[kNameSize];
      ScopeEntryName(*e, name, sizeof name);
      EvalValue v;
      FromScopeEntry(v, i);
      result = FormatVariableLine(v, pattern, name);
      if (result == kLineEndListing) return result;
    }
    ++i;
  }
  return result;
}

int ListGlobalVariables(const char* pattern) {
  int result = kLineNoMatch;
  for (uint32_t p = 0; p < Store.SymbolCount; ++p) {
    const SymbolEntry* s = SortedSymbolRecord(p);
    // The chain word serves as the symbol's type number, so symbols without debug type information
    // are left out.
    if (!s || s->value == kDeletedValue || s->chain == 0 || TypeSize(s->chain) == 0) continue;
    char name[kNameSize];
    FetchText(s->name, name, sizeof name);
    if (!name[0]) continue;
    EvalValue v;
    v.kind = kClassMemory;
    v.location = s->value;
    v.type = s->chain;
    result = FormatVariableLine(v, pattern, name);
    if (result == kLineEndListing) return result;
  }
  return result;
}

uint32_t ListVariables(const char* pattern, uint32_t scopeAddress) {
  StartListing();
  VariableListing.Printed = 0;
  int result = ListScopeVariables(scopeAddress, pattern);
  // Statics are listed for a non-empty pattern with the scope at the PC; a bare listing or another
  // scope address leaves them out.
  if (result != kLineEndListing && pattern[0] && scopeAddress == TargetAccess.ProgramCounter())
    result = ListStaticVariables(scopeAddress, pattern);
  if (result != kLineEndListing) ListGlobalVariables(pattern);
  return VariableListing.Printed;
}

// In "f(a,b),main" the first comma is at depth 1 and is passed over; the second cuts the text to
// "f(a,b)" and "main" is parsed as the address.
bool ParseScopeArgument(char* text, uint32_t& scope) {
  scope = TargetAccess.ProgramCounter();
  int depth = 0;
  char quote = 0;
  for (char* p = text; *p; ++p) {
    const char c = *p;
    if (quote) {
      // An escaped quote does not end the string. The test of p[1] keeps the step from passing the
      // terminating NUL.
      if (c == '\\' && p[1]) ++p;
      else if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      *p = 0;
      engine::CommandLine scopeText(p + 1);
      // Cleared first so that the flag tested below can come from this parse alone.
      engine::Eng.ErrorFlag = 0;
      const intptr_t address = engine::ParseAddress(scopeText);
      const bool bad = engine::Eng.ErrorFlag != 0;
      if (bad) {
        engine::Eng.ErrorFlag = 0;
        engine::ReportError(host::kMsgBadAddress);
        return false;
      }
      scope = static_cast<uint32_t>(address);
      return true;
    }
  }
  return true;
}

}  // namespace program

namespace engine {

void CmdPrintValue(CommandLine& line) {
  using namespace program;
  EngineFlags.ListMode = 0;
  FileCommandHook(0);
  // Clearing bit 0x20 folds the letter to upper case, so 'v' and 'V' both select the assigning
  // form.
  const bool assign = (line.text[0] & ~0x20) == 'V';
  SkipBlanks(line);
  char text[kLineSize];
  // A copy is needed because the scope split and the trimming write into the text. strncpy adds no
  // NUL when the source fills the buffer, hence the next line.
  std::strncpy(text, line.pos, sizeof text - 1);
  text[sizeof text - 1] = 0;
  uint32_t scope = 0;
  if (!ParseScopeArgument(text, scope)) return;
  // The expression without trailing blanks.
  for (size_t n = std::strlen(text); n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'); --n) text[n - 1] = 0;
  StartListing();
  if (text[0]) {
    EvalValue v;
    const int16_t error = EvalExpression(v, scope, text, assign ? 1 : 0);
    Eng.ErrorFlag = 0;
    if (error == kEvalOk) {
      PutChar('\n');
      PrintTypePrefix(v.type == kPlainNumber ? TypeNumber{kTypeInt} : v.type);
      PutChar(' ');
      FormatValue(v, kFormFull);
      program::ViewCalls.RequestViewRefresh();
      return;
    }
    // This error and the side effect error end the command. After any other one the text is tried
    // as a name pattern.
    if (error == kEvalStoreFull) {
      return line.Fail(host::kMsgDebugAreaFull);
    }
    if (error == kEvalSideEffect) {
      return line.Fail(host::kMsgSideEffect);
    }
  }
  // A listing the user stopped before its first line is not reported as finding nothing.
  if (ListVariables(text, scope) == 0 && !ListingPaging.Stopped) line.Fail(host::kMsgNoVariable);
}

}  // namespace engine
