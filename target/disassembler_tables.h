#pragma once
// The fixed tables of the V830 instruction decoder: the opcode table walked in order, the
// second-halfword patterns of the 32-bit groups, the operand formats, and the names of the
// system registers and of the register aliases.
#include <cstdint>

// One row of OpcodeTable. An instruction matches when (first & mask) == (match & mask) and,
// for ext > 0, its second halfword satisfies ExtOpcodeTable[ext].
struct OpcodeEntry {
  char mnemonic[10];  // upper case, NUL-padded (a 10-letter mnemonic has no NUL)
  uint16_t match;
  uint16_t mask;
  uint16_t handler;   // index into OperandHandlerTable
  uint16_t format;    // index into OperandFormat, 0 = no operands
  int16_t ext;        // ExtIndex: 0 16-bit; -1 32-bit; -2 32-bit jump; n > 0 second-level row
  uint16_t spare;
};

// ExtIndex values other than a second-level row.
constexpr int16_t kExt16Bit = 0;
constexpr int16_t kExt32Bit = -1;
constexpr int16_t kExtJump26 = -2;

struct ExtOpcodeEntry {
  uint16_t match;
  uint16_t mask;
};

constexpr int kOpcodeCount = 169;
constexpr int kExtOpcodeCount = 81;  // rows 1-80 in use; row 0 is never referred to
constexpr int kOperandHandlerCount = 26;
constexpr int kOperandFormatCount = 22;
constexpr int kOperandFormatCodesMax = 8;

// kOpcodeCount entries followed by the end entry whose mask is 0.
extern const OpcodeEntry OpcodeTable[kOpcodeCount + 1];
extern const ExtOpcodeEntry ExtOpcodeTable[kExtOpcodeCount];

// Operand format codes: R register, B system register, C coprocessor register, S signed
// value, U unsigned value; ',' '[' ']' stand for themselves.
extern const char* const OperandFormat[kOperandFormatCount];

extern const char* const SystemRegisterNames[32];

struct RegisterAlias {
  char name[3];
  uint8_t number;
};
// "hp" "sp" "gp" "tp" "lp", ended by an entry with an empty name.
extern const RegisterAlias RegisterAliasTable[6];

// The register an alias at the start of text names (the two letters compared in lower case),
// or -1. A third character that can continue a symbol makes it no alias.
int LookupRegisterAlias(const char* text);
