#pragma once
// The line editor: reads one command line from the keyboard (or the "<" file), drawing it on
// the console, with cursor movement, insert and overwrite, history recall by prefix, copying
// from the previous line and the front end's history and symbol lists.
#include <cstdint>

namespace engine {

constexpr int kEditBufferSize = 256;  // a line holds at most 255 characters
enum : int { kEditIgnoreEsc = 1 };

struct LineEditWords {
  char Buffer[kEditBufferSize] = {};
  char Prefix[kEditBufferSize] = {};  // the text typed before browsing began
  uint16_t StartColumn = 0, Row = 0;
  uint16_t Cursor = 0, End = 0, Limit = 0;
  uint16_t Insert = 1, Browsing = 0, Redraw = 0, AtEnd = 1;
  uint8_t EditCode = 0;  // the code letter that follows an Esc from a key handler
  uint8_t HeldLead = 0;  // lead byte waiting for its trail byte (echo)
  uint32_t SavedRingEnd = 0, SavedRingStart = 0;
};
extern LineEditWords LineEdit;

// Reads a line into buffer (at most size - 1 bytes, NUL-terminated) and prints it.
void ReadEditedLine(char* buffer, int size);
// 1 with the line in buffer, 0 when it was cancelled by Esc (only without kEditIgnoreEsc).
int EditLine(char* buffer, int limit, int flags);
void EchoEditChar(int ch);
int CharWidthBefore(const char* start, int position);
void PlaceCaret();
// A key command printed below the line being typed: a fresh prompt on a line of its own, and
// the line goes on after it.
void ResumeLineAfterOutput();

}  // namespace engine
