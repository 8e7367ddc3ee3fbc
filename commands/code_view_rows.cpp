// Disassembly rows of the code view: a label row, a source-line row and an instruction row
// for each address, the redraw of every row, and the walk back by rows for the scrolls.
#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_files.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_queries.h"
#include "target/breakpoints.h"
#include "target/disassembler.h"
#include "target/disassembler_decode.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"

using namespace target;

namespace engine {

// Builds the disassembly rows from the top down and finds the place to start from when scrolling
// back. Each row takes its address from RowTable and its form from the kind of the row above, then
// stores its own kind and the address for the next row. Rows must therefore be formatted in
// ascending order, with a valid kind above the first. BackInstructionsFrom leaves the new first
// address in Listing.CodeAddress and returns the kind to put above it, the two inputs
// RedrawCodeView works from.
bool HasExactSymbol(uint32_t address) { return program::AddressToSymbol(address, false) != nullptr; }

bool HasSourceLine(uint32_t address) {
  int32_t line = 0;
  return program::AddressToSourceLine(address, line) != nullptr;
}

void PrintSourceLineOf(uint32_t address) {
  int32_t line = 0;
  const char* found = program::AddressToSourceLine(address, line);
  if (!found) return;
  char file[program::kFileNameSize];
  // The whole array is copied whatever the name's length, so the source must be at least
  // kFileNameSize bytes long.
  std::memcpy(file, found, sizeof file);
  file[sizeof file - 1] = 0;
  program::SourceFileWords& s = program::SourceFiles;
  program::SourceOutput saved = s.Output;
  s.Output = program::SourceOutput::Listing;
  uint32_t n = static_cast<uint32_t>(line) & 0x7FFF;
  program::ShowSourceLines(file, n ? n - 1 : 0);
  s.Output = saved;
}

bool EnabledBreakAt(uint32_t address) {
  for (int i = 0; i < BreakPoints.Count && i < kBreakPointSlots; ++i) {
    const BreakPointRecord& r = BreakPoints.Records[i];
    if (r.address == address) return r.state == kBreakEnabled;
  }
  return false;
}

void SetRowAttribute(uint16_t row, uint16_t from, uint8_t attribute) {
  for (uint16_t c = from; c < Scr.ColumnLimit; ++c) SetCellAttrAt(c, row, attribute);
  if (from < Scr.ColumnLimit) MarkDirtyRect(from, row, Scr.ColumnLimit, static_cast<uint16_t>(row + 1));
}

uint32_t ProgramCounterNow() { return ReadProgramCounter(); }

int InstructionHalfwords(uint32_t address) {
  FetchOpcode(address);
  // A length of 1 keeps the backward walk moving, by two bytes, across memory that cannot be read.
  if (Decoder.FetchFailed) return 1;
  return DecodedInstructionLength(Decoder.First, Decoder.Second) / 2;
}

void FormatDisasmRow(uint16_t row) {
  CodeViewWords& v = CodeView;
  SetTextCursor(0, row);
  const uint16_t savedError = Eng.ErrorFlag;
  const uint32_t address = v.RowTable[row];
  Listing.CodeAddress = address;
  // An address with both a symbol and a source line takes three rows: label, source line,
  // instruction. Only the listing call moves the address on, so at 0x100 all three rows hold
  // 0x100, and a two-byte instruction gives the next row 0x102. The row must be at least 1.
  const uint8_t before = v.RowKind[row - 1];
  const char* symbol = before == kRowInstruction ? program::AddressToSymbol(address, false) : nullptr;
  if (symbol) {
    PutString(symbol);
    PutChar(':');
    ClearToEndOfRow(Scr.CursorColumn, row);
    v.RowKind[row] = kRowLabel;
  } else if (before != kRowSourceLine && HasSourceLine(address)) {
    PrintSourceLineOf(address);
    PutChar(0xFE);
    ClearToEndOfRow(Scr.CursorColumn, row);
    v.RowKind[row] = kRowSourceLine;
  } else {
    char line[kListingLineSize];
    PrintListingLine(true, line, sizeof line);
    // The column offset is limited to the text's length, so a short line shows as empty instead of
    // being read past its end.
    PutString(line + std::min<size_t>(v.DisasmColumnMode, std::strlen(line)));
    ClearToEndOfRow(Scr.CursorColumn, row);
    if (EnabledBreakAt(address)) SetRowAttribute(row, 0, kAttrBreakRow);
    // This follows the breakpoint attribute so that the highlight saves it and can put it back
    // later.
    if (address == ProgramCounterNow()) HighlightCodeRow(row, kAttrCurrentLine);
    v.RowKind[row] = kRowInstruction;
  }
  v.RowTable[row + 1] = Listing.CodeAddress;
  if (!PlaybackActive()) Eng.ErrorFlag = savedError;
}

namespace {

// Formats every row from the first row's table entry.
void FormatAllDisasmRows() {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  // The rows are about to be rewritten, so the marks are forgotten instead of removed; restoring
  // their saved attributes would colour new text.
  v.HighlightRow = 0;
  v.JumpMarkRow = 0;
  v.RowTable[top] = Listing.CodeAddress;
  for (uint16_t row = top; row < bottom; ++row) FormatDisasmRow(row);
  SetCodeTitleFromCursor();
  v.Shown = 1;
  PublishCodeScrollPos();
}

}  // namespace

void RedrawDisassembly() {
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  // The loop starts one row above the top, since an instruction kind there lets the first address
  // begin with its label.
  for (int row = top - 1; row < bottom; ++row) CodeView.RowKind[row] = kRowInstruction;
  FormatAllDisasmRows();
}

void RedrawCodeView(int previousKind) {
  if (EngineFlags.ScreenMode == kModeWholeScreen) return;
  auto redraw = [previousKind] {
    CodeViewContext context;
    const uint16_t savedError = Eng.ErrorFlag;
    CodeView.RowKind[CodeTopRow() - 1] = static_cast<uint8_t>(previousKind);
    FormatAllDisasmRows();
    Eng.ErrorFlag = savedError;
  };
  // Inside the engine an error may leave through the caller's own guard; otherwise the redraw
  // needs one of its own.
  if (Co.EngineEntered) {
    redraw();
    return;
  }
  // Called from the front end between resumes: an engine error is left as PendingMessage.
  if (Hs.PendingMessage) return;
  GuardedCall(redraw);
}

namespace {

struct BackRow {
  uint32_t address;
  uint8_t kindBefore;  // 0 label row, 1 source row, 2 instruction row
};

// The last rows decoded, up to the number asked for.
struct BackRowRing {
  BackRow rows[kScreenRowsMax];
  int capacity, count = 0, next = 0;
  explicit BackRowRing(int n) : capacity(n) {}
  // When full, the oldest row is overwritten. With capacity 3 and five rows added, next is 2 and
  // Oldest gives index (2 - 3 + 3) % 3 = 2, the third row added.
  void Add(uint32_t address, uint8_t kind) {
    rows[next] = {address, kind};
    next = (next + 1) % capacity;
    if (count < capacity) ++count;
  }
  // The n-th row from the end, n = count.
  const BackRow& Oldest() const { return rows[(next - count + capacity) % capacity]; }
};

}  // namespace

BackResult BackInstructionsFrom(int n) {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow();
  const uint32_t first = v.RowTable[top];
  const uint8_t kind = v.RowKind[top];
  if (n < 1) n = 1;
  if (n > kScreenRowsMax) n = kScreenRowsMax;
  // Rows of the first address above the first row.
  if (kind == kRowInstruction && HasSourceLine(first) && --n == 0) {
    Listing.CodeAddress = first;
    return {1, true};
  }
  if ((kind == kRowInstruction || kind == kRowSourceLine) && HasExactSymbol(first) && --n == 0) {
    Listing.CodeAddress = first;
    return {0, true};
  }
  // Instructions differ in length and can only be decoded forwards, so the walk starts well before
  // the first row: for n = 5, 30 bytes earlier, or at 0 if that is nearer.
  const uint32_t span = 4u * static_cast<uint32_t>(n) + 10;
  uint32_t start = first > span ? first - span : 0;
  for (;;) {
    BackRowRing ring(n);
    for (uint32_t a = start; a < first;) {
      // Rows are added in the order FormatDisasmRow shows them, or the count would not match the
      // screen.
      if (HasExactSymbol(a)) ring.Add(a, 0);
      if (HasSourceLine(a)) ring.Add(a, 1);
      ring.Add(a, 2);
      uint32_t next = a + 2u * static_cast<uint32_t>(InstructionHalfwords(a));
      if (next < a) break;  // wrapped round the address space
      a = next;
    }
    if (ring.count >= n) {
      Listing.CodeAddress = ring.Oldest().address;
      return {ring.Oldest().kindBefore, true};
    }
    // Fewer than n rows exist above, so the view goes to address 0; it counts as moved unless it
    // was already there.
    if (start == 0) {
      Listing.CodeAddress = 0;
      return {0, first != 0};
    }
    // Too few rows were found, so the walk is repeated from 16 bytes earlier, stopping at 0: 40
    // becomes 24, and 10 becomes 0.
    start = start > 16 ? start - 16 : 0;
  }
}

int BackInstructions(int n) { return BackInstructionsFrom(n).kind; }

}  // namespace engine
