// The code view's half of the front end's line reader for find and copy: source lines by
// number, or disassembly rows walked on from the cursor row through a copy of the row tables.
#include <cstdio>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "program/symbol_queries.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"

using namespace target;

namespace engine {

namespace {

constexpr int kReaderBytes = 1024;

// Keeps the printable bytes of a captured text (attribute codes and their selectors dropped).
void DropControlBytes(char* text) {
  char* out = text;
  for (const char* p = text; *p; ++p)
    if (static_cast<uint8_t>(*p) >= 0x20 && static_cast<uint8_t>(*p) < 0xFE) *out++ = *p;
  *out = 0;
}

// Formats entry i of the find table into the buffer, as FormatDisasmRow formats a row.
void FormatFindRow(CodeFindTable& f, int i, char* buffer) {
  const uint32_t address = f.Rows[i];
  Listing.CodeAddress = address;
  const uint8_t before = f.Kinds[i - 1];
  const char* symbol = before == kRowInstruction ? program::AddressToSymbol(address, false) : nullptr;
  if (symbol) {
    std::snprintf(buffer, kReaderBytes, "%s:", symbol);
    f.Kinds[i] = kRowLabel;
  } else if (before != kRowSourceLine && HasSourceLine(address)) {
    char* savedText = Out.CaptureText;
    const uint16_t savedCount = Out.CaptureCount, savedSize = Out.CaptureSize;
    Out.CaptureText = buffer;
    Out.CaptureCount = 0;
    Out.CaptureSize = kReaderBytes;
    PrintSourceLineOf(address);
    Out.CaptureText = savedText;
    Out.CaptureCount = savedCount;
    Out.CaptureSize = savedSize;
    f.Kinds[i] = kRowSourceLine;
  } else {
    PrintListingLine(true, buffer, kReaderBytes);
    f.Kinds[i] = kRowInstruction;
  }
  DropControlBytes(buffer);
  f.Rows[i + 1] = Listing.CodeAddress;
}

}  // namespace

void PrepareCodeViewFind() {
  CodeFindTable& f = CodeView.Find;
  const uint16_t bottom = CodeBottomRow();
  std::memcpy(f.Rows, CodeView.RowTable, sizeof f.Rows);
  std::memcpy(f.Kinds, CodeView.RowKind, sizeof f.Kinds);
  f.Length = bottom;
  f.Index = CodeView.CursorRow;
  f.EndFlag = 0;
}

int CodeViewReadLine(char* buffer, int n) {
  if (!buffer) return 0xFFFF;
  buffer[0] = 0;
  if (CodeView.Mode == kViewModeSource) {
    uint32_t length = 0;
    const char* text = n >= 1 ? SourceLineText(static_cast<uint32_t>(n), &length) : nullptr;
    if (!text) return 0xFFFF;
    if (length > kReaderBytes - 1) length = kReaderBytes - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
  } else {
    CodeFindTable& f = CodeView.Find;
    const int i = f.Index;
    if (i < 1 || f.Length < 2 || i >= kScreenRowsMax) return 0xFFFF;
    const uint32_t savedAddress = Listing.CodeAddress;
    PushPopWindow(7, 0);
    if (!Hs.PendingMessage) GuardedCall([&] { FormatFindRow(f, i, buffer); });
    PushPopWindow(0, 1);
    Listing.CodeAddress = savedAddress;
    const uint16_t previous = f.EndFlag;
    f.EndFlag = f.Rows[i + 1] < f.Rows[i] ? 0xFFFF : 0;
    if (i + 1 < f.Length) {
      f.Index = static_cast<uint16_t>(i + 1);
    } else {
      // The walk goes on beyond the visible rows: the table moves down by one entry.
      std::memmove(&f.Rows[0], &f.Rows[1], sizeof f.Rows[0] * (f.Length + 1));
      std::memmove(&f.Kinds[0], &f.Kinds[1], sizeof f.Kinds[0] * f.Length);
    }
    buffer[kReaderBytes - 1] = 0;
    std::memcpy(Ring.LastLineText, buffer, std::strlen(buffer) + 1);
    return previous;
  }
  buffer[kReaderBytes - 1] = 0;
  std::memcpy(Ring.LastLineText, buffer, std::strlen(buffer) + 1);
  return 0;
}

}  // namespace engine
