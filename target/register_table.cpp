// The register table, its transfers to and from the link's register cache, and how a
// register is named and printed.
#include "target/register_table.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "target/monitor_link_state.h"
#include "target/monitor_wire.h"
#include "target/target_client.h"

namespace target {

// Keeps a local copy of the target's registers, moves it over the link and turns it into console
// text. Reads fill both Current and Previous, edits change only Current, and a write sends the
// registers whose two values differ and then makes them equal. The print functions work from
// Current alone: they show what the last read or edit left and cause no link traffic. Register
// numbers are positions in RegisterTable throughout.
RegisterValueWords RegisterValues;
RegisterHookTable RegisterHooks;

// The position of an entry is its register number, so the order must agree with constants such as
// kRegisterPc (32) and kRegisterPsw (38). For a system register linkIndex is 33 plus the number in
// its alias, not the position: DPC, number 16, stands at position 41 but has link index 49.
const RegisterEntry RegisterTable[kRegisterCount] = {
    {"R0", "", kRegisterReadOnly, 0},   {"R1", "", 0, 1},    {"R2", "hp", 0, 2},   {"R3", "sp", 0, 3},
    {"R4", "gp", 0, 4},                 {"R5", "tp", 0, 5},  {"R6", "", 0, 6},     {"R7", "", 0, 7},
    {"R8", "", 0, 8},                   {"R9", "", 0, 9},    {"R10", "", 0, 10},   {"R11", "", 0, 11},
    {"R12", "", 0, 12},                 {"R13", "", 0, 13},  {"R14", "", 0, 14},   {"R15", "", 0, 15},
    {"R16", "", 0, 16},                 {"R17", "", 0, 17},  {"R18", "", 0, 18},   {"R19", "", 0, 19},
    {"R20", "", 0, 20},                 {"R21", "", 0, 21},  {"R22", "", 0, 22},   {"R23", "", 0, 23},
    {"R24", "", 0, 24},                 {"R25", "", 0, 25},  {"R26", "", 0, 26},   {"R27", "", 0, 27},
    {"R28", "", 0, 28},                 {"R29", "", 0, 29},  {"R30", "", 0, 30},   {"R31", "lp", 0, 31},
    {"PC", "", 0, 32},                  {"EIPC", "0", 0, 33}, {"EIPSW", "1", kRegisterBitFields, 34},
    {"FEPC", "2", 0, 35},               {"FEPSW", "3", kRegisterBitFields, 36},
    {"ECR", "4", kRegisterReadOnly, 37}, {"PSW", "5", kRegisterBitFields, 38},
    {"PIR", "6", kRegisterReadOnly, 39}, {"TKCW", "7", kRegisterReadOnly, 40}, {"DPC", "16", 0, 49},
    {"DPSW", "17", kRegisterBitFields, 50}, {"HCCW", "31", 0, 64},
};

// Printed in this order for each register of kind kRegisterBitFields, so EIPSW, FEPSW and DPSW
// share the layout of PSW.
const RegisterBitField PswBitFields[kPswFieldCount] = {
    {"IL", 0x000F0000}, {"NP", 0x8000}, {"EP", 0x4000}, {"ID", 0x1000}, {"DP", 0x0800},
    {"SAT", 0x0400},    {"C", 0x0008},  {"O", 0x0004},  {"S", 0x0002},  {"Z", 0x0001},
};

namespace {

bool ValidRegister(int reg) { return reg >= 0 && reg < kRegisterCount; }

// Overwrites Current too, so an edit not yet written is lost. On a link error both values stay as
// they were. The caller has checked reg.
uint32_t ReadOne(int reg) {
  uint32_t value = 0;
  uint32_t code = VxeGetReg(TargetClient.Handle, RegisterTable[reg].linkIndex, &value);
  if (code != 0) return ReportTargetError(code);
  RegisterValues.Current[reg] = RegisterValues.Previous[reg] = value;
  return 0;
}

uint32_t WriteOne(int reg) {
  const uint32_t value = RegisterValues.Current[reg];
  if (value == RegisterValues.Previous[reg]) return 0;
  uint32_t code = VxeSetReg(TargetClient.Handle, RegisterTable[reg].linkIndex, value);
  if (code != 0) return ReportTargetError(code);
  // Updated only once the link has accepted the value: after a failure the two still differ, and
  // the next write tries again.
  RegisterValues.Previous[reg] = value;
  return 0;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of word when text begins with it (ignoring case) and the word ends there.
size_t MatchWord(const char* text, const char* word) {
  size_t n = std::strlen(word);
  if (n == 0) return 0;
  for (size_t i = 0; i < n; ++i) {
    // A text shorter than the word differs at its terminating zero, so the loop does not read past
    // its end.
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i]))) return 0;
  }
  // Keeps R1 from matching the start of R10: the character after the match is a digit, so the word
  // has not ended.
  return IsWordChar(text[n]) ? 0 : n;
}

// Appends " NAME:bits" for each field of a bit-field register.
void AppendBitFields(uint32_t value, char* out, size_t size) {
  // The fields go behind the text already in out, which must therefore be a terminated string.
  size_t used = std::strlen(out);
  for (const RegisterBitField& field : PswBitFields) {
    int n = engine::FormatToBuffer(out + used, size - used, " %s:", field.name);
    used += static_cast<size_t>(n);
    // Runs from the high bit down and prints just the bits inside the mask, so IL (0x000F0000)
    // gives four digits. A value of 0x00028001 starts with IL:0010 NP:1 EP:0 and ends with Z:1.
    for (int bit = 31; bit >= 0; --bit) {
      const uint32_t b = 1u << bit;
      if (!(field.mask & b) || used + 1 >= size) continue;
      out[used++] = (value & b) ? '1' : '0';
    }
    out[used] = 0;
  }
}

}  // namespace

uint32_t RegisterValue(int reg) { return ValidRegister(reg) ? RegisterValues.Current[reg] : 0; }

void SetRegisterValue(int reg, uint32_t value) {
  if (ValidRegister(reg)) RegisterValues.Current[reg] = value;
}

// Clears the display options, the row groups and Layout64 along with the values; RegisterHooks is
// left alone.
void ResetRegisterTable() { RegisterValues = RegisterValueWords{}; }

bool CpuVariantHasHccw() { return MonitorLink.boardKind == kBoardKindV831; }

uint32_t ReadRegisters(int reg) {
  // Any negative number means all registers. One past the end returns 0, the same as success,
  // without using the link.
  if (reg >= 0) return ValidRegister(reg) ? ReadOne(reg) : 0;
  // Read into a local array first, so that a failed transfer leaves the table unchanged.
  uint32_t values[kVxeRegisterCount] = {};
  uint32_t code = VxeReadAllReg(TargetClient.Handle, values);
  if (code != 0) return ReportTargetError(code);
  // Copied by position, without linkIndex, so the link must deliver the words in table order.
  std::memcpy(RegisterValues.Previous, values, sizeof values);
  std::memcpy(RegisterValues.Current, values, sizeof values);
  return 0;
}

uint32_t WriteRegisters(int reg) {
  if (reg >= 0) return ValidRegister(reg) ? WriteOne(reg) : 0;
  // Stops at the first failure. Registers before it are already written and marked so; a repeated
  // call skips them and resumes at the one that failed.
  for (int r = 0; r < kRegisterCount; ++r) {
    if (uint32_t code = WriteOne(r); code != 0) return code;
  }
  return 0;
}

uint32_t WriteCallRegisters() {
  for (int r : {kRegisterPc, 1, 2}) {
    if (uint32_t code = WriteOne(r); code != 0) return code;
  }
  return 0;
}

uint32_t ReadCallRegisters() {
  for (int r : {kRegisterPc, 1, 2}) {
    if (uint32_t code = ReadOne(r); code != 0) return code;
  }
  return 0;
}

// Register 0 is a valid result, so callers must compare with -1. A system register also answers to
// its number: the text "5" gives PSW, register 38. Without a match *length is not touched.
int FindRegisterName(const char* text, int* length) {
  for (int reg = kRegisterCount - 1; reg >= 0; --reg) {
    size_t n = MatchWord(text, RegisterTable[reg].name);
    if (n == 0) n = MatchWord(text, RegisterTable[reg].alias);
    if (n != 0) {
      if (length) *length = static_cast<int>(n);
      return reg;
    }
  }
  return -1;
}

void FormatRegisterLabel(int reg, char* out, size_t size) {
  // No range check here or in FormatRegisterText: reg must be 0 to 43.
  const RegisterEntry& e = RegisterTable[reg];
  if (e.alias[0])
    engine::FormatToBuffer(out, size, "%s(%s)", e.name, e.alias);
  else
    engine::FormatToBuffer(out, size, "%s", e.name);
}

void FormatRegisterText(int reg, int context, char* out, size_t size) {
  char label[24];
  FormatRegisterLabel(reg, label, sizeof label);
  // With R3 at 0x1000 and Layout64 off, the window form is " R3(sp)  = 00001000  "; the console
  // form pads the label to 16 characters and has no equals sign.
  const char* format = context == 0 ? " %-16s" : reg < kFirstSystemRegister ? " %-8s= " : "%-16s= ";
  int used = engine::FormatToBuffer(out, size, format, label);
  engine::FormatToBuffer(out + used, size - static_cast<size_t>(used),
                         RegisterValues.Layout64 ? "        %08lX  " : "%08lX  ", RegisterValues.Current[reg]);
  if (RegisterTable[reg].editKind == kRegisterBitFields) AppendBitFields(RegisterValues.Current[reg], out, size);
}

void PrintRegisterSet() {
  const uint32_t* v = RegisterValues.Current;
  if (RegisterValues.Layout64) {
    char text[160];
    for (int reg = 0; reg < kRegisterPc; reg += 2) {
      engine::PutChar('\n');
      FormatRegisterText(reg, 0, text, sizeof text);
      engine::PutString(text);
      FormatRegisterText(reg + 1, 0, text, sizeof text);
      engine::PutString(text);
    }
    engine::ConsolePrintf("\n PC      = %08lX", v[kRegisterPc]);
    return;
  }
  // Each column heads four registers, so the first one holds R0, R8, R16 and R24. The seven
  // leading blanks match the width of a row label such as "R 8-15:".
  engine::PutString("\n       R0 / R8  R1 / R9  R2 /R10  R3 /R11  R4 /R12  R5 /R13  R6 /R14  R7 /R15");
  engine::PutString("\n       R16/R24  R17/R25  R18/R26  R19/R27  R20/R28  R21/R29  R22/R30  R23/R31");
  for (int reg = 0; reg < kRegisterPc; ++reg) {
    if (reg % 8 == 0) engine::ConsolePrintf("\nR%2d-%2d:", reg, reg + 7);
    engine::ConsolePrintf("%08lX ", v[reg]);
  }
  engine::ConsolePrintf("\n    PC:%08lX", v[kRegisterPc]);
}

void PrintSystemRegisters() {
  // A bit-field register needs the most room: 35 characters for label and value with Layout64 on,
  // and 50 for the ten fields.
  char text[160];
  for (int reg = kFirstSystemRegister; reg < kRegisterCount; ++reg) {
    engine::PutChar('\n');
    FormatRegisterText(reg, 0, text, sizeof text);
    engine::PutString(text);
  }
}

// Gives the table's copy; nothing is fetched from the target.
uint32_t ReadProgramCounter() { return RegisterValues.Current[kRegisterPc]; }

}  // namespace target
