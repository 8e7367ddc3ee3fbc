/*
 * Keeps one command line in LineEdit, draws it from a fixed starting cell and copies it to the
 * caller once it is accepted. EditLine loops: it redraws if asked, places the caret, waits for a
 * key and changes buffer, cursor and end. Key handlers reach the editor through Esc: the key comes
 * back as 27 with a letter in EditCode, and EditCodeKey acts on the letter. Changes inside the
 * line set Redraw for the next turn, while text appended at the end is echoed at once. Recall and
 * the history list share the position in History.Recall, which is set to History.Head to begin a
 * fresh walk.
 */
#include "engine/line_editor.h"

#include <algorithm>
#include <cstring>

#include "engine/command_calls.h"
#include "engine/command_history.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/messages.h"

using enum host::StatusLineId;

namespace engine {

LineEditWords LineEdit;

namespace {

LineEditWords& E = LineEdit;

int CharWidthAt(int position) {
  if (position >= E.End) return 0;
  bool pair = host::IsLeadByte(static_cast<uint8_t>(E.Buffer[position])) && position + 1 < E.End;
  return pair ? 2 : 1;
}

void SaveScrollback() {
  E.SavedRingEnd = Ring.End;
  E.SavedRingStart = Ring.Start;
}

// The editor's own echo leaves nothing in the scroll-back: the accepted line is printed again.
void RestoreScrollback() {
  if (Ring.Start == E.SavedRingStart) Ring.End = E.SavedRingEnd;
}

void Redraw() {
  MoveCursor(E.StartColumn, E.Row);
  E.HeldLead = 0;
  // Drawn in two parts to learn the caret's column, which need not be StartColumn + Cursor: with
  // StartColumn 2 and one tab before the cursor, the tab fills up to column 8, not 3.
  for (int i = 0; i < E.Cursor; ++i) EchoEditChar(static_cast<uint8_t>(E.Buffer[i]));
  uint16_t column = Scr.CursorColumn;
  for (int i = E.Cursor; i < E.End; ++i) EchoEditChar(static_cast<uint8_t>(E.Buffer[i]));
  ClearToEndOfRow(Scr.CursorColumn, E.Row);
  MoveCursor(column, E.Row);
}

void SetLine(const char* text) {
  size_t n = strnlen(text, E.Limit);
  std::memcpy(E.Buffer, text, n);
  E.End = E.Cursor = static_cast<uint16_t>(n);
  E.Buffer[E.End] = 0;
  E.Redraw = 1;
}

void DeleteAt(int position, int width) {
  // The bytes behind the gap move: for "abcd", position 1 and width 1, that is 2 bytes, and End
  // becomes 3. position + width must not exceed End, or the size wraps to a huge value.
  std::memmove(E.Buffer + position, E.Buffer + position + width, static_cast<size_t>(E.End - position - width));
  E.End = static_cast<uint16_t>(E.End - width);
  E.Buffer[E.End] = 0;
}

void InsertAt(int position, char ch) {
  std::memmove(E.Buffer + position + 1, E.Buffer + position, static_cast<size_t>(E.End - position));
  E.Buffer[position] = ch;
  ++E.End;
  E.Buffer[E.End] = 0;
}

// Appends at the end of the line with its echo.
void Append(char ch) {
  E.Buffer[E.End++] = ch;
  E.Buffer[E.End] = 0;
  E.Cursor = E.End;
  if (Out.ConsoleOutputOn) EchoEditChar(static_cast<uint8_t>(ch));
}

void CopyFromPreviousLine(bool rest) {
  if (E.Cursor != E.End) return;
  char previous[kEditBufferSize];
  if (!HistoryNewest(previous, sizeof previous)) return;
  int length = static_cast<int>(std::strlen(previous));
  int at = E.End;
  if (length <= at) return;
  // Copies by position without comparing the text: with "dump 100" before and "xy" typed, one
  // character gives "xym" and the rest gives "xymp 100". A lead byte takes its trail byte along.
  int stop = rest ? length : at + ((host::IsLeadByte(static_cast<uint8_t>(previous[at])) && at + 1 < length) ? 2 : 1);
  for (int i = at; i < stop && E.End < E.Limit; ++i) Append(previous[i]);
}

void Recall(RecallDirection direction) {
  // The typed text is kept as the prefix on the first recall; later ones match against it and not
  // against the line recalled meanwhile. Typing or deleting clears Browsing, so the next recall
  // takes a new prefix.
  if (!E.Browsing) {
    std::memcpy(E.Prefix, E.Buffer, E.End);
    E.Prefix[E.End] = 0;
    E.Browsing = 1;
    History.Recall = History.Head;
  }
  char found[kEditBufferSize];
  if (!HistoryRecall(E.Prefix, found, sizeof found, direction)) {
    // When nothing further matches, the walk starts once more from Head, so recall goes round; a
    // second miss leaves the line alone.
    History.Recall = History.Head;
    if (!HistoryRecall(E.Prefix, found, sizeof found, direction)) return;
  }
  SetLine(found);
}

bool IsWordChar(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '?' || c == '*';
}

// The history list (symbols false) or the symbol list of the front end's dialog.
void ShowList(bool symbols, char* callerBuffer, int callerSize) {
  if (!Out.ConsoleOutputOn) return;
  char prefix[kEditBufferSize + 2];
  if (symbols) {
    int start = E.Cursor;
    while (start > 0 && IsWordChar(static_cast<uint8_t>(E.Buffer[start - 1]))) --start;
    if (start == E.Cursor) {
      SetStatusCode(kStatusSearchNotFound, 1);
      return;
    }
    int n = E.Cursor - start;
    std::memcpy(prefix, E.Buffer + start, static_cast<size_t>(n));
    prefix[n++] = '*';
    prefix[n] = 0;
    // The line gets the '*' too.
    const uint16_t limit = E.Limit && E.Limit < kEditBufferSize ? E.Limit : kEditBufferSize - 1;
    if (E.End < limit) {
      E.Buffer[E.End++] = '*';
      E.Buffer[E.End] = 0;
      E.Redraw = 1;
    }
  } else {
    std::memcpy(prefix, E.Buffer, E.End);
    prefix[E.End] = 0;
  }
  size_t n = 0;
  if (prefix[0] == ':' && prefix[1] == ':' && callerSize > 1) callerBuffer[n++] = '*';
  for (const char* p = prefix; *p && n + 1 < static_cast<size_t>(callerSize); ++p) callerBuffer[n++] = *p;
  callerBuffer[n] = 0;

  char saved[kEditBufferSize];
  // E.Buffer now serves to pass entries to the front end, so the line is put aside. A '*' added
  // above is already in this copy.
  std::memcpy(saved, E.Buffer, sizeof saved);
  uint16_t savedEnd = E.End;
  char entry[kEditBufferSize];
  auto restart = [&] {
    if (symbols) RestartSymbolWalk();
    else History.Recall = History.Head;
  };
  auto next = [&](char* out) {
    return symbols ? SymbolComplete(callerBuffer, out, kEditBufferSize, RecallDirection::Newer)
                   : HistoryRecall(callerBuffer, out, kEditBufferSize, RecallDirection::Older);
  };
  restart();
  // The history is counted until the recall reaches the oldest line (a further recall would
  // start again from the newest).
  int count = 0;
  while (count < kHistoryBytes && next(entry)) {
    ++count;
    if (!symbols && History.Recall == History.Tail) break;
  }
  if (count == 0) {
    SetStatusCode(kStatusSearchNotFound, 1);
    return;
  }
  PlaceCaret();
  PostRequest(kReqHistoryList, symbols ? 0 : 1, count, reinterpret_cast<intptr_t>(E.Buffer));
  // The first walk gave the count for the request; this second one hands over the entries, one for
  // each yield. A miss sends an empty entry, so the number handed over still equals count.
  restart();
  for (int i = 0; i < count; ++i) {
    if (!next(entry)) entry[0] = 0;
    std::memcpy(E.Buffer, entry, sizeof E.Buffer);
    YieldToGui();
  }
  E.Buffer[kEditBufferSize - 1] = 0;
  // Zero puts the old line back. Otherwise E.Buffer holds the chosen entry, which goes through a
  // copy because SetLine writes to that same buffer and memcpy allows no overlap.
  if (Hs.EngineRequest.Param[2] == 0) {
    std::memcpy(E.Buffer, saved, sizeof saved);
    E.End = savedEnd;
    E.Cursor = std::min(E.Cursor, E.End);
  } else {
    char chosen[kEditBufferSize];
    std::memcpy(chosen, E.Buffer, sizeof chosen);
    SetLine(chosen);
    E.Browsing = 1;
  }
  E.Redraw = 1;
}

// Acts on Esc and the code letter a key handler left. Returns 0 to go on editing, 1 to cancel.
int EditCodeKey(uint8_t code, int flags, char* callerBuffer, int callerSize) {
  switch (code) {
    case 0:
      if (flags & kEditIgnoreEsc) return 0;
      MoveCursor(E.StartColumn, E.Row);
      ClearToEndOfRow(E.StartColumn, E.Row);
      return 1;
    case 'l':
      if (E.Cursor > 0) E.Cursor = static_cast<uint16_t>(E.Cursor - CharWidthBefore(E.Buffer, E.Cursor));
      E.Redraw = 1;
      break;
    case 'r':
      // At the end of the line, moving right takes one character from the previous line instead,
      // as 'f' there takes the rest.
      if (E.Cursor == E.End) return EditCodeKey('1', flags, callerBuffer, callerSize);
      E.Cursor = static_cast<uint16_t>(E.Cursor + CharWidthAt(E.Cursor));
      E.Redraw = 1;
      break;
    case 'a':
      E.Cursor = 0;
      E.Redraw = 1;
      break;
    case 'f':
      if (E.Cursor == E.End) return EditCodeKey('c', flags, callerBuffer, callerSize);
      E.Cursor = E.End;
      E.Redraw = 1;
      break;
    case 'i': E.Insert = static_cast<uint16_t>(!E.Insert); break;
    case 'd':
      if (E.Cursor < E.End) DeleteAt(E.Cursor, CharWidthAt(E.Cursor));
      E.Browsing = 0;
      E.Redraw = 1;
      break;
    case 'u': Recall(RecallDirection::Older); break;
    case 'n': Recall(RecallDirection::Newer); break;
    case '1': CopyFromPreviousLine(false); break;
    case 'c': CopyFromPreviousLine(true); break;
    case 'C':
      SetLine("");
      E.Browsing = 0;
      break;
    case 'A':
      HistoryClear();
      SetLine("");
      E.Browsing = 0;
      break;
    case 'h': ShowList(false, callerBuffer, callerSize); break;
    case 'H': ShowList(true, callerBuffer, callerSize); break;
    default: break;
  }
  return 0;
}

// A line starting with '!' and a character above blank is replaced from the history.
bool ExpandHistory() {
  if (E.Buffer[0] != '!' || static_cast<uint8_t>(E.Buffer[1]) <= ' ') return false;
  char found[kEditBufferSize];
  bool got;
  if (E.Buffer[1] == '!') {
    got = HistoryNewest(found, sizeof found);
  } else {
    History.Recall = History.Head;
    got = HistoryRecall(E.Buffer + 1, found, sizeof found, RecallDirection::Older);
  }
  if (got) SetLine(found);
  E.Cursor = E.End;
  E.Redraw = 1;
  // True even when nothing was found: the line is shown for editing, and Enter must be pressed
  // again to accept it.
  return true;
}

int Accept(char* buffer, bool remember) {
  E.Buffer[E.End] = 0;
  std::memcpy(buffer, E.Buffer, static_cast<size_t>(E.End) + 1);
  if (remember) HistoryAdd(E.Buffer);
  MoveCursor(E.StartColumn, E.Row);
  RestoreScrollback();
  return 1;
}

}  // namespace

// Walks from the start because a trail byte can have the value of a lead byte, so the byte before
// position does not tell by itself. For lead, trail, 'a', position 2 gives 2 and position 3 gives
// 1. Position 0 gives 1, so callers test for the start first.
int CharWidthBefore(const char* start, int position) {
  int i = 0, width = 1;
  while (i < position) {
    width = (host::IsLeadByte(static_cast<uint8_t>(start[i])) && i + 1 < position) ? 2 : 1;
    i += width;
  }
  return width;
}

void EchoEditChar(int ch) {
  if (E.HeldLead) {
    ConsoleCharOut(E.HeldLead);
    ConsoleCharOut(static_cast<uint8_t>(ch));
    E.HeldLead = 0;
    return;
  }
  // A tab prints at least one blank: from column 8 it runs to 16, or stops at ColumnLimit.
  if (ch == '\t') {
    do ConsoleCharOut(' ');
    while (Scr.CursorColumn % 8 != 0 && Scr.CursorColumn < Scr.ColumnLimit);
    return;
  }
  if (host::IsLeadByte(static_cast<uint8_t>(ch))) {
    E.HeldLead = static_cast<uint8_t>(ch);
    return;
  }
  ConsoleCharOut(static_cast<uint8_t>(ch));
}

void PlaceCaret() {
  if (CommandCalls.CodeViewHasFocus()) return;  // the code view's cursor has the caret
  uint16_t column = Scr.CursorColumn, row = Scr.CursorRow;
  if ((Hs.KeyModifiers & kModShift) || !E.AtEnd) {
    HideCaretPos();
    InvertCell(column, row);
  } else {
    RestoreInvertedCell();
    SetCaretPos(column, row);
  }
}

int EditLine(char* buffer, int limit, int flags) {
  E.Limit = static_cast<uint16_t>(std::clamp(limit, 1, kEditBufferSize - 1));
  E.StartColumn = Scr.CursorColumn;
  E.Row = Scr.CursorRow;
  SaveScrollback();
  Scr.Attribute = 7;
  E.Cursor = E.End = 0;
  E.Buffer[0] = 0;
  E.Insert = 1;
  E.Browsing = 0;
  E.Redraw = 0;
  E.HeldLead = 0;
  for (;;) {
    if (E.Redraw && Out.ConsoleOutputOn) Redraw();
    E.Redraw = 0;
    E.AtEnd = E.Cursor == E.End;
    PlaceCaret();
    int ch = WaitKeyPress();
    if (ch == 8) {
      if (E.Cursor > 0) {
        int width = CharWidthBefore(E.Buffer, E.Cursor);
        E.Cursor = static_cast<uint16_t>(E.Cursor - width);
        DeleteAt(E.Cursor, width);
        E.Redraw = 1;
      }
      E.Browsing = 0;
    } else if (ch == 0xFF) {
      // 0xFF asks for a redraw and is caught before the text range below, which includes it.
      E.Redraw = 1;
      Scr.Attribute = 7;
    } else if (ch == 13) {
      E.Buffer[E.End] = 0;
      if (ExpandHistory()) continue;
      return Accept(buffer, true);
    } else if (ch == 27) {
      // Cleared before acting, so that a later bare Esc is not taken for this letter.
      uint8_t code = E.EditCode;
      E.EditCode = 0;
      if (EditCodeKey(code, flags, buffer, limit + 1)) {
        RestoreScrollback();
        return 0;
      }
    } else if ((ch >= 0x20 && ch <= 0xFF) || ch == '\t') {
      E.Browsing = 0;
      char c = static_cast<char>(ch);
      if (E.Cursor == E.End) {
        Append(c);
      } else {
        if (!E.Insert) DeleteAt(E.Cursor, CharWidthAt(E.Cursor));
        InsertAt(E.Cursor, c);
        ++E.Cursor;
        E.Redraw = 1;
      }
      // A full line is accepted without Enter and stays out of the history; with limit 1 a single
      // character is enough. The redraw is done here because the top of the loop is not reached
      // again.
      if (E.End >= E.Limit) {
        if (E.Redraw && Out.ConsoleOutputOn) Redraw();
        return Accept(buffer, false);
      }
    }
    E.End = std::min(E.End, E.Limit);
    E.Cursor = std::min(E.Cursor, E.End);
  }
}

void ResumeLineAfterOutput() {
  if (Out.LastPrintedChar != '\n') PutChar('\n');
  PutChar(EngineFlags.PromptChar);
  // The line now starts behind the new prompt, so the start cell and the scroll-back mark are
  // taken again; the old mark would remove the command's output from the scroll-back on
  // acceptance.
  E.StartColumn = Scr.CursorColumn;
  E.Row = Scr.CursorRow;
  SaveScrollback();
  Redraw();
  PlaceCaret();
}

void ReadEditedLine(char* buffer, int size) {
  KeyInput.KeyMode = 1;
  // One byte is kept for the NUL. EditLine cuts the limit further, to 255.
  int limit = std::min(size - 1, 1023);
  while (!EditLine(buffer, limit, kEditIgnoreEsc)) {
  }
  PutString(buffer);
  KeyInput.KeyMode = 0;
  RestoreInvertedCell();
}

}  // namespace engine
