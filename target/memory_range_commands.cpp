// M, F, S and C: a range of target memory moved, filled, searched or compared.
#include <algorithm>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "host/messages.h"
#include "program/listing.h"
#include "target/address_range.h"
#include "engine/console_printf.h"
#include "target/command_handlers.h"
#include "target/little_endian.h"
#include "target/memory_commands.h"
#include "target/target_client.h"
#include "target/target_memory.h"
#include "program/program_hooks.h"

namespace target {

namespace {

using enum host::MessageId;

// Bytes per read. ReadTargetBlock is given a 16-bit count, so a block, and for a search the
// pattern's reach added to it, must stay below 65536.
constexpr uint32_t kCompareBlock = 1024;
constexpr uint32_t kSearchBlock = 1024;

// What ParseRange hands to a command. The length is 64 bits wide because 0 to FFFFFFFF is 2^32
// bytes. Either destination or values and count are filled, depending on the tail.
struct RangeArgs {
  uint32_t start = 0, end = 0;
  uint64_t length = 0;  // end - start + 1
  char unit = 'B';
  uint32_t destination = 0;
  uint32_t values[2 * kMaxListValues] = {};
  int count = 0;
};

enum class RangeTail { Destination, Values };

// The steps every range command shares; false when the command has already answered (the
// target runs, or an address lies outside the map). Parse errors end the command.
bool ParseRange(engine::CommandLine& line, RangeArgs& r, bool withUnit, RangeTail tail) {
  using engine::Eng;
  if (TargetIsRunning()) {
    line.Fail(kMsgNotWhileRunning);
    return false;
  }
  char*& p = line.pos;
  if (withUnit) {
    RewindToUnitSuffix(line, 1);
    engine::ParseUnitSuffix(line);
    r.unit = static_cast<char>(engine::EngineFlags.UnitLetter);
    // The float units are refused, so each value takes one word of r.values and at most four
    // bytes.
    if (r.unit != 'B' && r.unit != 'W' && r.unit != 'D') engine::CommandError(kMsgBadAddress);
  }
  engine::SkipBlanks(line);
  r.start = static_cast<uint32_t>(engine::ParseAddress(line));
  if (Eng.ErrorFlag || *p != ',') engine::CommandError(kMsgBadAddress);
  if (ConsoleCommandRunning() && !IsMappedAddress(r.start)) {
    ReportMapError();
    return false;
  }
  ++p;
  r.end = static_cast<uint32_t>(engine::ParseAddress(line));
  if (Eng.ErrorFlag || *p != ',') engine::CommandError(kMsgBadAddress);
  if (ConsoleCommandRunning() && !IsMappedAddress(r.end)) {
    ReportMapError();
    return false;
  }
  if (r.end < r.start) engine::CommandError(kMsgBadAddress);
  // The end is inclusive: 1000 to 10FF gives 100 hex. Widening comes first, so the full range does
  // not become 0.
  r.length = static_cast<uint64_t>(r.end) - r.start + 1;
  ++p;
  if (tail == RangeTail::Destination) {
    // The destination is not tested against the map here; CmdMove and CmdCompare check that the
    // range fits behind it.
    r.destination = static_cast<uint32_t>(engine::ParseAddress(line));
    engine::SkipBlanks(line);
    if (Eng.ErrorFlag || *p) engine::CommandError(kMsgBadAddress);
  } else if (!ParseValueList(line, r.unit, r.values, &r.count)) {
    engine::CommandError(kMsgBadData);
  }
  return true;
}

void RefreshLists() {
  if (engine::Macro.Depth == 0) program::ViewCalls.RequestViewRefresh();
}

bool ReadFailed() { return engine::Eng.ErrorFlag != 0; }

}  // namespace

using namespace engine;

void CmdMove(CommandLine& line) {
  RangeArgs r;
  if (!ParseRange(line, r, false, RangeTail::Destination)) return;
  // The copy takes a 32-bit count, and a length of 2^32 would be cut to 0.
  if (r.length > 0xFFFFFFFFull) CommandError(kMsgBadAddress);
  RequireRangeFitsAddressSpace(r.destination, r.length);
  const uint32_t count = static_cast<uint32_t>(r.length);
  // Overlap decides the direction. Moving 1000-10FF to 1010 upward from the first byte would
  // overwrite 1010 before it was read, so the copy starts with 10FF to 110F and runs down. A lower
  // destination needs the opposite order.
  if (r.destination > r.start)
    CopyTargetMemory(r.destination + count - 1, r.end, count, 1);
  else
    CopyTargetMemory(r.destination, r.start, count, 0);
  AfterTargetWriteHook();
  RefreshLists();
}

void CmdFill(CommandLine& line) {
  RangeArgs r;
  if (!ParseRange(line, r, true, RangeTail::Values)) return;
  if (r.length > 0xFFFFFFFFull) CommandError(kMsgBadAddress);
  TargetFillPattern(r.start, static_cast<uint32_t>(r.length), r.values, r.count, UnitBytes(r.unit));
  AfterTargetWriteHook();
  RefreshLists();
}

// Every match lies wholly inside the range. The range is read in blocks; a block holds the
// candidates of its first kSearchBlock bytes and the pattern's reach beyond them.
void CmdSearch(CommandLine& line) {
  RangeArgs r;
  if (!ParseRange(line, r, true, RangeTail::Values)) return;
  const int size = UnitBytes(r.unit);
  uint8_t pattern[kMaxListValues * 4];
  // The pattern is laid out as the target stores it: the word 1234 becomes 34 12, so memcmp can
  // work on raw bytes.
  for (int i = 0; i < r.count; ++i) StoreLittleEndian(pattern + i * size, r.values[i], size);
  const uint32_t patternBytes = static_cast<uint32_t>(r.count * size);
  // Words and dwords are tried at every second byte counted from the start of the range, so an odd
  // start gives odd candidates.
  const uint32_t step = r.unit == 'B' ? 1 : 2;
  uint8_t block[kSearchBlock + sizeof pattern];
  program::StartListing();
  bool found = false, stopped = false;
  // The 64-bit base can pass FFFFFFFF without wrapping, which ends a search that reaches the top
  // of memory.
  for (uint64_t base = r.start; !stopped && base + patternBytes - 1 <= r.end; base += kSearchBlock) {
    if (CheckBreakKey()) break;
    // With a two-byte pattern and base 1000, candidates run to 13FF and the read to 1400, so a
    // match across the block border is seen.
    const uint64_t last = std::min<uint64_t>(r.end, base + kSearchBlock - 1 + patternBytes - 1);
    const uint32_t n = static_cast<uint32_t>(last - base + 1);
    Eng.ErrorFlag = 0;
    ReadTargetBlock(block, static_cast<uint32_t>(base), static_cast<uint16_t>(n));
    if (ReadFailed()) return;
    // The first limit leaves later candidates to the next block, so no match is listed twice; the
    // second keeps the pattern inside a short last block.
    for (uint32_t at = 0; at < kSearchBlock && at + patternBytes <= n; at += step) {
      if (std::memcmp(block + at, pattern, patternBytes) != 0) continue;
      if (program::NextListingLine()) {
        stopped = true;
        break;
      }
      engine::ConsolePrintf("%08lx ", base + at);
      found = true;
    }
  }
  if (!found && !stopped) line.Fail(kMsgSearchNotFound);
}

void CmdCompare(CommandLine& line) {
  RangeArgs r;
  if (!ParseRange(line, r, false, RangeTail::Destination)) return;
  RequireRangeFitsAddressSpace(r.destination, r.length);
  PrintMessageId(kMsgCompareStart);
  program::StartListing();
  bool differs = false;
  uint8_t first[kCompareBlock], second[kCompareBlock];
  // Counting in 64 bits lets a full 2^32-byte range finish, so the length needs no limit as in
  // CmdMove.
  for (uint64_t done = 0; done < r.length; done += kCompareBlock) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kCompareBlock, r.length - done));
    const uint32_t a = r.start + static_cast<uint32_t>(done), b = r.destination + static_cast<uint32_t>(done);
    // One clear covers both reads: if either fails, the command ends without a closing message.
    Eng.ErrorFlag = 0;
    ReadTargetBlock(first, a, static_cast<uint16_t>(n));
    ReadTargetBlock(second, b, static_cast<uint16_t>(n));
    if (ReadFailed()) return;
    for (uint32_t i = 0; i < n; ++i) {
      if (first[i] == second[i]) continue;
      differs = true;
      if (program::NextListingLine()) {
        PrintMessageId(kMsgCompareEnd);
        return;
      }
      engine::ConsolePrintf("%08lx  %02x  %02x  %08lx ", a + i, first[i], second[i], b + i);
    }
  }
  PrintMessageId(differs ? kMsgCompareEnd : kMsgCompareOk);
}

}  // namespace target
