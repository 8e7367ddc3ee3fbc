#pragma once
// Line-list output: while it is on, everything the engine prints is cut into lines of a
// caller's buffer (the trace and back-trace windows' lines), a tab widened with blanks to the
// next multiple of 8.
#include <cstdint>

namespace engine {

constexpr int kLineListColumns = 200;  // bytes of one line, its NUL included

struct LineListWords {
  char* Base = nullptr;    // lines of kLineListColumns bytes
  uint32_t Capacity = 0;   // lines the buffer holds
  uint32_t Lines = 0;      // complete lines
  uint32_t Column = 0;     // characters of the unfinished line
};
extern LineListWords LineList;

// Starts cutting output into the buffer's lines (line-list mode on).
void BeginLineList(char* buffer, uint32_t lines);
// Ends line-list mode, closing an unfinished line; returns the number of lines.
uint32_t EndLineList();
// The output of PutChar in line-list mode: 1 for a tab, else 0.
int CaptureLineChar(int ch);
// The column the unfinished line has reached.
uint32_t LineListColumn();

}  // namespace engine
