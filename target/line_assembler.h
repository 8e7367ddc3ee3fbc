#pragma once
// The V830 line assembler: one line of assembly text encoded into halfwords with the
// disassembler's own tables (the inverse of its operand handlers), and the A command that
// writes them into target memory.
#include <cstdint>

#include "target/disassembler_tables.h"

namespace target {

constexpr int kMaxOperandTokens = 8;
constexpr int kMaxExtraHalfwords = 2;

struct EncoderState {
  uint32_t Location = 0;  // address of the line being assembled
  uint16_t First = 0;
  uint16_t Second = 0;
  int16_t ExtIndex = 0;   // of the entry used: 0 means a 16-bit instruction
  const OpcodeEntry* Entry = nullptr;
  uint32_t Operands[kMaxOperandTokens] = {};  // the values of the operands, in text order
  int OperandCount = 0;
  char Codes[kMaxOperandTokens + 1] = {};     // the operand code string ("S,R,R")
  uint16_t Format = 0;
  uint16_t APrefix = 0;
  uint16_t Extra[kMaxExtraHalfwords] = {};    // MOV's second instruction
  int ExtraCount = 0;
  uint16_t Error = 0;
};
extern EncoderState Encoder;

// Encodes one instruction line at Encoder.Location; false (Encoder.Error set) when it cannot
// be encoded.
bool AssembleLine(const char* text);
// Fills the operand codes and values from the operand text; false on a token it does not
// know or more than kMaxOperandTokens tokens. Symbol texts the disassembler puts after an
// operand are passed over.
bool ParseOperandTokens(const char* text);
// The index of the OperandFormat string equal to codes, or -1.
int MatchOperandFormat(const char* codes);
// Encodes the parsed operands with the first entry of that mnemonic and Encoder.Format.
bool EncodeInstruction(const char* mnemonic);
// The halfwords of the last line in memory order; returns their number.
int EncodedHalfwords(uint16_t out[2 + kMaxExtraHalfwords]);

// The register number at text ("0" to "31"), with its length in *length, or -1.
int ParseRegisterNumber(const char* text, int* length);

}  // namespace target
