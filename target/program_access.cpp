/*
 * Fills a table of functions through which the program model reaches target memory, registers and
 * address checks, and hands target control a hook in the other direction. The entries are in place
 * only once InstallProgramAccess has run.
 */
#include "target/program_access.h"

#include "program/target_access.h"
#include "program/watch_list.h"
#include "target/address_range.h"
#include "target/board_config.h"
#include "target/disassembler_tables.h"
#include "target/register_table.h"
#include "target/run_control_engine.h"
#include "target/target_memory.h"

namespace target {

// Both sides number the program counter themselves; a difference stops the build.
static_assert(program::kProgramCounterRegister == kRegisterPc);

void InstallProgramAccess() {
  program::TargetAccessTable& t = program::TargetAccess;
  t.ReadByte = ReadTargetByte;
  t.ReadWord = ReadTargetWord;
  t.ReadDword = ReadTargetDword;
  t.WriteByte = WriteTargetByte;
  t.WriteWord = WriteTargetWord;
  t.WriteDword = WriteTargetDword;
  t.WriteBlock = WriteTargetBlock;
  // Reads the field at each call, so the current error kind is seen.
  t.AccessErrorKind = [] { return TargetMemory.AccessErrorKind; };
  t.SetAccessErrorKind = [](uint16_t kind) { TargetMemory.AccessErrorKind = kind; };
  t.RangeFitsAddressSpace = RangeFitsAddressSpace;
  t.RangeIsMapped = RangeIsMapped;
  t.RegisterValue = RegisterValue;
  t.SetRegisterValue = SetRegisterValue;
  // A number outside the table gives null, which callers must expect.
  t.RegisterName = [](int n) { return n >= 0 && n < kRegisterCount ? RegisterTable[n].name : nullptr; };
  t.RegisterAlias = LookupRegisterAlias;
  t.ProgramCounter = ReadProgramCounter;
  // INIT deletes every watch.
  InitHooks.DeleteAllWatches = program::DeleteAllWatches;
}

}  // namespace target
