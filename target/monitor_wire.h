#pragma once
// The monitor wire protocol: one-byte commands with little-endian operands, the monitor's
// replies and acknowledge bytes, block transfers, the 16-byte read cache and the sticky
// error word. Every primitive returns VxoError after the call unless noted otherwise; once
// VxoError is set, nothing is sent or received until the next connect.
#include <cstdint>

// Monitor command bytes.
enum MonitorCommand : uint8_t {
  kCmdRead16 = 'A', kCmdRead32 = 'B', kCmdRead8 = 'C',
  kCmdWrite16 = 'D', kCmdWrite32 = 'E', kCmdWrite8 = 'L',
  kCmdIoRead8 = 'F', kCmdIoRead16 = 'G', kCmdIoRead32 = 'H',
  kCmdIoWrite8 = 'I', kCmdIoWrite16 = 'J', kCmdIoWrite32 = 'K',
  kCmdBlockRead = 'P', kCmdBlockWrite = 'Q',
  kCmdFill8 = 'R', kCmdFill16 = 'S', kCmdFill32 = 'T',
  kCmdStopReply1 = 'U', kCmdStopReply2 = 'w',
  kCmdReadGeneralRegs = 'q', kCmdWriteGeneralRegs = 0x60,
  kCmdReadSystemRegs = 'r', kCmdWriteSystemRegs = 'a',
  kCmdPrepareRun = 'b', kCmdGo = 'g',
  kCmdBoardQuery = '|', kCmdRomRange = '}', kCmdRomSum = '~',
  kCmdAbandon = '{', kCmdSync = 0xAA,
};

// The bytes the monitor sends while the target runs: one of these ends the run.
enum StopByte : uint8_t {
  kStopUnknownException = 0xFC,
  kStopExceptionTrap = 0xFD,
  kStopBreakSignal = 0xFE,
  kStopBreakpoint = 0xFF,  // a break instruction: a breakpoint or the end of a step
};

// The serial channel's break signal, as the byte log shows it.
constexpr uint8_t kBreakSignalByte = 0xFE;
// The acknowledgement that ends a fill; the monitor sends other bytes while it works.
constexpr uint8_t kFillDoneAck = 0x00;

// The commands that move one unit of 1, 2 or 4 bytes.
struct UnitCommands {
  int unit;
  uint8_t read, write, fill, ioRead, ioWrite;
  uint32_t mask;  // the unit's bits of a 32-bit value
};

// The commands for an access size; any size other than 2 and 4 counts as 1.
const UnitCommands& CommandsForUnit(int unit);

// Link error codes (VxeErrorCode 14-20).
enum : uint32_t {
  kErrCannotConnect = 14,
  kErrBoardKind = 15,
  kErrRomChecksum = 16,
  kErrSetBreakpoint = 17,
  kErrCannotStep = 18,
  kErrCpuHung = 19,
  kErrSequence = 20,
};

constexpr uint32_t kByteTimeoutMs = 5000;
constexpr uint32_t kFillAckTimeoutMs = 15000;
constexpr uint32_t kBoardKindV831 = 0x08310000;
constexpr int kBlockWriteChunk = 256;

uint32_t VxoSndByte(uint8_t byte);
uint32_t VxoRcvByte(uint8_t* byte);
uint32_t VxoSndCommand(uint8_t byte);
uint32_t VxoSndWord(uint16_t value);
uint32_t VxoSndDword(uint32_t value);
uint32_t VxoRcvWord(uint16_t* value);
uint32_t VxoRcvDword(uint32_t* value);
uint32_t VxoRcvAck(uint8_t* ack, uint32_t timeoutMs);

uint32_t VxoRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, int unit);
uint32_t VxoSndBlock(uint32_t start, const uint8_t* data, uint32_t length, int unit);

// Returns the value read (0 after an error).
uint32_t VxoReadMemoryUnit(uint32_t address, int unit);
uint32_t VxoReadMemoryAny(uint32_t address, uint32_t* value, int unit);
uint32_t VxoWriteMemoryUnit(uint32_t address, uint32_t value, int unit);
uint32_t VxoWriteMemoryAny(uint32_t address, uint32_t value, int unit);
uint32_t VxoFillMemory(uint32_t start, uint32_t value, uint32_t length, int unit);
uint32_t VxoInIo(uint32_t address, uint8_t* value, int unit);
uint32_t VxoOutIo(uint32_t address, const uint8_t* value, int unit);

uint32_t VxoCheckBoard();
uint32_t VxoCheckRomSum();
uint32_t VxoReadRomId();
uint32_t VxoSendBreak();

// Read-cache upkeep.
void VxoDropReadCache();
// Drops the line when [start, start + length) touches it.
void VxoDropReadCacheIfTouched(uint32_t start, uint32_t length);

// Builds the identification text from a 128-byte block of three NUL-terminated strings.
void VxoBuildRomIdText(const uint8_t* block, char* text, int textSize);
