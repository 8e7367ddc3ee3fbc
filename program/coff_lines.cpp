// COFF line numbers: the entries of one function, from its line pointer to the next
// function's entry (line 0) or the end of its range, made absolute by its first line.
#include "program/coff_reader.h"
#include "program/coff_symbols.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/module_lines.h"

namespace program {

namespace {

struct LineRow {
  uint32_t address;  // the function's symbol index for line 0
  uint16_t line;
};

LineRow RowAt(const uint8_t* p) { return {GetU32(p), GetU16(p + 4)}; }

}  // namespace

int CoffLineRangeOf(uint32_t pointer) {
  for (size_t i = 0; i < Coff.LineRanges.size(); ++i) {
    const FileRange& r = Coff.LineRanges[i];
    if (pointer >= r.offset && pointer - r.offset < r.size) return static_cast<int>(i);
  }
  return -1;
}

int ReadCoffLines(const CoffFunction& function, int64_t firstLine) {
  const int range = CoffLineRangeOf(function.linePointer);
  if (range < 0 || !CoffPass.unitOpen) return kLoadOk;
  std::vector<uint8_t>& bytes = Coff.LineBytes[range];
  if (bytes.empty() && !LoaderReadRange(kHandleDebug, Coff.LineRanges[range], bytes))
    return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  const uint32_t skip = function.linePointer - Coff.LineRanges[range].offset;
  const uint32_t rows = static_cast<uint32_t>((bytes.size() - skip) / kCoffLineBytes);
  if (rows == 0) return kLoadOk;
  const uint8_t* at = bytes.data() + skip;

  if (!CoffPass.moduleBegun) {
    if (BeginModule(CoffPass.unitName.c_str(), nullptr) != 0) return kLoadAreaFull;
    CoffPass.moduleBegun = true;
    LoadHooks.SetCodeViewSource();
  }
  auto add = [](int64_t line, uint32_t address) {
    const uint32_t kept = line < 1 ? 1 : line > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(line);
    return AddLineEntry(kept, address) == 0;
  };
  if (!add(firstLine + 1, function.start)) return kLoadAreaFull;
  for (uint32_t i = 1; i < rows; ++i) {
    const LineRow row = RowAt(at + i * kCoffLineBytes);
    if (row.line == 0) break;  // the next function
    if (row.address == function.start) continue;
    if (i + 1 < rows && RowAt(at + (i + 1) * kCoffLineBytes).address == row.address) continue;
    if (!add(firstLine + row.line, row.address)) return kLoadAreaFull;
  }
  return kLoadOk;
}

}  // namespace program
