/* The tool interface between the debugger and an outside tool library, libzeldbg.so.
 * The debugger loads the library at start-up and calls ZelInit with its table of callbacks;
 * the library may then call them from the debugger's thread while the debugger waits for
 * input. ZelNtcStsChg receives status notices; ZelExit is called once at shut-down. */
#ifndef VXO_ZELDBG_H
#define VXO_ZELDBG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the texts the callbacks write, with their terminating zero. */
#define ZEL_SYMBOL_NAME_SIZE 256   /* ZelAddressToSymbol's name, ZelAddressToSourceLine's function */
#define ZEL_FILE_NAME_SIZE 1024    /* ZelAddressToSourceLine's file name */

/* Result codes of the callbacks. */
#define ZEL_OK 0
#define ZEL_WRITE_FAILED 512
#define ZEL_READ_FAILED 513
#define ZEL_BAD_REGISTER 768
#define ZEL_REGISTER_READ_FAILED 769
#define ZEL_REGISTER_WRITE_FAILED 770
#define ZEL_NO_SOURCE 1280
#define ZEL_NOT_FOUND 1281
#define ZEL_BUSY 1026
#define ZEL_NOT_SUPPORTED 4096

/* Status notices passed to ZelNtcStsChg. */
#define ZEL_STATUS_RUNNING 4
#define ZEL_STATUS_LOADED 80
#define ZEL_STATUS_STOPPED 104

/* Register numbers of ZelReadRegister and ZelWriteRegister: 0-31 R0-R31 (R0 cannot be
 * written), 32 the PC, 33-40 the system registers EIPC, EIPSW, FEPC, FEPSW, ECR, PSW, PIR and
 * TKCW, 41 HCCW or system register 24 by the CPU variant, 42 system register 25 on a variant
 * without HCCW. */
#define ZEL_REGISTER_PC 32

#define ZEL_CALLBACK_COUNT 43

typedef struct ZelCallbacks {
  int32_t (*Reserved0)(void);
  int32_t (*Reserved1)(void);
  int32_t (*Reserved2)(int32_t ignored1, int32_t ignored2, uint32_t* out); /* stores 1 */
  int32_t (*ZelReadMemory)(uint32_t address, uint32_t count, uint16_t* outCount, void* buffer);
  int32_t (*ZelWriteMemory)(uint32_t address, uint32_t count, const void* buffer, uint16_t* outCount);
  int32_t (*ZelReadRegister)(uint16_t number, uint32_t* value);
  int32_t (*ZelWriteRegister)(uint16_t number, uint32_t value);
  int32_t (*ZelSymbolToAddress)(const char* name, uint32_t* address);
  /* name: ZEL_SYMBOL_NAME_SIZE bytes */
  int32_t (*ZelAddressToSymbol)(uint32_t address, char* name, uint32_t* offset);
  int32_t (*ZelIsRunning)(uint16_t* flag);
  int32_t (*ZelShowSource)(uint32_t address);
  int32_t (*ZelShowAddress)(uint32_t address);
  int32_t (*ZelShowMemory)(uint32_t address);
  /* file: ZEL_FILE_NAME_SIZE bytes, function: ZEL_SYMBOL_NAME_SIZE bytes */
  int32_t (*ZelAddressToSourceLine)(uint32_t address, char* file, char* function, uint16_t* line);
  int32_t (*ZelGo)(void);
  int32_t (*ZelStep)(void);
  int32_t (*ZelStop)(void);
  int32_t (*Reserved17)(void);              /* not supported */
  int32_t (*Reserved18)(uint16_t* out);     /* stores 0 */
  int32_t (*ZelSetBreakpoint)(uint32_t address);
  int32_t (*ZelClearBreakpoint)(uint32_t address);
  int32_t (*Reserved21)(void);
  int32_t (*Reserved22to42[21])(void);     /* not supported */
} ZelCallbacks;

/* The library's entries. The instance handle is 0 on this system. */
int32_t ZelInit(intptr_t instance, int32_t reserved, const ZelCallbacks* callbacks); /* 0: attached */
void ZelExit(void);
int32_t ZelGetImpLvl(void);
void ZelNtcStsChg(uint16_t code);

typedef int32_t (*ZelInitEntry)(intptr_t, int32_t, const ZelCallbacks*);
typedef void (*ZelExitEntry)(void);
typedef int32_t (*ZelGetImpLvlEntry)(void);
typedef void (*ZelNtcStsChgEntry)(uint16_t);

#ifdef __cplusplus
}
#endif

#endif
