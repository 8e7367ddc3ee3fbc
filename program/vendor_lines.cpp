// ReadVendorLines: ".vline" records of 16 bytes. A record of line 0 starts a function: its
// address selects the unit, whose module takes the lines, and the function's block; the
// records after it give the lines, the first at the block's start, the others at the
// function's address plus their offset.
#include <vector>

#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_store.h"
#include "program/vendor_debug.h"

namespace program {

namespace {

constexpr uint32_t kLineRecordBytes = 16;
constexpr uint32_t kSkippedAddress = 1;

struct VendorLineWords {
  uint32_t unit = 0;  // scope entry + 1 of the unit whose module is open, 0 = none
  bool function = false, first = false;
  uint32_t functionAddress = 0, blockStart = 0;
};

// The block that starts the function: the first block of the unit holding the address.
uint32_t FunctionStart(uint32_t unit, uint32_t address) {
  uint32_t i = unit;
  while (i < Scopes.Count && ScopeRecord(i)->kind == kScopeStatic) ++i;
  const uint32_t block = FindScopeEntry(i, kScopeBlock, address);
  return block ? static_cast<uint32_t>(ScopeRecord(block - 1)->value) : address;
}

}  // namespace

int ReadVendorLines() {
  const ElfSectionMap& m = Elf.Sections;
  if (m.line.size == 0) return kLoadOk;
  std::vector<uint8_t> bytes;
  if (!LoaderReadRange(kHandleDebug, m.line, bytes)) return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  VendorLineWords w;
  int code = kLoadOk;
  for (uint32_t at = 0; at < bytes.size() && code == kLoadOk; at += kLineRecordBytes) {
    if (bytes.size() - at < kLineRecordBytes) {
      code = kLoadFormatError;  // a partial record
      break;
    }
    const uint8_t* p = bytes.data() + at;
    const uint32_t line = GetU32(p), address = GetU32(p + 4), offset = GetU32(p + 8);
    if (line != 0) {
      if (!w.function) continue;
      const uint32_t where = w.first ? w.blockStart : w.functionAddress + offset;
      w.first = false;
      if (AddLineEntry(line, where) != 0) code = kLoadAreaFull;
      continue;
    }
    w.function = false;
    if (address == kSkippedAddress) continue;
    const ScopeEntry* unit = w.unit ? ScopeRecord(w.unit - 1) : nullptr;
    if (!unit || !AddressInRange(address, static_cast<uint32_t>(unit->value), unit->length)) {
      const uint32_t found = FindScopeEntry(0, kScopeUnit, address);
      if (!found) {
        code = kLoadFormatError;  // outside every unit
        break;
      }
      if (w.unit) EndModule();
      w.unit = 0;
      char name[kFileNameSize];
      FetchText(ScopeRecord(found - 1)->name, name, sizeof name);
      if (BeginModule(name, nullptr) != 0) {
        code = kLoadAreaFull;
        break;
      }
      w.unit = found;
      LoadHooks.SetCodeViewSource();
    }
    w.function = true;
    w.first = true;
    w.functionAddress = address;
    w.blockStart = FunctionStart(w.unit, address);
  }
  if (w.unit) EndModule();
  return code;
}

}  // namespace program
