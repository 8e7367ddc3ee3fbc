#pragma once
// What a function's prologue does to the stack: the stack allocation, the registers it stores
// relative to sp and whether it sets up a frame pointer, decoded from the function's first
// instructions as the supported compilers lay them out. The back-trace rebuilds each caller's
// PC and stack pointer from it.
#include <cstdint>

// Compiler kinds of the -X option that have a back-trace.
enum : uint16_t { kKindXC = 1, kKindXN = 3, kKindXG = 4, kKindXCW = 5, kKindNoBacktrace = 16 };

struct PrologueOptions {
  uint16_t kind = kKindXG;
  uint16_t frameRegister = 3;   // sp unless -X...R<n> named another
  uint16_t addPattern = 0;      // ADDI imm16, sp, rf (two halfwords)
  uint16_t movPattern = 0;      // MOV sp, rf
};

struct PrologueStore {
  uint8_t reg = 0;
  int32_t offset = 0;     // from the allocated stack pointer, low two bits cleared
  uint32_t address = 0;   // of the ST.W
};

constexpr int kPrologueStoreLimit = 32;

struct PrologueFacts {
  bool allocates = false;
  int32_t delta = 0;            // added to sp by the allocation (negative for a frame below it)
  uint32_t allocationAt = 0;    // address of the allocating instruction (the MOVEA of a pair)
  uint32_t afterAllocation = 0; // where the stores begin
  bool framePointerSet = false; // one of the frame-pointer set-ups follows the allocation
  int storeCount = 0;
  PrologueStore stores[kPrologueStoreLimit];
};

// Reads the halfword at an address (0xFFFF where nothing can be read).
using HalfwordReader = uint16_t (*)(uint32_t address, void* context);

// Decodes the prologue of the function at start. The stores listed are those up to the first
// instruction that is neither a store to the stack nor a frame-pointer set-up; which of them
// a stop has already executed is the caller's business (compare their addresses with the PC).
PrologueFacts DecodePrologue(uint32_t start, const PrologueOptions& options, HalfwordReader read, void* context);
