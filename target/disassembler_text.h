#pragma once
// Instruction text: fetching the code, formatting the operands with register-variable and
// symbol texts, the listing address, and the hex helpers.
#include <cstddef>
#include <cstdint>

#include "host/hook.h"

// Room for one instruction's text: the mnemonic, three register operands each followed by
// a variable's text, and a symbol text.
constexpr size_t kInstructionTextSize = 1024;
// Listing columns before the instruction text.
constexpr size_t kListingColumns = 21;
constexpr size_t kListingLineSize = kListingColumns + kInstructionTextSize;
// Longest register-variable text printed after a register.
constexpr size_t kRegisterVariableTextMax = 245;

// Where the disassembler reaches the target and the program model. Until they are wired up
// no code can be read and no variable or symbol is known.
struct DisassemblerHookTable {
  // Reads the halfword of code at address; false when it cannot be read (outside the memory
  // map). Must leave the caller's memory error word as it found it.
  host::Hook<bool(uint32_t address, uint16_t* value)> ReadCodeHalfword{"ReadCodeHalfword"};
  // The text of a program variable that lives in general register reg at the instruction
  // address, or null.
  host::Hook<const char*(int reg, uint32_t address)> RegisterVariableText{"RegisterVariableText"};
  // The symbol text (name and offset) of the nearest symbol or static variable at or below
  // the address, with its distance, or null when there is none.
  host::Hook<const char*(uint32_t address, uint32_t* distance)> AddressSymbolText{"AddressSymbolText"};
  // The current value of a general register; false when it is not known.
  host::Hook<bool(int reg, uint32_t* value)> ReadGeneralRegister{"ReadGeneralRegister"};
};
extern DisassemblerHookTable DisasmHooks;

// A bounded, always NUL-terminated text being built.
struct TextSink {
  char* text;
  size_t size;
  size_t length = 0;
  TextSink(char* buffer, size_t bufferSize);
  void Put(char c);
  void Put(const char* s, size_t max = static_cast<size_t>(-1));
};

// Hex helpers.
char HexDigit(uint32_t value);                    // the upper-case digit of the low four bits
void HexDigitOfByte(uint8_t value, char out[2]);  // two digits
void FormatHex16(uint16_t value, char out[4]);    // four digits
int FormatHexTrimmed(uint32_t value, char out[8]);  // no leading zeros, at least one digit; returns the count

// Appends " symbol-text " for the address when a symbol lies exactly there, or at any
// distance below it when exactOnly is false.
void AppendAddressSymbol(TextSink& out, uint32_t address, bool exactOnly);

// Reads the two halfwords at address into the decoder state.
void FetchOpcode(uint32_t address);
// Decodes the fetched halfwords and writes the instruction text ("????" when nothing
// matches). Returns the length in halfwords (1 or 2).
int DisassembleLine(uint32_t address, char* text, size_t size);
// Fetches and disassembles: "???" and 1 when the code cannot be read.
int GetInstructionText(uint32_t address, char* text, size_t size);

// The listing address: the next instruction the listing or the code view formats.
struct ListingState {
  uint32_t CodeAddress = 0;
};
extern ListingState Listing;
