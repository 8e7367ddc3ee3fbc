#pragma once
// Decoding one V830 instruction: the opcode table walk and the operand handlers. The decoder
// state is one instance, shared with the line assembler.
#include <cstdint>

#include "target/disassembler_tables.h"

struct DecoderState {
  uint32_t Address = 0;          // address of the instruction
  uint16_t First = 0;            // first halfword (the opcode)
  uint16_t Second = 0;           // the halfword at Address + 2
  uint16_t FetchFailed = 0;      // bit 0: the first halfword could not be read, bit 1: the second
  uint16_t Error = 0;            // nothing in the table matched
  int16_t ExtIndex = 0;          // of the entry found: 0 means a 16-bit instruction
  const OpcodeEntry* Entry = nullptr;  // the matching entry, null on Error
  uint16_t Format = 0;
  uint32_t Operands[3] = {};
  uint16_t AddressOperand = 0;   // the S operand is a computed branch target
  uint16_t APrefix = 0;          // print an 'A' before the mnemonic
  uint32_t LastBranchTarget = 0; // the code view's last branch target
};
extern DecoderState Decoder;

using OperandHandler = void (*)(DecoderState& d);
extern const OperandHandler OperandHandlerTable[kOperandHandlerCount];

// The first entry of OpcodeTable that matches the two halfwords, or null. *extIndex gets the
// ExtIndex of the last entry whose first-halfword test succeeded (the instruction's size).
const OpcodeEntry* FindOpcodeEntry(uint16_t first, uint16_t second, int16_t* extIndex);

// Decodes Decoder.First and Decoder.Second at Decoder.Address: sets Entry, Format, the
// operands and the flags, or Error.
void DecodeInstruction();

// Instruction length in halfwords for an ExtIndex: 1 or 2.
inline int HalfwordsForExtIndex(int16_t ext) { return ext == 0 ? 1 : 2; }
