// The target-access calls that manage the link: open, close, init, reset, error texts,
// monitor commands, environment and the trace stubs.
#include "target/vxe_interface.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "commdrv/vxodrv.h"
#include "host/codepage.h"
#include "target/link_log.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"
#include "target/monitor_wire.h"
#include "target/vxe_error_texts.h"
#include "target/vxe_guard.h"

namespace {

// Returns a reference, so an assignment through Error() sets the link's sticky error that
// VxeRefused tests.
uint32_t& Error() { return MonitorLink.VxoError; }

// Copies as much of a CP932 text as fits, never splitting a double-byte character.
void CopyBounded(char* out, int size, const char* text) {
  // One byte is kept back for the terminator. With size 4 and two double-byte characters, the
  // first brings length to 2, the second would need 4 against a limit of 3, so two bytes and the
  // NUL are written.
  if (out == nullptr || size <= 0) return;
  size_t limit = static_cast<size_t>(size) - 1;
  size_t length = 0;
  while (text[length] != '\0') {
    // A lead byte directly before the terminator counts as a single byte; otherwise the scan would
    // step over the NUL and read past the text.
    size_t step = host::IsLeadByte(static_cast<unsigned char>(text[length])) && text[length + 1] != '\0' ? 2 : 1;
    if (length + step > limit) break;
    length += step;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
}

constexpr int kKeywordLimit = 15;

}  // namespace

bool VxeRefused(const char* callName) {
  // A call that may run logs nothing here. On refusal the END line closes the BEGIN line the
  // caller has already logged, so callers return at once without an END of their own.
  if (Error() == 0 && (MonitorLink.VxeStatus & kLinkRunStateMask) == 0) return false;
  VxoLogCall(kLogEnd, callName, "status", MonitorLink.VxeStatus);
  return true;
}

// Meant to be asked only after VxeRefused returned true: with a healthy, idle link it would still
// answer kErrSequence.
uint32_t VxeRefusalCode() { return Error() != 0 ? Error() : kErrSequence; }

uint32_t VxeLinkError(VxeHandle) { return Error(); }

int VxePatchedAddresses(VxeHandle, uint32_t* addresses, int max) { return VxoPatchedAddresses(addresses, max); }

void VxeSetChannel(int comDev, int parameter) {
  MonitorLink.comDev = comDev;
  MonitorLink.comParameter = parameter;
}

void VxeSetProductInfo(const char* productName, const char* versionText) {
  CopyBounded(MonitorLink.productName, sizeof MonitorLink.productName, productName ? productName : "");
  CopyBounded(MonitorLink.versionText, sizeof MonitorLink.versionText, versionText ? versionText : "");
}

VxeHandle VxeOpen(VxeOpenParam* param) {
  // The log opens before the driver does, so that a failure to open the channel can be recorded in
  // it.
  VxoOpenLog(MonitorLink.comDev, MonitorLink.comParameter, MonitorLink.productName, MonitorLink.versionText);
  VxoLogCall(kLogBegin, "VxeOpen()", "ComDev", static_cast<uint32_t>(MonitorLink.comDev));
  MonitorLink.japanese = param != nullptr && param->language != 0;
  if (param != nullptr) param->errorCode = 0;
  VxeHandle handle = 1;
  // An open while the channel is already open leaves the link alone: it takes over the language,
  // clears errorCode and returns handle 1 without a new connect.
  if (!MonitorLink.open) {
    if (MonitorLink.comDev == 0) MonitorLink.comDev = 1;
    int result = VxeOpenCommonDriver(MonitorLink.comDev, MonitorLink.comParameter);
    if (result != 0) {
      Error() = static_cast<uint32_t>(result);
      if (param != nullptr) param->errorCode = static_cast<uint16_t>(result);
      VxoLogError(kLogBegin, "VxeOpen()", "", 0);
      VxoLogError(kLogEnd, "VxeOpen()   ", "VxoError", Error());
      handle = 0;
    } else {
      // Set before the connect because the driver is open from here on. If VxoConnect fails the
      // caller gets handle 0, but VxeClose still sees the open flag and closes the driver.
      MonitorLink.open = true;
      if (VxoConnect(1) != 0) {
        if (param != nullptr) param->errorCode = static_cast<uint16_t>(Error());
        handle = 0;
      }
    }
  }
  VxoLogCall(kLogEnd, "VxeOpen()", "vxoerr", Error());
  return handle;
}

int VxeClose(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeClose()", "openflag", MonitorLink.open ? 1 : 0);
  if (MonitorLink.open) {
    VxoSndCommand(kCmdAbandon);
    // The '{' must leave before the channel closes. A serial port lets its output go before
    // it closes, so it needs no idle wait (the monitor's quiet time after the '{' is the wait
    // every connect keeps before its sync); closing a bus channel resets the card's FIFO, so
    // the byte is given its time first.
    if (MonitorLink.comDev >= kChannelIsa) VxoWait(500);
    VxeCloseCommonDriver();
    MonitorLink.open = false;
  }
  // The END line has to be written before VxoCloseLog. The log is closed even when the channel was
  // not open, since VxeOpen opens it before it tries the driver.
  VxoLogCall(kLogEnd, "VxeClose()", "openflag", MonitorLink.open ? 1 : 0);
  VxoCloseLog();
  return 0;
}

uint32_t VxeInit(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeInit()", "vxoerr", Error());
  // The first call sends nothing to the monitor; it clears the error log and sets initDone, which
  // also lets VxeSetBreakpoint start trying breaks in target memory. Later calls take the
  // reconnect path, and VxeClose does not set the flag back.
  if (!MonitorLink.initDone) {
    VxoDeleteErrorLog();
    MonitorLink.initDone = true;
  } else {
    // A monitor checked by a full connect with nothing sent since is in the state this
    // reconnect would bring it to: one full connect serves the start of a session.
    if (!VxoFreshFromFullConnect()) {
      VxoSndCommand(kCmdAbandon);
      VxoConnect(1);
    }
    // Done whether or not the reconnect was skipped, so a repeated init starts with an empty break
    // table either way.
    VxoClearBreakTable();
    VxoResetTargetState();
  }
  VxoLogCall(kLogEnd, "VxeInit()", "vxoerr", Error());
  return Error();
}

// Unlike VxeInit this keeps the break table and drops only the step slots, so the user's
// breakpoints survive a reset. It does not ask VxeRefused, because it is one of the ways out of a
// failed link.
uint32_t VxeReset(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeReset()", "vxoerr", Error());
  VxoSndCommand(kCmdAbandon);
  VxoConnect(0);
  VxoDropStepSlots();
  VxoResetTargetState();
  VxoLogCall(kLogEnd, "VxeReset()", "vxoerr", Error());
  return Error();
}

uint32_t VxeResync(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeResync()", "vxoerr", Error());
  VxoSndCommand(kCmdAbandon);
  VxoConnect(0);
  VxoDropStepSlots();
  VxoReadTargetState();
  VxoLogCall(kLogEnd, "VxeResync()", "vxoerr", Error());
  return Error();
}

void VxeGetErrorString(VxeHandle, int code, char* text, int size) {
  int mapped = MapStopCode(code);
  std::string out;
  if (const char* utf8 = VxeErrorTextUtf8(mapped, MonitorLink.japanese)) {
    // The conversion comes before the suffix and the copy because CopyBounded recognises character
    // boundaries in CP932, not in UTF-8.
    out = MonitorLink.japanese ? host::Utf8ToCp932(utf8) : utf8;
    if (mapped == static_cast<int>(kVxeExceptionTrap) || mapped == static_cast<int>(kVxeUnknownException)) {
      char suffix[24];
      // The two exception stops add the cached value of system register 4. Stop code 177, for
      // example, maps to 24 and gets the exception trap text followed by " code=" and eight hex
      // digits.
      std::snprintf(suffix, sizeof suffix, " code=%08X", CachedRegister(kSystemSlot + 4));
      out += suffix;
    }
  } else {
    char unknown[48];
    std::snprintf(unknown, sizeof unknown, "UnKnown error.(%d)", code);
    out = unknown;
  }
  // Stop kinds 21-26 are not failures; everything else leaves a trace in the error log.
  if (mapped <= 20 || mapped > kVxeErrorTextCount) {
    // The error log gets the untruncated text with the mapped code, then the code as the caller
    // passed it; only the caller's copy is cut to size.
    VxoLogError(kLogBegin, MonitorLink.log.callName, "VxeGetErr...", Error());
    VxoLogError(kLogInfo, out.c_str(), "", static_cast<uint32_t>(mapped));
    VxoLogError(kLogEnd, "VxeGetErr...", "noo", static_cast<uint32_t>(code));
  }
  CopyBounded(text, size, out.c_str());
  VxoLogCall(kLogBegin, "VxeGetErrorString()", "VxoError", Error());
  VxoLogCall(kLogEnd, "VxeGetErrorString()", out.c_str(), static_cast<uint32_t>(code));
}

// The buffer is both request and answer: the first byte selects the command, and the reply
// overwrites it. The return value is the length of the reply, 0 when there is none.
int VxeCommand(VxeHandle, char* text, int size) {
  if (text == nullptr || size <= 0) return 0;
  uint8_t first = static_cast<uint8_t>(text[0]);
  VxoLogCall(kLogBegin, "VxeCommand()", "command", first);
  // The check comes before any command is decoded, so the log switches cannot be changed through
  // here either while the link has failed or the target is busy.
  if (VxeRefused("VxeCommand()")) {
    text[0] = '\0';
    return 0;
  }
  int answerLength = 0;
  if (first == 0x0D) {
    CopyBounded(text, size, MonitorLink.VxoRomIdText);
    answerLength = static_cast<int>(std::strlen(text));
    VxoLogCall(kLogInfo, "INFO        ", text, 0);
  } else {
    if (first == 0xFC) {
      char keyword[kKeywordLimit + 1] = {};
      // The keyword starts at text[1]. The test against size keeps the read inside the buffer when
      // no NUL is there, and the zeroed array supplies the terminator after at most 15 characters.
      for (int i = 0; i < kKeywordLimit && i + 1 < size && text[i + 1] != '\0'; ++i) {
        keyword[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
      }
      VxoLogCall(kLogInfo, "INFO        ", keyword, 0);
      if (std::strcmp(keyword, kVxeCommandKeywords[0]) == 0) {
        // The log is closed while its switch is still in the old state; LOGON below also closes
        // first, then sets the switch and reopens, so a repeated LOGON starts from a closed log.
        VxoCloseLog();
        MonitorLink.log.logSwitch = 0;
      } else if (std::strcmp(keyword, kVxeCommandKeywords[1]) == 0) {
        VxoCloseLog();
        MonitorLink.log.logSwitch = 1;
        VxoOpenLog(MonitorLink.comDev, MonitorLink.comParameter, MonitorLink.productName, MonitorLink.versionText);
      } else if (std::strcmp(keyword, kVxeCommandKeywords[2]) == 0) {
        MonitorLink.log.errorLogSwitch = 0;
      } else if (std::strcmp(keyword, kVxeCommandKeywords[3]) == 0) {
        MonitorLink.log.errorLogSwitch = 1;
      }
    }
    // Any request but 0x0D leaves an empty answer, a keyword that matches nothing included.
    text[0] = '\0';
  }
  VxoLogCall(kLogEnd, "VxeCommand()", "command", static_cast<uint32_t>(answerLength));
  return answerLength;
}

// The answer is fixed and the link is not used, so there is no refusal check. A non-null data must
// have room for kVxeEnvDataSize bytes, which are zeroed.
uint32_t VxeGetEnv(VxeHandle, VxeEnv* env, uint8_t* data) {
  VxoLogCall(kLogBegin, "VxeGetEnv()", "id", env != nullptr ? env->boardId : 0);
  if (data != nullptr) std::memset(data, 0, kVxeEnvDataSize);
  if (env != nullptr) *env = VxeEnv{0, 0, 16};
  VxoLogCall(kLogEnd, "VxeGetEnv()", "id", 16);
  return 0;
}

uint32_t VxeSetEnv(VxeHandle, const VxeEnv* env) {
  VxoLogCall(kLogInfo, "VxeSetEnv()", "id", env != nullptr ? env->boardId : 0);
  return 0;
}

uint32_t VxeTrace(VxeHandle, int) {
  VxoLogCall(kLogInfo, "VxeTrace()", "??????", 0);
  return 0;
}

uint32_t VxeOpenTraceEx(VxeHandle, int32_t, int) {
  VxoLogCall(kLogInfo, "VxeOpenTraceEx()", "??????", 0);
  return 0;
}

uint32_t VxeReadTraceEx(VxeHandle, void*, int) {
  VxoLogCall(kLogInfo, "VxeReadTraceEx()", "??????", 0);
  return 0;
}
