#pragma once
// The vendor tool chain's debug sections of an ELF file: ".vdebug" records (with names in
// ".vdbstrtab") into scope entries, type records and symbol links, and ".vline" into
// modules and line entries.
//
// Every record and attribute is read inside its section: a record shorter than its header,
// an attribute past its record, a code outside the size table, a name past the string table
// or a partial line record is the format error, never a read outside.
#include <cstdint>

namespace program {

// The attribute that names a record: a u32 offset into ".vdbstrtab".
constexpr uint16_t kVendorNameAttribute = 2;
constexpr uint16_t kVendorMaxAttribute = 51;

// Data bytes that follow an attribute code (codes up to 51).
int VendorAttributeBytes(uint16_t code);

// 0, 2 format error or 3 store full.
int ReadVendorDebugInfo();
// 0, 2 (a function record outside every unit) or 3.
int ReadVendorLines();

}  // namespace program
