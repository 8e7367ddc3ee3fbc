#pragma once
// A range of target memory that a download or a memory image is about to write, checked whole
// before its first byte moves: it must end at or below FFFFFFFF and lie in the board's memory
// map. A refused range is reported with the address message (past the top) or with the map
// error and the range.
#include <cstdint>

namespace program {

enum class RangeVerdict : uint8_t { Writable, PastTop, OutsideMap };

RangeVerdict CheckWriteRange(uint32_t start, uint64_t length);
// Reports the verdict of a range that is not writable; sets the error flag.
void ReportRefusedRange(RangeVerdict verdict, uint32_t start, uint64_t length);

}  // namespace program
