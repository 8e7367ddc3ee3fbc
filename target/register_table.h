#pragma once
// The engine's copy of the target's 44 registers: their names, aliases and edit kinds, the
// current and last-known-in-target values, the transfers to and from the link's register
// cache, and the one option callback that serves the console, the register window and the
// register edit dialog.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/command_line.h"
#include "host/hook.h"
#include "target/run_control_engine.h"

namespace target {

constexpr int kRegisterCount = 44;
constexpr int kRegisterPc = 32;
constexpr int kFirstSystemRegister = 33;
constexpr int kSystemRegisterCount = 11;
// Rows of the register window's system-register group (header row and 11 registers).
constexpr int kSystemRegisterRows = 12;
constexpr int kRegisterEcr = 37;
constexpr int kRegisterPsw = 38;

// Edit kinds.
enum : uint16_t { kRegisterEditable = 0, kRegisterReadOnly = 1, kRegisterBitFields = 3, kRegisterLocked = 4 };

struct RegisterEntry {
  const char* name;
  const char* alias;  // the other name, or the system register's number; "" when none
  uint16_t editKind;
  uint16_t linkIndex;  // index of VxeGetReg / VxeSetReg
};
extern const RegisterEntry RegisterTable[kRegisterCount];

struct RegisterBitField {
  const char* name;
  uint32_t mask;
};
constexpr int kPswFieldCount = 10;
extern const RegisterBitField PswBitFields[kPswFieldCount];

struct RegisterValueWords {
  uint32_t Current[kRegisterCount] = {};
  // The last value known to be in the target (read from it or written to it).
  uint32_t Previous[kRegisterCount] = {};
  // Register window: bit 0 the decimal value as well, bit 1 the dword at the value, bit 2 the
  // symbol at the value.
  uint16_t DisplayOptions = 0;
  // Register window row groups: bit 0 system registers, bit 2 floating point, bit 4 extra.
  uint16_t RowGroups = 0;
  bool Layout64 = false;
};
extern RegisterValueWords RegisterValues;

// Where the register code reaches the dialogs of the front end and the code view. A hook not
// installed does nothing (GetDialogItemText then reads an empty text).
struct RegisterHookTable {
  host::Hook<void(int window, int item, const char* text)> SetDialogItemText{"SetDialogItemText"};
  host::Hook<void(int window, int item, char* text, size_t size)> GetDialogItemText{"GetDialogItemText"};
  // The edit dialog of one register with the title given; true when the user confirmed it.
  host::Hook<bool(int window, int reg, const char* title)> EditRegisterDialog{"EditRegisterDialog"};
  host::Hook<void()> RefreshRegisterWindow{"RefreshRegisterWindow"};
  // Moves the code view to the address and redraws it.
  host::Hook<void(uint32_t address)> ShowCodeAt{"ShowCodeAt"};
  // Whether the target is stopped, for the register window's symbol column. Not built: stopped.
  host::Hook<bool()> TargetStopped{"TargetStopped", [] { return true; }};
  // The symbol text at a value (the register window's symbol column), or null.
  host::Hook<const char*(uint32_t value)> SymbolAt{"SymbolAt"};
  // The dword at a target address, or nothing where it could not be read (the register
  // window's memory column, shown only once this is installed).
  host::Hook<std::optional<uint32_t>(uint32_t address)> ReadDword{"ReadDword"};
};
extern RegisterHookTable RegisterHooks;

// Operations of RegisterOption.
enum : int {
  kRegOpToDialog = 0, kRegOpFromDialog = 2, kRegOpEditDialog = 4, kRegOpPrint = 5,
  kRegOpAskValue = 6, kRegOpTransfer = 7,
};
// Actions of the transfer operation.
enum : int { kRegWrite = 1, kRegRead = 2, kRegClear = 3, kRegIncrement = 4, kRegDecrement = 5 };

int RegisterOption(int window, int item, int operation, int reg);

// The register named at the line's position: its number, or -1 (with the error flag set by an
// assignment) when the text names none. With assign, the "_name=value" form, whose value is
// stored (message 1 for a bad or read-only one).
int ParseRegisterWord(engine::CommandLine& line, bool assign);

// Transfers between the table and the link; reg -1 = all. Errors are reported through the
// client; the result is the error code of the first failure, 0 when none.
uint32_t ReadRegisters(int reg);
uint32_t WriteRegisters(int reg);
// Only PC, r1 and r2: what a run continued after a system call needs.
uint32_t WriteCallRegisters();
uint32_t ReadCallRegisters();

// The CPU-variant flag: set when the board reported the V831, whose system register 31 is
// HCCW; clear for a variant with system registers 24 and 25 in its place.
bool CpuVariantHasHccw();

// The register whose name or alias begins the text (compared ignoring case, from the last
// entry down); the name's length in *length. -1 when none.
int FindRegisterName(const char* text, int* length);

// "NAME(alias)" or "NAME".
void FormatRegisterLabel(int reg, char* out, size_t size);
// One register as the console prints it (context 0), or as the register window does (1).
void FormatRegisterText(int reg, int context, char* out, size_t size);
void PrintRegisterSet();
void PrintSystemRegisters();

// Register window rows.
int LayoutRegisterRows();
// The text of a row; false for a row outside the layout.
bool FormatRegisterRow(int row, char* out, size_t size);
// Edits (action 0), clears, increments or decrements the register of a row: 0 when the row
// holds no register that can be changed.
int RegisterRowAction(int row, int action);

uint32_t RegisterValue(int reg);
void SetRegisterValue(int reg, uint32_t value);

// Back to the state after load.
void ResetRegisterTable();

}  // namespace target
