/*
 * Decides whether a range of target memory may be written and prints why one may not; the verdict
 * from CheckWriteRange is what ReportRefusedRange turns into a message.
 */
#include "program/download_range.h"

#include "engine/console_output.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "engine/console_printf.h"
#include "program/target_access.h"

namespace program {

RangeVerdict CheckWriteRange(uint32_t start, uint64_t length) {
  if (!TargetAccess.RangeFitsAddressSpace(start, length)) return RangeVerdict::PastTop;
  if (!TargetAccess.RangeIsMapped(start, length)) return RangeVerdict::OutsideMap;
  return RangeVerdict::Writable;
}

void ReportRefusedRange(RangeVerdict verdict, uint32_t start, uint64_t length) {
  if (verdict == RangeVerdict::PastTop) {
    engine::ReportError(host::kMsgBadAddress);
    return;
  }
  // The map error's text has no line end of its own.
  engine::PutChar('\n');
  engine::ReportError(host::kMsgMapError);
  // An empty range prints start as both ends; start 1000 with length 100 (hex) ends at 10ff.
  const uint32_t last = length == 0 ? start : static_cast<uint32_t>(start + length - 1);
  engine::ConsolePrintf(" %08lx-%08lx", start, last);
}

}  // namespace program
