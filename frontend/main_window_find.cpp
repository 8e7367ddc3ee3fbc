// The engine's find (request 4): the console scroll-back or the code view searched line by line
// through the engine's line reader, with the find dialog unless the engine asks to search again.
#include <algorithm>
#include <cstdio>

#include "commands/code_view_ops.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/main_window.h"

namespace frontend {

namespace {

constexpr intptr_t kNoDialog = 1, kBackwards = 2, kDownwardOnly = 0x8000;
constexpr intptr_t kDomainNoDialog = 0x1000;
constexpr intptr_t kAnswerBackwards = 2;
constexpr int kNoLimit = 0x7FFFFFFF;

}  // namespace

void TMainWindow::FindRequest() {
  auto* b = reinterpret_cast<engine::FindRequestBlock*>(engine::Hs.EngineRequest.Param[0]);
  if (!b) return;
  const intptr_t flags = b->Options;
  const bool noDialog = (flags & kNoDialog) || (b->Domain & kDomainNoDialog);
  const bool source = (b->Domain & ~kDomainNoDialog) == engine::kFindSource;
  const uint16_t direction = static_cast<uint16_t>((flags & kBackwards ? 0 : 1) | (flags & kDownwardOnly));
  // The console and the disassembly pass the column after the last match, the source view the
  // cursor's column: the search in that line goes on from the one, one character after the other.
  SetSearchStart(direction, static_cast<int>(b->ContinueLine), static_cast<int>(b->StartColumn), !source);
  const int found = SearchText(noDialog, static_cast<int>(b->StartLine), kNoLimit);
  b->Found = found;
  b->Options = SearchDirection() == 0 ? kAnswerBackwards : 0;
  if (!found) return;
  const intptr_t line = FoundLine() - 1;
  b->FoundLine = line;
  b->MatchColumn = FoundColumn();
  b->EndColumn = FoundColumn() + FoundLength();
  std::snprintf(engine::Interp.CommandText, sizeof engine::Interp.CommandText, "%s", FoundText().c_str());
  if ((b->Domain & ~kDomainNoDialog) == engine::kFindDisassembly) {
    // The reader walks the row table on from the cursor row and, past the bottom row, moves the
    // table down under its last entry: the found row is the line's row or the one above the last.
    b->FoundRow = std::min<intptr_t>(line + 1, b->BottomRow - 1);
  }
}

}  // namespace frontend
