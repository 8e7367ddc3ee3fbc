// RegisterOption and what is built on it: the R, STAT and NDP commands, the register
// assignment line, the interactive edit, and the rows of the register window.
#include <cctype>
#include <cstring>
#include <optional>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/line_editor.h"
#include "engine/option_hooks.h"
#include "engine/option_parsers.h"
#include "host/messages.h"
#include "target/command_handlers.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"

namespace target {

namespace {

using enum host::MessageId;
constexpr int kRowGeneralEnd = kRegisterPc + 1;  // rows 0-32: R0-R31, PC
constexpr int kDialogTextSize = 128;

bool IsReadOnly(int reg) {
  const uint16_t kind = RegisterTable[reg].editKind;
  return kind == kRegisterReadOnly || kind == kRegisterLocked;
}

// A hexadecimal number with optional blanks around it; false when there is anything else.
bool ParseHexText(const char* text, uint32_t& value) {
  while (*text == ' ' || *text == '\t') ++text;
  uint32_t v = 0;
  int digits = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*text)); ++text, ++digits) {
    const int c = std::toupper(static_cast<unsigned char>(*text));
    v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  while (*text == ' ' || *text == '\t') ++text;
  if (digits == 0 || digits > 8 || *text != 0) return false;
  value = v;
  return true;
}

// The dialog's text as hexadecimal: 1 when it was read into value; otherwise 0 with the error
// flag set. The registers are 32-bit: a value with more digits than that is refused.
int ReadDialogValue(char* text, uint32_t& value) {
  engine::CommandLine line(text);
  engine::SkipBlanks(line);
  uint32_t low = 0, high = 0;
  if (engine::ParseHex64(line, &low, &high) == 0) {
    engine::SkipBlanks(line);
    if (high != 0 || *line.pos != 0) engine::Eng.ErrorFlag = kMsgBadData;
  }
  if (engine::Eng.ErrorFlag) return 0;
  value = low;
  return 1;
}

void ShowCodeAt(uint32_t address) {
  RegisterHooks.ShowCodeAt(address);
}

// Writes a new value to the target and reads it back; moves the code view when PC changed.
void StoreRegister(int reg, uint32_t value) {
  const uint32_t before = RegisterValues.Current[reg];
  RegisterValues.Current[reg] = value;
  if (WriteRegisters(reg) == 0) ReadRegisters(reg);
  if (reg == kRegisterPc && RegisterValues.Current[reg] != before) ShowCodeAt(RegisterValues.Current[reg]);
}

// The "_name=value" form at the line's position (the '_' may be left out).
int AssignFromLine(engine::CommandLine& line) {
  engine::SkipBlanks(line);
  char*& p = line.pos;
  if (*p == '_') ++p;
  int length = 0;
  const int reg = FindRegisterName(p, &length);
  if (reg < 0) {
    engine::Eng.ErrorFlag = 1;
    return -1;
  }
  p += length;
  engine::SkipBlanks(line);
  if (*p != '=' || IsReadOnly(reg)) {
    line.Fail(kMsgBadData);
    return reg;
  }
  ++p;
  const uint32_t value = static_cast<uint32_t>(engine::ParseValue(line));
  engine::SkipBlanks(line);
  if (engine::Eng.ErrorFlag || *p != 0) {
    line.Fail(kMsgBadData);
    return reg;
  }
  StoreRegister(reg, value);
  return reg;
}

// Prints the register and asks for a new value: 1 when the user ended the edit.
int AskValue(int reg) {
  if (IsReadOnly(reg)) return 0;
  const uint32_t value = RegisterValues.Current[reg];
  if (reg <= kRegisterPc)
    engine::ConsolePrintf("\n%-4s=(dec)%11ld   (hex)%08lX   ", RegisterTable[reg].name, value, value);
  else
    engine::ConsolePrintf("\n%-8s= %08lX    ", RegisterTable[reg].name, value);
  char line[engine::kLineSize] = {};
  engine::ReadEditedLine(line, sizeof line);
  const char* text = line;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == 0 || std::strcmp(text, ".") == 0) return 1;
  uint32_t entered = 0;
  if (!ParseHexText(text, entered)) {
    engine::ReportError(kMsgBadData);
    return 1;
  }
  StoreRegister(reg, entered);
  return 0;
}

int Transfer(int reg, int action) {
  switch (action) {
    case kRegWrite: return static_cast<int>(WriteRegisters(reg));
    case kRegRead: return static_cast<int>(ReadRegisters(reg));
    case kRegClear:
    case kRegIncrement:
    case kRegDecrement: {
      if (reg < 0 || reg >= kRegisterCount) return 0;
      uint32_t& v = RegisterValues.Current[reg];
      v = action == kRegClear ? 0 : action == kRegIncrement ? v + 1 : v - 1;
      if (uint32_t code = WriteRegisters(reg); code != 0) return static_cast<int>(code);
      return static_cast<int>(ReadRegisters(reg));
    }
    default: return 0;
  }
}

int EditDialog(int window, int reg) {
  if (reg < 0 || reg >= kRegisterCount || IsReadOnly(reg)) return 0;
  char title[24];
  FormatRegisterLabel(reg, title, sizeof title);
  if (!RegisterHooks.EditRegisterDialog(window, reg, title)) return 0;
  if (WriteRegisters(reg) == 0) ReadRegisters(reg);
  RegisterHooks.RefreshRegisterWindow();
  return 1;
}

// R and STAT with a register named: the interactive edit from it to the end of its group.
void EditFrom(int reg) {
  const int last = reg <= kRegisterPc ? kRegisterPc : kRegisterCount - 1;
  for (int r = reg; r <= last; ++r) {
    if (AskValue(r)) return;
  }
}

}  // namespace

int ParseRegisterWord(engine::CommandLine& line, bool assign) {
  if (assign) return AssignFromLine(line);
  engine::SkipBlanks(line);
  return FindRegisterName(line.pos, nullptr);
}

int RegisterOption(int window, int item, int operation, int reg) {
  const bool valid = reg >= 0 && reg < kRegisterCount;
  switch (operation) {
    // As the callback of an option dialog: 1 when done, 0 when the dialog must stay open.
    case kRegOpToDialog: {
      if (!valid) return 1;
      char text[16];
      engine::FormatToBuffer(text, "%08lX", RegisterValues.Current[reg]);
      RegisterHooks.SetDialogItemText(window, item, text);
      return 1;
    }
    case kRegOpFromDialog: {
      if (!valid) return 1;
      char text[kDialogTextSize + 1] = {};
      RegisterHooks.GetDialogItemText(window, item, text, sizeof text);
      text[kDialogTextSize] = 0;
      return ReadDialogValue(text, RegisterValues.Current[reg]);
    }
    case kRegOpEditDialog: return EditDialog(window, item == 256 ? reg + kFirstSystemRegister : reg);
    case kRegOpPrint: {
      if (reg == -1) {
        PrintRegisterSet();
        return 0;
      }
      const int r = item == 256 ? reg + kFirstSystemRegister : reg;
      if (r < 0 || r >= kRegisterCount) return 0;
      char text[160];
      FormatRegisterText(r, 0, text, sizeof text);
      engine::PutString(text);
      return 0;
    }
    case kRegOpAskValue: return valid ? AskValue(reg) : 1;
    case kRegOpTransfer: return item == 0 ? kSystemRegisterRows : Transfer(reg, item);
    default: return 0;
  }
}

namespace {

// A register row whose value the failed link could not give: its label and "????????".
void MarkValueUnread(char* out, size_t size) {
  char* value = std::strstr(out, "= ");
  if (!value) return;
  value += 2;
  while (*value == ' ') ++value;
  const size_t at = static_cast<size_t>(value - out);
  if (at + 8 < size) {
    std::memcpy(value, "????????", 8);
    value[8] = 0;
  }
}

}  // namespace

int LayoutRegisterRows() {
  int rows = kRowGeneralEnd;
  if (RegisterValues.RowGroups & 1) rows += kSystemRegisterRows;
  if (RegisterValues.RowGroups & 16) ++rows;
  if (RegisterValues.RowGroups & 4) ++rows;
  return rows;
}

bool FormatRegisterRow(int row, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  if (row < 0 || row >= LayoutRegisterRows()) return false;
  // With the link failed the registers cannot be read back: no value stands as if it had been.
  const bool unread = TargetLinkFailed();
  if (row < kRowGeneralEnd) {
    FormatRegisterText(row, 1, out, size);
    if (unread) {
      MarkValueUnread(out, size);
      return true;
    }
    const uint32_t value = RegisterValues.Current[row];
    const uint16_t options = RegisterValues.DisplayOptions;
    size_t used = std::strlen(out);
    if (options & 1) used += static_cast<size_t>(engine::FormatToBuffer(out + used, size - used, "(%11ld)", value));
    if ((options & 2) && RegisterHooks.ReadDword.Installed()) {
      const std::optional<uint32_t> word = RegisterHooks.ReadDword(value);
      if (!word || TargetLinkFailed()) {
        engine::FormatToBuffer(out + used, size - used, " *[????????]");
        return true;
      }
      used += static_cast<size_t>(engine::FormatToBuffer(out + used, size - used, " *[%08lx]", *word));
      if (options & 1) used += static_cast<size_t>(engine::FormatToBuffer(out + used, size - used, "(%ld)", *word));
    }
    const bool stopped = RegisterHooks.TargetStopped();
    if ((options & 4) && stopped) {
      if (const char* symbol = RegisterHooks.SymbolAt(value))
        engine::FormatToBuffer(out + used, size - used, " %s", symbol);
    }
    return true;
  }
  if (RegisterValues.RowGroups & 1) {
    const int system = row - kRowGeneralEnd - 1;  // the header row first
    if (system >= 0 && system < kSystemRegisterCount) {
      FormatRegisterText(kFirstSystemRegister + system, 1, out, size);
      if (unread) MarkValueUnread(out, size);
    }
  }
  return true;  // header and the inert groups' rows stay empty
}

int RegisterRowAction(int row, int action) {
  if (row <= 0 || row >= LayoutRegisterRows()) return 0;
  int reg = row;
  if (row >= kRowGeneralEnd) {
    const int system = row - kRowGeneralEnd - 1;  // after the group's header row
    if (!(RegisterValues.RowGroups & 1) || system < 0 || system >= kSystemRegisterCount) return 0;
    reg = kFirstSystemRegister + system;
  }
  if (IsReadOnly(reg)) return 0;
  if (action >= kRegWrite && action <= kRegDecrement)
    RegisterOption(0, action, kRegOpTransfer, reg);
  else
    EditDialog(0, reg);
  return 1;
}

using namespace engine;

void RegisterAssign(const char* text, bool& isRegister) {
  char copy[kLineSize];
  std::strncpy(copy, text, sizeof copy - 1);
  copy[sizeof copy - 1] = 0;
  CommandLine line(copy);
  PauseTarget();
  const int reg = ParseRegisterWord(line, true);
  ResumeTarget();
  isRegister = reg >= 0;
}

void CmdRegisters(CommandLine& line) {
  // A running target's registers are the ones it started with: not shown as its own.
  if (target::RefuseWhileRunning()) return;
  SkipBlanks(line);
  const int reg = ParseRegisterWord(line, false);
  // With the link failed the registers could not be read back: their text, not old values.
  if (RefuseWhileLinkFailed()) return;
  if (reg < 0)
    RegisterOption(0, 0, kRegOpPrint, -1);
  else
    EditFrom(reg);
}

void CmdStatus(CommandLine& line) {
  if (target::RefuseWhileRunning()) return;
  SkipBlanks(line);
  const int reg = ParseRegisterWord(line, false);
  if (RefuseWhileLinkFailed()) return;
  if (reg < 0)
    PrintSystemRegisters();
  else
    EditFrom(reg);
}

// The floating-point and extra register groups have no registers on this processor: their
// callbacks print nothing.
void CmdFpuRegisters(CommandLine&) { FpuRegisterOption(0, 0, 3, 0); }
void CmdAuxRegisters(CommandLine&) { AuxRegisterOption(0, 0, 3, 0); }

}  // namespace target
