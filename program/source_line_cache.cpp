// The ring of the last 155 source lines shown in the code view, kept as one run of
// consecutive line numbers that grows at either end.
#include <cstring>

#include "host/codepage.h"
#include "program/source_files.h"

namespace program {

// Keeps shown source lines by number so they can be looked up again from memory. The slots from
// Head round to Tail hold lines First to Last in order, and storing a neighbour of either end
// extends that run. ResetSourceCache must come before lines of another file are stored, because
// lookups go by number alone.
SourceLineCacheWords LineCache;

namespace {

uint16_t Step(uint16_t slot, int by) {
  // Adding the slot count first lets a step back from slot 0 land on the last slot.
  return static_cast<uint16_t>((slot + kCachedLineSlots + by) % kCachedLineSlots);
}

void Fill(uint16_t slot, const char* text, uint32_t length) {
  CachedLine& line = LineCache.Slots[slot];
  if (length > kSourceLineMax) length = kSourceLineMax;
  line.length = static_cast<uint16_t>(length);
  if (length) std::memcpy(line.text, text, length);
}

bool SameFile(const char* a, const char* b) { return host::SameNameIgnoringCase(a, b); }

}  // namespace

void ResetSourceCache(const char* file) {
  if (!file) file = "";
  if (!LineCache.Empty && SameFile(file, LineCache.File)) return;
  std::strncpy(LineCache.File, file, sizeof LineCache.File - 1);
  LineCache.File[sizeof LineCache.File - 1] = 0;
  LineCache.Empty = true;
}

void CacheSourceLine(uint32_t line, const char* text, uint32_t length) {
  // A line already held keeps its stored text; the new text is ignored.
  if (!LineCache.Empty && line >= LineCache.First && line <= LineCache.Last) return;
  if (!LineCache.Empty && LineCache.First > 0 && line == LineCache.First - 1) {
    LineCache.Head = Step(LineCache.Head, -1);
    if (LineCache.Head == LineCache.Tail) {  // full: the last line drops
      LineCache.Tail = Step(LineCache.Tail, -1);
      --LineCache.Last;
    }
    LineCache.First = line;
    Fill(LineCache.Head, text, length);
    return;
  }
  if (!LineCache.Empty && line == LineCache.Last + 1) {
    LineCache.Tail = Step(LineCache.Tail, 1);
    if (LineCache.Tail == LineCache.Head) {  // full: the first line drops
      LineCache.Head = Step(LineCache.Head, 1);
      ++LineCache.First;
    }
    LineCache.Last = line;
    Fill(LineCache.Tail, text, length);
    return;
  }
  // A line touching neither end discards the whole run, since a gap would break the lookup's
  // arithmetic.
  LineCache.Empty = false;
  LineCache.First = LineCache.Last = line;
  LineCache.Head = LineCache.Tail = 0;
  Fill(0, text, length);
}

const CachedLine* CachedSourceLine(uint32_t line) {
  if (LineCache.Empty || line < LineCache.First || line > LineCache.Last) return nullptr;
  return &LineCache.Slots[(line - LineCache.First + LineCache.Head) % kCachedLineSlots];
}

}  // namespace program
