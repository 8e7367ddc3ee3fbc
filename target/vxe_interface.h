#pragma once
// The target-access interface: the one way the debugger reaches the board.
#include <cstdint>

using VxeHandle = int;

// Filled with zeros by the caller; a non-zero language word selects the Japanese texts.
struct VxeOpenParam {
  uint16_t language;
  uint16_t errorCode;  // set by VxeOpen
};

// Request record of the memory, I/O and breakpoint calls.
struct VxeAddress {
  uint16_t kind;      // memory: unit 1, 2, 4; I/O: 1, 2, 4, 8; breakpoint: 0 or 128
  uint16_t reserved;  // 0
  uint32_t address;
};

struct VxeEnv {
  uint16_t word0;
  uint16_t word1;
  uint16_t boardId;
};

constexpr uint16_t kVxeHardwareBreakKind = 128;
constexpr int kVxeRegisterCount = 44;
constexpr int kVxeEnvDataSize = 40;
constexpr int kVxeErrorTextSize = 128;

// VxeErrorCode values named by this interface (the library's are 1-13, the link's 14-20).
enum : uint32_t {
  kVxeHardwareBreak = 21,
  kVxeForceBreak = 22,
  kVxeSoftwareBreak = 23,
  kVxeExceptionTrap = 24,
  kVxeUnknownException = 25,
  kVxeSysCallTrap = 26,
};

VxeHandle VxeOpen(VxeOpenParam* param);
int VxeClose(VxeHandle handle);
uint32_t VxeInit(VxeHandle handle);
uint32_t VxeReset(VxeHandle handle);
// Reconnects like VxeReset but leaves the target where the monitor holds it: the register
// cache gets the registers read back, PC and stack pointer included. For a run whose break
// went unanswered, so that what is shown afterwards is what the board reported.
uint32_t VxeResync(VxeHandle handle);
void VxeGetErrorString(VxeHandle handle, int code, char* text, int size);
int VxeCommand(VxeHandle handle, char* text, int size);
uint32_t VxeSetBreakpoint(VxeHandle handle, const VxeAddress* address);
uint32_t VxeRemoveBreakPoint(VxeHandle handle, const VxeAddress* address);
uint32_t VxeInfo(VxeHandle handle, uint16_t* state);
uint32_t VxeGetBreakStatus(VxeHandle handle, uint32_t* status);
uint32_t VxeGetEnv(VxeHandle handle, VxeEnv* env, uint8_t* data);
uint32_t VxeSetEnv(VxeHandle handle, const VxeEnv* env);
uint32_t VxeReadAllReg(VxeHandle handle, uint32_t* registers);
uint32_t VxeWriteAllReg(VxeHandle handle, const uint32_t* registers);
uint32_t VxeGetReg(VxeHandle handle, int index, uint32_t* value);
uint32_t VxeSetReg(VxeHandle handle, int index, uint32_t value);
uint32_t VxeGetReg64(VxeHandle handle, int index, uint64_t* value);
uint32_t VxeSetReg64(VxeHandle handle, int index, uint64_t value);
uint32_t VxeReadMemory(VxeHandle handle, const VxeAddress* address, uint32_t* length, void* buffer);
uint32_t VxeWriteMemory(VxeHandle handle, const VxeAddress* address, uint32_t* length, const void* data);
uint32_t VxeFillMemory(VxeHandle handle, const VxeAddress* address, uint32_t length, int patternLength,
                       const void* pattern);
uint32_t VxeInIo(VxeHandle handle, VxeAddress* address, uint32_t* length, void* buffer);
uint32_t VxeOutIo(VxeHandle handle, VxeAddress* address, uint32_t* length, const void* data);
uint32_t VxeRun(VxeHandle handle);
uint32_t VxeStep(VxeHandle handle);
uint32_t VxeBreak(VxeHandle handle);
uint32_t VxeTrace(VxeHandle handle, int on);
uint32_t VxeOpenTraceEx(VxeHandle handle, int32_t cycle, int mode);
uint32_t VxeReadTraceEx(VxeHandle handle, void* record, int count);

// The link's sticky error: 0 while it is healthy, else the code of the failure that silenced
// it until the next reconnect (VxeInit or VxeReset).
uint32_t VxeLinkError(VxeHandle handle);
// The addresses where a break instruction planted by the link may still stand in target
// memory (up to max into addresses); returns how many there are. A reconnect puts the
// original instructions back.
int VxePatchedAddresses(VxeHandle handle, uint32_t* addresses, int max);

// The channel and its parameter used by the next VxeOpen (set from the connection options).
void VxeSetChannel(int comDev, int parameter);
// The product name and version written at the head of the link log.
void VxeSetProductInfo(const char* productName, const char* versionText);
