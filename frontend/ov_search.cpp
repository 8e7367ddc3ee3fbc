// TOVWindow: text search over the window's lines.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/host_services.h"
#include "frontend/debug_dialogs.h"
#include "frontend/front_state.h"
#include "frontend/ov_window.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "ui/ui.h"

using enum host::StatusLineId;

namespace frontend {

using namespace ui;

namespace {

// The byte position of the text in the line at or after `from`, stepping over whole characters;
// -1 when it does not occur.
int FindInLine(const char* line, const std::string& text, int from) {
  int length = static_cast<int>(std::strlen(line));
  int size = static_cast<int>(text.size());
  // The walk starts at 0 even when `from` is larger, because only a walk from the line's start
  // knows which bytes begin a character. A `from` inside a two-byte character therefore matches at
  // the next character at the earliest. Text longer than the line fails the first bound check and
  // gives -1.
  for (int i = 0; i + size <= length;) {
    if (i >= from && std::memcmp(line + i, text.data(), static_cast<size_t>(size)) == 0) return i;
    i += host::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < length ? 2 : 1;
  }
  return -1;
}

}  // namespace

int TOVWindow::SearchText(bool noDialog, int startLine, int limit) {
  // The resume flag serves one search only; it is taken before the dialog, so a cancelled search
  // uses it up too.
  const bool resume = resumeAtColumn_;
  resumeAtColumn_ = false;
  if (!noDialog) {
    std::string asked;
    if (FindDialog(this, asked).Execute() != IDOK) {
      if (number_ < kCommandWindowNumber) lastFoundLine_ = 0;
      return 0;
    }
  }
  const std::string text = CurrentFindText();
  if (text.empty()) return 0;
  bool forward = searchDirection_ & 1;
  int line = startLine;
  const int firstLine = FirstSearchLine();
  if (line == 0) line = firstLine;
  uint32_t started = GetTickCount();
  std::unique_ptr<TWaitCursor> wait;
  char buffer[1024 + 8];
  int result = 0;
  for (int count = 0;; ++count) {
    if (count > 0 && count % 16 == 0) {
      if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
        result = 0x8000;
        break;
      }
      if (!wait && GetTickCount() - started > 10 * 55) wait = std::make_unique<TWaitCursor>();
    }
    // Clearing keeps `buffer[last]` below readable as 0 when the remembered column lies past this
    // line's end.
    std::memset(buffer, 0, sizeof buffer);
    if (GetLine(line, buffer) == -1) break;
    int from = 0;
    // lastFoundLine_ counts from 1, `line` from 0. After a match at column 4 the search goes on at
    // 5, or at 6 behind a two-byte character; a resumed search starts at 4 itself.
    if (line + 1 == lastFoundLine_) {
      int last = std::clamp(foundColumn_, 0, 1023);
      from = resume ? last : last + (host::IsLeadByte(static_cast<unsigned char>(buffer[last])) ? 2 : 1);
    }
    int at = FindInLine(buffer, text, from);
    if (at >= 0) {
      foundLine_ = line + 1;
      lastFoundLine_ = foundLine_;
      foundColumn_ = at;
      foundLength_ = static_cast<int>(text.size());
      foundText_.assign(buffer);
      return 1;
    }
    if (forward) {
      ++line;
    } else {
      if (line <= firstLine) break;
      --line;
    }
    // With startLine 100 and limit 50, lines up to 150 are read going forward.
    if (number_ != kHistoryWindow && std::abs(line - startLine) > limit) break;
  }
  if (result == 0x8000) return 0;
  engine::SetStatusCode(kStatusSearchNotFound, 1);
  return 0;
}

}  // namespace frontend
