// Words at the code cursor: the expression under the source cursor (an identifier with its
// member steps and constant indexes), the interactive selection that works on it with keys,
// and the operand of the disassembly row at the cursor.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/state_file.h"
#include "program/watch_list.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"

using namespace target;

namespace engine {

namespace {

// WordPartKind results: the low byte is the part's length.
enum : int { kPartDot = 1, kPartArrow = 2, kPartAnyBracket = 0x2001, kPartIndex = 0x8001, kPartClose = 0x4001 };
constexpr uint8_t kAttrSelectedWord = 0x70;
// Key indexes of ReadNavigationKey.
constexpr int kIndexLeft = 6, kIndexRight = 7, kIndexF1 = 11, kIndexF10 = 20;

struct Span {
  size_t start = 0, end = 0;  // [start, end) in the line
};

// Returns i unchanged when no identifier character stands there, so an empty run shows as end ==
// start. Digits count as identifier characters here; WordSpanAt sorts out words that begin with
// one.
size_t IdentifierEnd(const char* text, size_t n, size_t i) {
  while (i < n && IsIdentifierChar(static_cast<uint8_t>(text[i]))) ++i;
  return i;
}

// The end of a constant index "[digits]" or "[0xhex]" that starts at i, or 0 when none does.
size_t IndexEnd(const char* text, size_t n, size_t i) {
  // 0 can mean "none" because a match ends at i + 3 or later: "[7]" at 0 gives 3. An empty "[]", a
  // bare "[0x]" and a variable index such as "[i]" all give 0.
  if (i >= n || text[i] != '[') return 0;
  size_t j = i + 1;
  // The prefix test needs both characters inside n. It decides which digit class the scan below
  // accepts, so "[1F]" fails while "[0x1F]" passes.
  bool hex = j + 1 < n && text[j] == '0' && (text[j + 1] == 'x' || text[j + 1] == 'X');
  if (hex) j += 2;
  const size_t digits = j;
  while (j < n && (hex ? std::isxdigit(static_cast<uint8_t>(text[j])) : std::isdigit(static_cast<uint8_t>(text[j])))) ++j;
  if (j == digits || j >= n || text[j] != ']') return 0;
  return j + 1;
}

// The expression around position p of a line of n bytes (which need not end in a NUL).
bool WordSpanAt(const char* text, size_t n, size_t p, Span& span) {
  // A cursor just behind a word still counts as on it, also at the line's end where p == n. A word
  // under the cursor is preferred to the one before it.
  if (p >= n || !IsIdentifierChar(static_cast<uint8_t>(text[p]))) {
    if (p == 0 || p > n || !IsIdentifierChar(static_cast<uint8_t>(text[p - 1]))) return false;
    --p;
  }
  size_t s = p;
  while (s > 0 && IsIdentifierChar(static_cast<uint8_t>(text[s - 1]))) --s;
  // The two loops below grow this identifier in both directions, so the cursor may stand on any
  // member. In "p->a[3].b" a cursor on p grows right to 4, 7 and 9, and one on b grows left from 8
  // to 3 and 0; both give [0, 9).
  size_t e = IdentifierEnd(text, n, p);
  // Member steps and constant indexes to the right.
  for (;;) {
    const size_t index = IndexEnd(text, n, e);
    if (index) {
      e = index;
      continue;
    }
    // The step counts only when a name that does not start with a digit follows it, so a trailing
    // "." or "->" stays outside the span.
    const size_t step = e < n && text[e] == '.' ? 1 : e + 1 < n && text[e] == '-' && text[e + 1] == '>' ? 2 : 0;
    if (step && e + step < n && IsIdentifierChar(static_cast<uint8_t>(text[e + step])) &&
        !std::isdigit(static_cast<uint8_t>(text[e + step]))) {
      e = IdentifierEnd(text, n, e + step);
      continue;
    }
    break;
  }
  // And to the left: a member step, constant indexes and the identifier they follow.
  for (;;) {
    size_t step = 0;
    if (s >= 1 && text[s - 1] == '.') step = 1;
    else if (s >= 2 && text[s - 2] == '-' && text[s - 1] == '>') step = 2;
    if (step == 0) break;
    size_t t = s - step;
    while (t > 0 && text[t - 1] == ']') {
      size_t open = t - 1;
      while (open > 0 && text[open] != '[') --open;
      // The bracket must be a constant index that ends exactly at t. In "a[i].b" it is not, so t
      // stays behind the "]", the identifier test below fails and the span is "b" alone.
      if (text[open] != '[' || IndexEnd(text, n, open) != t) break;
      t = open;
    }
    if (t == 0 || !IsIdentifierChar(static_cast<uint8_t>(text[t - 1]))) break;
    while (t > 0 && IsIdentifierChar(static_cast<uint8_t>(text[t - 1]))) --t;
    if (std::isdigit(static_cast<uint8_t>(text[t]))) break;
    s = t;
  }
  // A plain number is no expression. This also refuses a cursor inside an index, such as on the 3
  // of "a[3]", because neither loop crosses a bracket from within.
  if (std::isdigit(static_cast<uint8_t>(text[s]))) return false;
  span = {s, e};
  return true;
}

// The cursor's line and its position in it.
const char* CursorLine(uint32_t& length, size_t& position) {
  // Both outputs keep the caller's values when null is returned, so callers must test the pointer
  // before using them.
  if (CodeView.Mode != kViewModeSource) return nullptr;
  const char* text = SourceLineText(CodeView.RowTable[CodeView.CursorRow] & 0xFFFF, &length);
  const int column = CodeView.SourceColumn - kLinePrefixColumns;
  // A cursor in the line prefix counts as position 0, and one beyond the text as the position just
  // behind its last character, which WordSpanAt accepts.
  position = static_cast<size_t>(std::clamp<int>(column, 0, static_cast<int>(length)));
  return text;
}

void CopyWord(const char* text, const Span& span, char* out, size_t size) {
  if (size == 0) return;
  // A word longer than the buffer is cut to size - 1 bytes, leaving room for the NUL.
  const size_t n = std::min(span.end - span.start, size - 1);
  std::memcpy(out, text + span.start, n);
  out[n] = 0;
}

// A function key's text (0 = F1).
void StoreKeyText(int key, const char* text) { SetFunctionKeyText(key, text); }

// The word's cells inverted while the selection works on it; the old attributes come back.
class WordHighlight {
 public:
  WordHighlight(uint16_t row, int from, int to) : row_(row) {
    // Clamping keeps the line prefix and the cells beyond the screen untouched. A word scrolled
    // out of view ends up with from_ == to_, and both loops then do nothing.
    from_ = static_cast<uint16_t>(std::clamp(from, static_cast<int>(kLinePrefixColumns), static_cast<int>(Scr.ColumnLimit)));
    to_ = static_cast<uint16_t>(std::clamp(to, static_cast<int>(from_), static_cast<int>(Scr.ColumnLimit)));
    for (uint16_t c = from_; c < to_; ++c) {
      saved_[c] = GetCellAttrAt(c, row_);
      SetCellAttrAt(c, row_, kAttrSelectedWord);
    }
    MarkDirtyRect(from_, row_, to_, static_cast<uint16_t>(row_ + 1));
  }
  ~WordHighlight() {
    for (uint16_t c = from_; c < to_; ++c) SetCellAttrAt(c, row_, saved_[c]);
    MarkDirtyRect(from_, row_, to_, static_cast<uint16_t>(row_ + 1));
  }
  // A copy would put the old attributes back a second time, possibly over newer ones.
  WordHighlight(const WordHighlight&) = delete;
  WordHighlight& operator=(const WordHighlight&) = delete;

 private:
  uint16_t row_, from_ = 0, to_ = 0;
  uint8_t saved_[kScreenColumns] = {};
};

}  // namespace

bool IsIdentifierChar(int ch) { return std::isalnum(static_cast<uint8_t>(ch)) || ch == '_'; }

// With flag set, any "[" is accepted without looking at what follows; otherwise it must open a
// complete constant index. Brackets report length 1, that of the bracket alone.
int WordPartKind(const char* text, int flag) {
  if (!text) return 0;
  if (text[0] == '.') return kPartDot;
  if (text[0] == '-' && text[1] == '>') return kPartArrow;
  if (text[0] == '[') {
    if (flag) return kPartAnyBracket;
    const size_t n = std::strlen(text);
    return IndexEnd(text, n, 0) ? kPartIndex : 0;
  }
  if (text[0] == ']') return kPartClose;
  return 0;
}

void DropLeadingChars(char* text, size_t n) {
  const size_t length = std::strlen(text);
  if (n >= length) {
    text[0] = 0;
    return;
  }
  // The count includes the NUL, so the shortened text stays terminated.
  std::memmove(text, text + n, length - n + 1);
}

void PrependString(char* text, size_t size, const char* prefix) {
  if (size == 0) return;
  // The prefix has priority and the old text loses its tail. With size 8, "abc" before "hello"
  // gives p = 3 and length = 4, hence "abchell". The text must move before the prefix is written
  // over its start.
  const size_t p = std::min(std::strlen(prefix), size - 1);
  const size_t length = std::min(std::strlen(text), size - 1 - p);
  std::memmove(text + p, text, length);
  std::memcpy(text, prefix, p);
  text[p + length] = 0;
}

int WordAtColumn(const char* line, size_t n, size_t column, char* out, size_t size) {
  Span span;
  if (!line || !WordSpanAt(line, n, column, span)) return 0;
  CopyWord(line, span, out, size);
  return 1;
}

// Returns 1 only when out received the word. The interactive form loops on keys until the word is
// taken, inspected or dropped; the last two return 0 and leave out as it was.
int SelectWordAtCursor(char* out, size_t size, int interactive) {
  uint32_t length = 0;
  size_t position = 0;
  const char* text = CursorLine(length, position);
  Span span;
  if (!text || !WordSpanAt(text, length, position, span)) return 0;
  if (!interactive) {
    CopyWord(text, span, out, size);
    return 1;
  }
  char word[kSelectedWordSize];
  CodeViewContext context;
  for (;;) {
    CopyWord(text, span, word, sizeof word);
    // Turns a position in the line into a screen column: the prefix is added and the horizontal
    // scroll taken off.
    const int shift = static_cast<int>(kLinePrefixColumns) - CodeView.SourceHScroll;
    int key = 0, ch = 0;
    {
      // The inner block ends the highlight as soon as a key arrives, so the cells have their own
      // attributes again before the key is acted on.
      WordHighlight highlight(CodeView.CursorRow, static_cast<int>(span.start) + shift, static_cast<int>(span.end) + shift);
      key = ReadNavigationKey(&ch);
    }
    const int upper = std::toupper(ch);
    if (key == kIndexLeft || key == kIndexRight) {
      // The next or previous word of the line.
      Span next = span;
      bool moved = false;
      if (key == kIndexRight) {
        // WordSpanAt also grows to the left, so a hit may reach back into the current word;
        // requiring next.start >= span.end skips those. Numbers are passed over: from n in "n + 10
        // + m" the next word is m.
        for (size_t i = span.end; i < length && !moved; ++i)
          if (IsIdentifierChar(static_cast<uint8_t>(text[i])) && WordSpanAt(text, length, i, next) && next.start >= span.end) moved = true;
      } else {
        for (size_t i = span.start; i > 0 && !moved; --i)
          if (IsIdentifierChar(static_cast<uint8_t>(text[i - 1])) && WordSpanAt(text, length, i - 1, next) && next.end <= span.start) moved = true;
      }
      // A failed search can leave a rejected span in next, so it is taken over only after a real
      // hit.
      if (moved) span = next;
      continue;
    }
    if (key >= kIndexF1 && key <= kIndexF10) {
      // Index 13 is F3 and gives slot 2. The word goes to F1 as well, as with the other keys that
      // take it.
      StoreKeyText(key - kIndexF1, word);
      StoreKeyText(0, word);
      continue;
    }
    if (key != 0) continue;
    if (ch == 27) return 0;
    if (ch == 13 || ch == 7 || upper == 'G') {
      StoreKeyText(0, word);
      if (size) {
        std::strncpy(out, word, size - 1);
        out[size - 1] = 0;
      }
      return 1;
    }
    if (ch == 9 || upper == 'I' || ch == 0x16 || upper == 'V') {
      StoreKeyText(0, word);
      // The word is handed on through the shared text, which must be filled before the call; the
      // argument only tells the two kinds of inspection apart.
      std::snprintf(Shared.SharedText, sizeof Shared.SharedText, "%s", word);
      context.Leave();
      InspectWordAtCursor(ch == 9 || upper == 'I' ? 0x8000 : 0x8001);
      return 0;
    }
    if (ch == 0x17 || upper == 'W') {
      StoreKeyText(0, word);
      if (program::AddWatch(program::kWatchCursorWord, word) != 0) SetStatusCode(kCodeReportWatchRefused, 1);
      // The selection goes on after a watch, so several words of the line can be added in turn.
      continue;
    }
  }
}

int WordAtDisassemblyCursor(char* out, size_t size) {
  if (size == 0 || CodeView.Mode != kViewModeDisassembly || CodeView.RowKind[CodeView.CursorRow] != kRowInstruction) return 0;
  // The listing printer works from the shared address, which is lent the cursor row's address for
  // one line and then put back.
  const uint32_t saved = Listing.CodeAddress;
  Listing.CodeAddress = CodeView.RowTable[CodeView.CursorRow];
  char line[kListingLineSize];
  PrintListingLine(true, line, sizeof line);
  Listing.CodeAddress = saved;
  // The operands follow the mnemonic's tab, up to the blank before a symbol name.
  const char* tab = std::strchr(line + kListingColumns, '\t');
  if (!tab) return 0;
  const char* word = tab + 1;
  while (*word == ' ') ++word;
  // The operand ends at its first blank, so "1234h  main" gives "1234h".
  size_t n = std::strcspn(word, " ");
  if (n == 0) return 0;
  n = std::min(n, size - 1);
  std::memcpy(out, word, n);
  out[n] = 0;
  return 1;
}

}  // namespace engine
