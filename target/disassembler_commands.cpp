/*
 * Runs the listing commands on one shared address, Listing.CodeAddress, and reaches the code view,
 * symbols and sources through ListingHooks. U moves the view and sets that address; UX prints to
 * the console from it and leaves it at the next unread instruction, so a bare UX goes on where the
 * last one stopped. The push, pop and end commands save and recall view addresses and work only
 * while the view shows disassembly.
 */
#include "target/disassembler_commands.h"

#include <cctype>
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/text_screen.h"
#include "host/messages.h"
#include "target/command_handlers.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"
#include "target/target_client.h"

namespace target {

CodeAddressStackState CodeAddressStack;
ListingHookTable ListingHooks;

namespace {

using enum host::MessageId;

int ViewMode() { return ListingHooks.CodeViewMode(); }

uint32_t ViewAddress() {
  return ListingHooks.CodeViewAddress();
}

uint32_t ProgramCounter() {
  uint32_t pc = 0;
  // A failed read gives 0 even when the hook has already written something to pc.
  if (!ListingHooks.ReadProgramCounter(&pc)) pc = 0;
  return pc;
}

bool IsMapped(uint32_t address) {
  return ListingHooks.IsMappedAddress(address);
}

void ShowDisassembly(uint32_t address) {
  // Set here as well as through the hook, so the listing address moves even when no code view is
  // installed.
  Listing.CodeAddress = address;
  ListingHooks.ShowDisassemblyAt(address);
}

// Unlike CommandError this comes back, so the caller has to leave the command itself.
void ReportMapError() {
  engine::PutChar('\n');
  engine::ReportError(kMsgMapError);
}

// Parses "[address | .]": '.' is the program counter, nothing gives *fallback's value.
uint32_t ParseStartAddress(engine::CommandLine& line, uint32_t fallback) {
  engine::SkipBlanks(line);
  char*& p = line.pos;
  if (*p == '.') {
    ++p;
    return ProgramCounter();
  }
  // The comma is left in place, since UX reads its end address from there.
  if (*p == 0 || *p == ',') return fallback;
  uint32_t address = static_cast<uint32_t>(engine::ParseAddress(line));
  if (engine::Eng.ErrorFlag) engine::CommandError(kMsgBadAddress);
  return address;
}

// U [address | .]: moves the code view to disassembly at the address.
void Unassemble(engine::CommandLine& line) {
  engine::SkipBlanks(line);
  char* p = line.pos;
  // A bare U keeps the present top row when disassembly is shown and otherwise goes to the program
  // counter.
  uint32_t fallback = ViewMode() == kViewDisassembly ? ViewAddress() : ProgramCounter();
  if (*p == ',') ++line.pos;
  uint32_t address = ParseStartAddress(line, fallback);
  // The map is consulted only when CommandPhase is not 0; in phase 0 the address is shown
  // unchecked.
  if (engine::Interp.CommandPhase != 0 && !IsMapped(address)) {
    ReportMapError();
    return;
  }
  ShowDisassembly(address);
}

// The console rows a page of UX fills.
int PageLines() {
  // One row less than the console has, but at least 1, so that a page prints something even on a
  // one-row console.
  int rows = engine::Scr.ConsoleRows;
  return rows > 1 ? rows - 1 : 1;
}

// UX [address | .][,end]: a mixed listing of labels, source lines and instructions.
void UnassembleMixed(engine::CommandLine& line) {
  // The listing is read from the board: with the link failed, its text stands instead.
  if (RefuseWhileLinkFailed()) return;
  engine::SkipBlanks(line);
  if (*line.pos == ',') ++line.pos;
  uint32_t start = ParseStartAddress(line, Listing.CodeAddress);
  engine::SkipBlanks(line);
  bool hasEnd = false;
  uint32_t end = 0;
  if (*line.pos == ',') {
    end = static_cast<uint32_t>(engine::ParseNextAddress(line));
    if (engine::Eng.ErrorFlag || end < start) engine::CommandError(kMsgBadAddress);
    hasEnd = true;
  }
  Listing.CodeAddress = start;
  int lines = 0;
  const int pageLines = PageLines();
  char row[kListingLineSize];
  for (;;) {
    uint32_t address = Listing.CodeAddress;
    // With an end address the page length plays no part, and an instruction starting exactly at
    // the end is still printed. Without one, the count is tested only before each instruction, so
    // a label and a source line can carry the page two rows over: at 22 of 23 rows, all three
    // still print and make 25.
    if (hasEnd ? address > end : lines >= pageLines) break;
    if (engine::CheckBreakKey()) break;
    if (!IsMapped(address)) {
      ReportMapError();
      break;
    }
    if (const char* name = ListingHooks.SymbolNameAt(address)) {
      engine::PutChar('\n');
      engine::PutString(name);
      engine::PutChar(':');
      ++lines;
    }
    if (ListingHooks.HasSourceLineAt(address)) {
      engine::PutChar('\n');
      ListingHooks.PrintSourceLineAt(address);
      ++lines;
    }
    engine::PutChar('\n');
    // This also moves Listing.CodeAddress on to the next instruction, which is what advances the
    // loop.
    const bool read = PrintListingLine(false, row, sizeof row);
    ++lines;
    // The link failed under the listing: its text stands above the unread row, and nothing
    // after it can be read.
    if (!read && TargetLinkFailed()) break;
    // Stop at the top of the address space instead of wrapping round to 0.
    if (Listing.CodeAddress < address) break;
  }
}

}  // namespace

void PushCodeAddress(uint32_t address) {
  CodeAddressStackState& s = CodeAddressStack;
  // On a full stack the seven newer addresses move down one place and Count drops to 7, so the new
  // address lands in the last slot.
  if (s.Count == kCodeAddressStackSize) {
    std::memmove(s.Address, s.Address + 1, sizeof s.Address[0] * (kCodeAddressStackSize - 1));
    --s.Count;
  }
  s.Address[s.Count++] = address;
}

using namespace engine;

void CmdUnassemble(CommandLine& line) {
  // Tested before any blanks are skipped here: the X must stand right at the parse position to
  // select the mixed listing.
  if (std::toupper(static_cast<unsigned char>(*line.pos)) == 'X') {
    ++line.pos;
    UnassembleMixed(line);
  } else {
    Unassemble(line);
  }
}

void CmdUnassemblePush(CommandLine& line) {
  if (ViewMode() != kViewDisassembly) CommandError(kMsgCommandError);
  // The old address is pushed before the argument is parsed, so it stays on the stack even when
  // the new address is refused.
  PushCodeAddress(ViewAddress());
  SkipBlanks(line);
  if (*line.pos == ',') ++line.pos;
  SkipBlanks(line);
  if (*line.pos) Unassemble(line);
}

// Returns to the newest saved address without removing it, so it can be used repeatedly.
void CmdUnassembleEnd(CommandLine&) {
  if (ViewMode() != kViewDisassembly || CodeAddressStack.Count == 0) CommandError(kMsgCommandError);
  ShowDisassembly(CodeAddressStack.Address[CodeAddressStack.Count - 1]);
}

void CmdUnassemblePop(CommandLine& line) {
  // The checks for mode and empty stack are made in there; Count drops only when they pass.
  CmdUnassembleEnd(line);
  --CodeAddressStack.Count;
}

void CmdView(CommandLine& line) {
  FileCommandHook(0);
  SkipBlanks(line);
  if (*line.pos == ',') ++line.pos;
  if (*line.pos == '.') ++line.pos;
  SkipBlanks(line);
  if (*line.pos) {
    // The hook gets the address of the parse position so that it can move it past the location it
    // reads.
    int message = ListingHooks.ShowSourceLocation(&line.pos);
    if (message != 0) CommandError(static_cast<host::MessageId>(message));
    return;
  }
  if (ViewMode() == kViewSource) {
    ListingHooks.ReshowCurrentSource();
    return;
  }
  if (!ListingHooks.SwitchToSourceAtPc()) CommandError(kMsgBadData);
}

}  // namespace target
