// The source cursor's moves inside a line: by a character, by a word, to the line's start
// and end. Moving past either end of a line goes on in the line above or below.
#include <algorithm>
#include <cctype>

#include "commands/code_view.h"
#include "engine/key_files.h"

namespace engine {

namespace {

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const char* CursorLine(uint32_t* length) { return SourceLineText(CodeView.RowTable[CodeView.CursorRow] & 0xFFFF, length); }

// The cursor's character position in its line (the remembered column, cut to the line).
int CursorPosition(uint32_t length) {
  return std::min<int>(static_cast<int>(length), CodeView.SourceColumn - kLinePrefixColumns);
}

void SetPosition(int position) { CodeView.SourceColumn = static_cast<uint16_t>(position + kLinePrefixColumns); }

bool MoveRow(bool down) {
  const uint32_t before = CodeView.RowTable[CodeView.CursorRow];
  const uint16_t row = CodeView.CursorRow;
  if (down) CodeViewLineDown();
  else CodeViewLineUp();
  return CodeView.CursorRow != row || CodeView.RowTable[CodeView.CursorRow] != before;
}

}  // namespace

void SourceCharLeft() {
  uint32_t length = 0;
  CursorLine(&length);
  const int position = CursorPosition(length);
  if (position > 0) {
    SetPosition(position - 1);
  } else if (MoveRow(false)) {
    CursorLine(&length);
    SetPosition(static_cast<int>(length));
  }
  KeepSourceColumnVisible();
}

void SourceCharRight() {
  uint32_t length = 0;
  CursorLine(&length);
  const int position = CursorPosition(length);
  if (position < static_cast<int>(length)) {
    SetPosition(position + 1);
  } else if (MoveRow(true)) {
    SetPosition(0);
  }
  KeepSourceColumnVisible();
}

void SourceWordMove(int direction) {
  uint32_t length = 0;
  const char* text = CursorLine(&length);
  if (!text) return;
  const int n = static_cast<int>(length);
  int i = CursorPosition(length);
  const bool stopAtBracket = !PlaybackActive();
  auto bracket = [&](int at) { return stopAtBracket && at < n && (text[at] == '(' || text[at] == '['); };
  if (direction > 0) {
    while (i < n && IsIdentifierChar(text[i])) ++i;
    while (i < n && !IsIdentifierChar(text[i]) && !bracket(i)) ++i;
  } else {
    while (i > 0 && !IsIdentifierChar(text[i - 1]) && !bracket(i - 1)) --i;
    while (i > 0 && IsIdentifierChar(text[i - 1])) --i;
  }
  SetPosition(i);
  KeepSourceColumnVisible();
}

void SourceLineHome() {
  uint32_t length = 0;
  CursorLine(&length);
  if (CursorPosition(length) == 0) {
    SourceCharLeft();
    return;
  }
  SetPosition(0);
  KeepSourceColumnVisible();
}

void SourceLineEnd() {
  uint32_t length = 0;
  CursorLine(&length);
  if (CursorPosition(length) >= static_cast<int>(length)) {
    SourceCharRight();
    return;
  }
  SetPosition(static_cast<int>(length));
  KeepSourceColumnVisible();
}

}  // namespace engine
