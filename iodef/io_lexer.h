#pragma once
// The lexer of the I/O definition reader over the preprocessed file: characters (a CR LF
// pair is one line end, a Shift-JIS pair one character), comments, names, keywords, numbers,
// strings and bracket texts, and single-character tokens. It keeps the file position and
// line of each token, and while the first pass reads it notes where every line starts, so
// that a later read from a saved position counts lines as the file does.
#include <cstdint>
#include <vector>

namespace iodef {

// IoToken codes; a single character is coded by its own value (a byte from 0x80 on by
// 0x100 plus its value, a double-byte character by its 16-bit value).
enum IoToken : int {
  kTokEnd = -1,
  kTokDefault = 129,
  kTokRead = 130,
  kTokWrite = 131,
  kTokString = 132,
  kTokFlag = 133,
  kTokValue = 134,
  kTokNumber = 135,
  kTokName = 136,
  kTokSize = 137,
  kTokByte = 138,
  kTokWord = 139,
  kTokLong = 140,
  kTokValid = 141,
  kTokHelp = 143,
  kTokTitle = 144,
  kTokBracket = 145,
  kTokPut = 146,
  kTokGet = 147,
  kTokAddress = 148,
  kTokStr = 149,
  kTokStrd = 150,
  kTokCR = 151,
  kTokOffset = 152,
};

constexpr uint32_t kLexBlockSize = 256;
constexpr uint32_t kTokenTextSize = 130;
constexpr uint32_t kMaxStoredText = 128;  // bytes of a name, string or bracket text

struct IoLexWords {
  intptr_t File = -1;
  uint8_t Buffer[kLexBlockSize] = {};
  uint32_t BufferCount = 0, BufferNext = 0;
  bool AtEnd = false;
  uint32_t NextPosition = 0;  // file position of the next byte to read
  uint16_t NextLine = 1;      // its line
  bool AfterLineEnd = false;  // the last character read ended a line
  // The character in hand, and one pushed back.
  int Hand = ' ';
  uint32_t HandPosition = 0;
  uint16_t HandLine = 1;
  bool HasPushed = false;
  int Pushed = 0;
  uint32_t PushedPosition = 0;
  uint16_t PushedLine = 0;
  // The current token.
  int Token = kTokEnd;
  uint32_t TokenValue = 0;
  char TokenText[kTokenTextSize] = {};
  uint32_t TokenLength = 0;
  uint32_t SearchStart = 0;    // where the search for the token began (before blanks)
  uint32_t TokenPosition = 0;  // its first character (a name's position)
  uint16_t TokenLine = 1;
  // Positions where lines 1, 2, ... start, noted while RecordLines is set.
  bool RecordLines = false;
  std::vector<uint32_t> LineStarts;
};
extern IoLexWords IoLex;

// Restarts the lexer at a file position with a blank in hand.
void IoLexStart(uint32_t position);
// Reads the next token into IoLex (kTokEnd at once while the reader has an error).
void IoNextToken();
// The line of a file position, from the line starts noted so far.
uint16_t IoLineOf(uint32_t position);

}  // namespace iodef
