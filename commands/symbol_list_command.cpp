// The console command X: the symbols in address order (optionally by name pattern), and the
// scope list, type slots and line tables for inspection.
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/listing.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"

using enum host::MessageId;

namespace program {

namespace {

using engine::ConsolePrintf;

// Prints the debug tables held in the symbol store, the scope list and the module list as console
// listings. CmdSymbols picks the table: a %%...%% keyword selects one of the inspection listings,
// and other text is a name pattern for the symbols. The listing functions share one protocol:
// StartListing once, then NextListingLine before a line is printed, and a true result from it ends
// the listing.
void PrintText(TextHandle handle) {
  char name[kFileNameSize];
  FetchText(handle, name, sizeof name);
  engine::PutString(name);
}

// The keyword at text, followed by the end of the argument.
bool IsKeyword(const char* keyword, const char* text) {
  const char* end = engine::MatchPrefix(keyword, text);
  // A longer word such as "%%LINE%%X" is not the keyword; CmdSymbols then uses it as a name
  // pattern.
  return end && (*end == 0 || *end == ' ');
}

void ListSymbols(const char* pattern, bool global) {
  StartListing();
  for (uint32_t p = 0; p < Store.SymbolCount; ++p) {
    SymbolEntry* e = SortedSymbolRecord(p);
    uint32_t length = 0;
    const uint8_t* bytes = e ? StoredTextBytes(e->name, length) : nullptr;
    // The bytes are used as a C string below, so an entry without a closing zero is skipped.
    // Length is tested first, or length - 1 would wrap around.
    if (!bytes || length == 0 || bytes[0] == 0 || bytes[length - 1] != 0) continue;
    const char* name = reinterpret_cast<const char*>(bytes);
    // Filtered before NextListingLine, so symbols that do not match take up no line.
    if (pattern && !MatchWildcard(pattern, name)) continue;
    if (NextListingLine()) return;
    ConsolePrintf("%08x ", e->value);
    engine::PutString(name);
    if (global) ConsolePrintf(" CHAIN=%d(%08x)", static_cast<int32_t>(e->chain), e->chain);
  }
}

void ListScopes() {
  StartListing();
  for (uint32_t i = 0; i < Scopes.Count; ++i) {
    // A copy, because the end marker case below overwrites the entry and must not change the
    // stored record.
    ScopeEntry e = *ScopeRecord(i);
    if (NextListingLine()) return;
    ConsolePrintf("%4u ", i);
    char name[256] = {};
    switch (e.kind) {
      case kScopeUnit:
        engine::PutString("t:1        ");
        break;
      case kScopeBlock:
        engine::PutString("   t:2     ");
        break;
      case kScopeEnd:
        engine::PutString("   t:ff    ");
        // An end marker prints zeros in its columns and no name, whatever its record holds.
        e = ScopeEntry{kScopeEnd, 0, 0, 0, 0, 0, 0};
        break;
      default:
        ConsolePrintf("       t:%d ", e.kind);
        break;
    }
    if (e.kind != kScopeEnd) ScopeEntryName(e, name, sizeof name);
    // Units and blocks show 0 in the type column instead of their stored field.
    uint32_t type = e.kind == kScopeUnit || e.kind == kScopeBlock ? 0 : e.type;
    ConsolePrintf("c:%-8x s:%-4x n:%-5u ", type, e.length, e.link);
    ConsolePrintf("%08x ", static_cast<uint32_t>(e.value));
    engine::PutString(name);
  }
}

void ListTypeSlots() {
  StartListing();
  for (uint32_t t = kFirstTypeRecord; t < kFirstTypeRecord + Store.TypeCount; ++t) {
    if (NextListingLine()) return;
    uint32_t length = 0;
    const uint8_t* bytes = StoredTextBytes(TypeRecordHandle(t), length);
    if (!bytes) {
      // An empty slot still gets a line, so the type numbers run on without gaps.
      ConsolePrintf("%08x NULL", t);
      continue;
    }
    ConsolePrintf("%08x %5d", t, static_cast<int>(length));
    // A record of 40 bytes shows its length 40, the first 32 bytes and then "..".
    for (uint32_t i = 0; i < length && i < 32; ++i) ConsolePrintf(" %02x", bytes[i]);
    if (length > 32) engine::PutString(" ..");
  }
}

void ListModuleLines() {
  StartListing();
  for (uint32_t number = 0; number < Modules.Count; ++number) {
    ModuleEntry* m = ModuleRecord(number);
    if (NextListingLine()) return;
    engine::PutChar(' ');
    PrintText(m->name);
    for (uint32_t i = 0; i < m->lineCount; ++i) {
      const LineEntry& e = m->linePages[i / kLinesPerPage][i % kLinesPerPage];
      if (NextListingLine()) return;
      ConsolePrintf("\t%08x %u", e.address, e.line);
    }
  }
}

}  // namespace

}  // namespace program

namespace engine {

void CmdSymbols(CommandLine& line) {
  using namespace program;
  SkipBlanks(line);
  char* text = line.pos;
  // The command goes on after this message, since the scope, type and line listings have counts of
  // their own; the symbol loop then runs zero times.
  if (Store.SymbolCount == 0) PrintMessageId(kMsgNoDebugInfo);
  if (IsKeyword("%%LOCAL%%", text)) {
    ListScopes();
  } else if (IsKeyword("%%CHAIN%%", text)) {
    ListTypeSlots();
  } else if (IsKeyword("%%LINE%%", text)) {
    ListModuleLines();
  } else if (IsKeyword("%%GLOBAL%%", text)) {
    ListSymbols(nullptr, true);
  } else {
    char pattern[kLineSize];
    size_t n = 0;
    // The pattern ends at the first blank, and n + 1 keeps room for the closing zero.
    while (text[n] && text[n] != ' ' && n + 1 < sizeof pattern) {
      pattern[n] = text[n];
      ++n;
    }
    pattern[n] = 0;
    ListSymbols(n ? pattern : nullptr, false);
  }
}

}  // namespace engine
