// The disassembler's and the listing commands' hooks, wired to the parts that answer them.
#include "commands/disassembler_wiring.h"

#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/host_services.h"
#include "host/messages.h"
#include "program/evaluator.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/source_files.h"
#include "program/symbol_queries.h"
#include "target/disassembler_commands.h"
#include "target/disassembler_decode.h"
#include "target/disassembler_text.h"
#include "target/register_table.h"
#include "target/target_memory.h"

namespace target {

namespace {

using enum host::MessageId;

// A halfword of code through the memory layer; false when the read failed. The caller's
// memory error word is left as it was.
bool ReadCodeHalfword(uint32_t address, uint16_t* value) {
  const uint16_t saved = TargetMemory.AccessErrorKind;
  TargetMemory.AccessErrorKind = 0;
  *value = ReadTargetWord(address);
  const bool failed = TargetMemory.AccessErrorKind != 0;
  TargetMemory.AccessErrorKind = saved;
  return !failed;
}

const char* RegisterVariableText(int reg, uint32_t address) {
  return program::LocalSymbolText(address, static_cast<uint32_t>(reg), reg);
}

// The nearest of: the symbol at or below the address, the compilation unit's static
// variable at or below it, and the static scope variable at or below it.
const char* AddressSymbolText(uint32_t address, uint32_t* distance) {
  const uint32_t scopeAddress = Decoder.Address;
  program::TextHandle name = 0;
  uint32_t best = 0;
  bool found = false;
  auto consider = [&](uint32_t value, program::TextHandle handle) {
    if (value > address || (found && address - value >= best)) return;
    found = true;
    best = address - value;
    name = handle;
  };
  if (uint32_t p = program::FindSymbolByAddress(address)) {
    if (const program::SymbolEntry* e = program::SortedSymbolRecord(p - 1)) consider(e->value, e->name);
  }
  if (uint32_t i = program::FindNearestStatic(scopeAddress, address)) {
    if (const program::ScopeEntry* e = program::ScopeRecord(i)) consider(static_cast<uint32_t>(e->value), e->name);
  }
  if (uint32_t i = program::FindScopeVariable(scopeAddress, address, program::kStorageStatic)) {
    if (const program::ScopeEntry* e = program::ScopeRecord(i - 1)) consider(static_cast<uint32_t>(e->value), e->name);
  }
  if (!found) return nullptr;
  *distance = best;
  return program::SymbolOffsetText(name, static_cast<int32_t>(best), false, address);
}

bool ReadGeneralRegister(int reg, uint32_t* value) {
  if (reg < 0 || reg >= kRegisterPc) return false;
  *value = RegisterValue(reg);
  return true;
}

int CodeViewMode() { return engine::CodeView.Mode; }

void ShowDisassemblyAt(uint32_t address) {
  Listing.CodeAddress = address;
  engine::SetViewMode(engine::kViewModeDisassembly);
  engine::RedrawCodeView(0);
}

bool ReadProgramCounter(uint32_t* pc) {
  *pc = target::ReadProgramCounter();
  return true;
}

bool IsMapped(uint32_t address) { return IsMappedAddress(address) != 0; }

const char* SymbolNameAt(uint32_t address) { return program::AddressToSymbol(address, false); }

// V with a location: that file at that line in source mode.
int ShowSourceLocation(char** text) {
  const char* p = *text;
  int32_t line = 0;
  if (program::ParseLocation(p, line) != 0) return kMsgBadData;
  *text = const_cast<char*>(p);
  char file[program::kFileNameSize];
  std::strncpy(file, program::Evaluator.LocationFile, sizeof file - 1);
  file[sizeof file - 1] = 0;
  if (!program::FindModuleByName(file, 0)) {
    // A file the debug information does not name becomes a module without lines.
    intptr_t handle = program::OpenSourceFile(file);
    if (handle <= 0) return kMsgCannotOpen;
    engine::SysCloseFile(handle);
    if (program::BeginModule(file, nullptr) != 0) return kMsgDebugAreaFull;
    program::EndModule();
    program::FinishModules();
  }
  return engine::ShowSourceFileLine(file, static_cast<uint32_t>(line > 0 ? line : 1)) == 0 ? 0 : kMsgBadData;
}

bool SwitchToSourceAtPc() {
  int32_t line = 0;
  if (!program::AddressToNearestSourceLine(target::ReadProgramCounter(), line)) return false;
  engine::SwitchViewMode(engine::kViewModeSource, 0);
  return engine::CodeView.Mode == engine::kViewModeSource;
}

void ReshowCurrentSource() {
  char file[engine::kSourceNameSize];
  std::memcpy(file, engine::CodeView.SourceFileName, sizeof file);
  engine::ShowSourceInCodeView(file, engine::CodeView.RowTable[engine::CodeTopRow()] & 0xFFFF);
}

}  // namespace

void InstallDisassemblerHooks() {
  DisasmHooks.ReadCodeHalfword = ReadCodeHalfword;
  DisasmHooks.RegisterVariableText = RegisterVariableText;
  DisasmHooks.AddressSymbolText = AddressSymbolText;
  DisasmHooks.ReadGeneralRegister = ReadGeneralRegister;
  ListingHooks.CodeViewMode = CodeViewMode;
  ListingHooks.CodeViewAddress = engine::CodeViewFirstAddress;
  ListingHooks.ShowDisassemblyAt = ShowDisassemblyAt;
  ListingHooks.ReadProgramCounter = ReadProgramCounter;
  ListingHooks.IsMappedAddress = IsMapped;
  ListingHooks.SymbolNameAt = SymbolNameAt;
  ListingHooks.HasSourceLineAt = engine::HasSourceLine;
  ListingHooks.PrintSourceLineAt = engine::PrintSourceLineOf;
  ListingHooks.ShowSourceLocation = ShowSourceLocation;
  ListingHooks.SwitchToSourceAtPc = SwitchToSourceAtPc;
  ListingHooks.ReshowCurrentSource = ReshowCurrentSource;
}

}  // namespace target
