/*
 * Cuts the text of an I/O definition file into tokens, one for each IoNextToken, with its working
 * state in the shared IoLex. Bytes are read in blocks, joined by ReadChar into characters with
 * unified line ends, and passed on through Advance, which keeps one character in hand: the first
 * one after the token just read. IoLexStart must run first, once Io.File is set, and may start at
 * any offset. While Io.Error is set, each call gives kTokEnd.
 */
#include "iodef/io_lexer.h"

#include <algorithm>
#include <cstring>

#include "engine/host_services.h"
#include "iodef/io_reader.h"

namespace iodef {

IoLexWords IoLex;

namespace {

constexpr int kEof = -1;

const struct {
  int code;
  const char* text;
} kKeywords[] = {
    {kTokDefault, "default"}, {kTokRead, "read"},   {kTokWrite, "write"}, {kTokFlag, "flag"},
    {kTokValue, "value"},     {kTokSize, "size"},   {kTokByte, "byte"},   {kTokWord, "word"},
    {kTokLong, "long"},       {kTokValid, "valid"}, {kTokHelp, "help"},   {kTokTitle, "title"},
    {kTokPut, "put"},         {kTokGet, "get"},     {kTokAddress, "address"}, {kTokStr, "str"},
    {kTokStrd, "strd"},       {kTokCR, "CR"},       {kTokOffset, "offset"}, {-1, nullptr},
};

// Replaces the whole block, so PeekByte calls it only when every byte was taken. A failed read
// ends the text like a real end, and AtEnd holds until the next IoLexStart.
bool Fill() {
  if (IoLex.AtEnd) return false;
  const long got = engine::SysReadFile(IoLex.File, IoLex.Buffer, kLexBlockSize);
  if (got <= 0) {
    IoLex.AtEnd = true;
    return false;
  }
  IoLex.BufferCount = static_cast<uint32_t>(got);
  IoLex.BufferNext = 0;
  return true;
}

int PeekByte() {
  if (IoLex.BufferNext == IoLex.BufferCount && !Fill()) return kEof;
  return IoLex.Buffer[IoLex.BufferNext];
}

int TakeByte() {
  const int b = PeekByte();
  if (b != kEof) {
    ++IoLex.BufferNext;
    ++IoLex.NextPosition;
  }
  return b;
}

// A trail byte may be 0x5C or 0x5D, the codes of '\' and ']', so pairs must be joined before
// ReadQuoted looks for either. kEof is in neither range.
bool IsLeadByte(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The next character with its position and line: a line end (CR LF, or a lone CR or LF)
// comes as '\r'; a Shift-JIS pair as one 16-bit character, a lead byte without its trail
// byte as itself (so it never takes a line end with it).
int ReadChar(uint32_t& position, uint16_t& line) {
  // A pushed character was counted when first read, so NextPosition and NextLine stay as they are.
  if (IoLex.HasPushed) {
    IoLex.HasPushed = false;
    position = IoLex.PushedPosition;
    line = IoLex.PushedLine;
    return IoLex.Pushed;
  }
  position = IoLex.NextPosition;
  line = IoLex.NextLine;
  const int b = TakeByte();
  if (b == kEof) {
    // The end of the file belongs to the last line that has a character.
    if (IoLex.AfterLineEnd && line > 1) --line;
    return kEof;
  }
  IoLex.AfterLineEnd = b == '\r' || b == '\n';
  if (b == '\r' || b == '\n') {
    if (b == '\r' && PeekByte() == '\n') TakeByte();
    ++IoLex.NextLine;
    // Reading the same lines again after a restart adds nothing, which keeps the list ascending
    // for the binary search in IoLineOf.
    if (IoLex.RecordLines && (IoLex.LineStarts.empty() || IoLex.LineStarts.back() < IoLex.NextPosition))
      IoLex.LineStarts.push_back(IoLex.NextPosition);
    return '\r';
  }
  if (IsLeadByte(b) && IsTrailByte(PeekByte())) return (b << 8) | TakeByte();
  return b;
}

void Advance() { IoLex.Hand = ReadChar(IoLex.HandPosition, IoLex.HandLine); }

void PushBack(int c, uint32_t position, uint16_t line) {
  IoLex.HasPushed = true;
  IoLex.Pushed = c;
  IoLex.PushedPosition = position;
  IoLex.PushedLine = line;
}

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void SkipBlanksAndComments() {
  for (;;) {
    const int c = IoLex.Hand;
    if (c == ' ' || c == '\t' || c == '\r') {
      Advance();
      continue;
    }
    if (c != '/') return;
    uint32_t position;
    uint16_t line;
    const int next = ReadChar(position, line);
    if (next == '/') {
      do Advance();
      while (IoLex.Hand != '\r' && IoLex.Hand != kEof);
      continue;
    }
    if (next == '*') {
      Advance();
      int previous = 0;
      while (IoLex.Hand != kEof && !(previous == '*' && IoLex.Hand == '/')) {
        previous = IoLex.Hand;
        Advance();
      }
      if (IoLex.Hand != kEof) Advance();
      continue;
    }
    PushBack(next, position, line);
    return;
  }
}

// A '/' inside a name belongs to it, so "A//b" is one name and no comment. Characters past
// kMaxStoredText are taken but dropped, and keywords must match in exact case.
void ReadName() {
  uint32_t n = 0;
  while (IsLetter(IoLex.Hand) || IsDigit(IoLex.Hand) || IoLex.Hand == '_' || IoLex.Hand == '/') {
    if (n < kMaxStoredText) IoLex.TokenText[n++] = static_cast<char>(IoLex.Hand);
    Advance();
  }
  IoLex.TokenText[n] = 0;
  IoLex.TokenLength = n;
  IoLex.Token = kTokName;
  for (int k = 0; kKeywords[k].code != -1; ++k) {
    if (std::strcmp(kKeywords[k].text, IoLex.TokenText) == 0) {
      IoLex.Token = kKeywords[k].code;
      break;
    }
  }
}

// 0x1F runs 0, 1, 31. A leading zero alone does not mean octal, so 010 is 10; values past 32 bits
// wrap.
void ReadNumber() {
  uint32_t v = static_cast<uint32_t>(IoLex.Hand - '0');
  const bool zero = v == 0;
  Advance();
  if (zero && (IoLex.Hand == 'x' || IoLex.Hand == 'X')) {
    Advance();
    while (HexValue(IoLex.Hand) >= 0) {
      v = v * 16 + static_cast<uint32_t>(HexValue(IoLex.Hand));
      Advance();
    }
  } else {
    while (IsDigit(IoLex.Hand)) {
      v = v * 10 + static_cast<uint32_t>(IoLex.Hand - '0');
      Advance();
    }
  }
  IoLex.TokenValue = v;
  IoLex.Token = kTokNumber;
}

// After a '\' (the character in hand follows it): the character it stands for, kEof at the
// end of the file.
int ReadEscape() {
  const int c = IoLex.Hand;
  switch (c) {
    case kEof: return kEof;
    case 'b': Advance(); return 8;
    case 'n': Advance(); return 10;
    case 'r': Advance(); return 13;
    case 't': Advance(); return 9;
    case 'x': {
      Advance();
      int v = 0, digits = 0;
      // Two digits at most: \x414 gives 0x41 and leaves the 4 as the next character.
      while (digits < 2 && HexValue(IoLex.Hand) >= 0) {
        v = v * 16 + HexValue(IoLex.Hand);
        Advance();
        ++digits;
      }
      return digits ? v : 'x';
    }
    default:
      if (c >= '0' && c <= '7') {
        int v = 0;
        for (int digits = 0; digits < 3 && IoLex.Hand >= '0' && IoLex.Hand <= '7'; ++digits) {
          v = v * 8 + (IoLex.Hand - '0');
          Advance();
        }
        // \101 runs 1, 8, 65; \777 makes 511 and is cut to 255.
        return v & 0xFF;
      }
      // Any other character stands for itself, so \" puts a quote into a string without closing
      // it.
      Advance();
      return c;
  }
}

void ReadQuoted(int close, int token) {
  Advance();
  uint32_t n = 0;
  for (;;) {
    int c = IoLex.Hand;
    if (c == close) {
      Advance();
      break;
    }
    if (c != kEof && n < kMaxStoredText) {
      if (c == '\\') {
        Advance();
        c = ReadEscape();
      } else {
        Advance();
      }
    }
    if (c == kEof || n >= kMaxStoredText) {
      IoSetError(kIoErrTooLong, 0);
      IoLex.Token = kTokEnd;
      IoLex.TokenText[0] = 0;
      return;
    }
    if (c > 0xFF) IoLex.TokenText[n++] = static_cast<char>(c >> 8);
    IoLex.TokenText[n++] = static_cast<char>(c);
  }
  IoLex.TokenText[n] = 0;
  IoLex.TokenLength = static_cast<uint32_t>(std::strlen(IoLex.TokenText));
  IoLex.Token = token;
}

}  // namespace

void IoLexStart(uint32_t position) {
  IoLex.File = Io.File;
  IoLex.BufferCount = IoLex.BufferNext = 0;
  // With no file or a failed seek the text counts as ended, so the first token is kTokEnd.
  IoLex.AtEnd = IoLex.File < 0 || engine::SysSeekFile(IoLex.File, static_cast<long>(position), 0) != static_cast<long>(position);
  IoLex.NextPosition = position;
  IoLex.NextLine = IoLineOf(position);
  IoLex.HasPushed = false;
  IoLex.AfterLineEnd = false;
  // The blank is skipped by the first IoNextToken, which then reads the character at position.
  IoLex.Hand = ' ';
  IoLex.HandPosition = position;
  IoLex.HandLine = IoLex.NextLine;
  IoLex.Token = kTokEnd;
  IoLex.TokenText[0] = 0;
}

uint16_t IoLineOf(uint32_t position) {
  const auto& starts = IoLex.LineStarts;
  const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin());
  return static_cast<uint16_t>(std::clamp<size_t>(line, 1, 0xFFFF));
}

void IoNextToken() {
  IoLex.TokenText[0] = 0;
  IoLex.TokenLength = 0;
  IoLex.TokenValue = 0;
  if (Io.Error) {
    IoLex.Token = kTokEnd;
    return;
  }
  // From here to TokenPosition lie the blanks and comments before the token.
  IoLex.SearchStart = IoLex.HandPosition;
  SkipBlanksAndComments();
  IoLex.TokenPosition = IoLex.HandPosition;
  IoLex.TokenLine = IoLex.HandLine;
  const int c = IoLex.Hand;
  if (c == kEof) {
    IoLex.Token = kTokEnd;
  } else if (IsLetter(c) || c == '_') {
    ReadName();
  } else if (IsDigit(c)) {
    ReadNumber();
  } else if (c == '"') {
    ReadQuoted('"', kTokString);
  } else if (c == '[') {
    ReadQuoted(']', kTokBracket);
  } else {
    // ASCII is its own token code; a lone byte such as 0xB1 becomes 0x1B1, and a pair such as
    // 0x835C stays as it is.
    IoLex.Token = c < 0x80 ? c : c <= 0xFF ? 0x100 | c : c;
    Advance();
  }
}

}  // namespace iodef
