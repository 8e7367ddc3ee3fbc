// Paged listing lines and wildcard name patterns.
#include "program/listing.h"

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/text_screen.h"
#include "program/symbol_queries.h"

namespace program {

ListingWords ListingPaging;

void StartListing() {
  ListingPaging.LineCount = 0;
  ListingPaging.Stopped = 0;
}

int NextListingLine() {
  if (ListingPaging.Stopped) return 1;
  // The count is read before it is raised, so the first call of a listing sees 0 and cannot
  // prompt.
  uint32_t count = ListingPaging.LineCount++;
  if (engine::Out.OutputFile) {
    if (engine::CheckBreakKey()) {
      ListingPaging.Stopped = 1;
      return 1;
    }
    engine::PutChar('\n');
    return 0;
  }
  int rows = engine::Scr.BottomRow - engine::Scr.TopRow;
  int page = rows - 1;
  // With TopRow 0 and BottomRow 24 the page is 23, so the key prompt comes at counts 23, 46 and so
  // on; a window too small for a page is not paged.
  if (page > 0 && count != 0 && count % static_cast<uint32_t>(page) == 0) {
    if (engine::WaitAnyKey()) {
      ListingPaging.Stopped = 1;
      return 1;
    }
    return 0;
  }
  engine::PutChar('\n');
  return 0;
}

int EndListingLine() {
  if (engine::EngineFlags.ListMode == 2) return 0;
  if (ListingPaging.WindowMode) {
    engine::PutChar('\n');
    return 0;
  }
  return NextListingLine();
}

namespace {

bool SameChar(char a, char b) { return SameSymbolChar(a, b); }

}  // namespace

int MatchWildcard(const char* pattern, const char* name) {
  int result = 1;
  for (;;) {
    char p = *pattern;
    if (p == '*') {
      while (*pattern == '*' || *pattern == '?') ++pattern;
      if (*pattern == 0) return 2;
      // The pattern now starts with a plain character, so only places holding it are tried. For
      // "*ab" and "xaab" the first 'a' fails on the character after it and the second succeeds;
      // the answer is 2 even where the rest alone gives 1.
      for (const char* n = name; *n; ++n)
        if (SameChar(*n, *pattern) && MatchWildcard(pattern, n)) return 2;
      return 0;
    }
    if (p == 0) return *name == 0 ? result : 0;
    if (*name == 0) return 0;
    if (p == '?') {
      result = 2;
    } else if (!SameChar(p, *name)) {
      return 0;
    }
    ++pattern;
    ++name;
  }
}

}  // namespace program
