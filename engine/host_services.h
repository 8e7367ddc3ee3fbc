#pragma once
// Services the engine uses instead of calling the window system: memory, files, message
// texts and boxes, the status report, requests to the front end, waiting for input and the
// paced poll while the target runs, and the target-hang watchdog.
#include <cstdint>
#include <string>

#include "engine/command_line.h"
#include "host/messages.h"

namespace engine {

// Request codes the engine posts to the front end.
enum RequestCode : uint16_t {
  kReqInspect = 1, kReqModuleDialog = 2, kReqFind = 4, kReqScrollRows = 5, kReqRefreshLists = 6,
  kReqRefreshBreaks = 7, kReqSwitchCodeWindow = 8, kReqAskOtherCodeWindow = 9,
  kReqRefreshWatch = 10, kReqMessageBox = 11, kReqHistoryList = 12, kReqStatusLegend = 13,
  kReqHelpTopic = 14, kReqPaste = 15, kReqPageCopy = 16, kReqCycleWindows = 17,
  kReqExecModeDialog = 18, kReqCopyMessage = 19, kReqMaximise = 20, kReqClearCodeLock = 21,
  kReqScrollBarPos = 22, kReqLineNumberDialog = 23, kReqReloadLayout = 24, kReqPcPosition = 26,
  kReqRefreshHistory = 27, kReqActivateWindow = 28, kReqQuit = 100,
};

struct EngineRequestBlock {
  uint16_t Code = 0;
  intptr_t Param[4] = {};  // the fourth is the answer slot
};

struct EngineInputWords {
  uint16_t Char = 0;       // typed character (Esc arrives as 27)
  uint16_t Key = 0;        // EngineKeyCode; 0x100 and above are window events
  uint16_t Modifiers = 0;  // Shift 1, Alt 8, Ctrl 16
  // Arguments of window events.
  uint16_t Thumb = 0;         // scroll-bar thumb in thousandths of the range
  uint16_t WindowNumber = 0;  // window that sent a scroll event (12 and above: code windows)
  uint16_t ClickColumn = 0, ClickRow = 0;  // text-screen cell of a mouse click
};

// Bits of Hs.EngineStatus, written just before the engine yields to the front end and cleared
// when it is resumed.
enum EngineStatusBit : uint16_t {
  kEngineWaitsBit = 1,      // parked at a yield: input given now is taken at the next resume
  kEngineQuitsBit = 4,      // the engine has ended and asks the front end to close
  kEnginePollsRunBit = 8,   // the target runs and the engine polls it between yields
};
// The status words the engine writes.
enum EngineStatusValue : uint16_t {
  kEngineWaiting = kEngineWaitsBit,
  kEngineQuitting = kEngineWaitsBit | kEngineQuitsBit,
  kEnginePollingRun = kEngineWaitsBit | kEnginePollsRunBit,
};

// The most of the engine's output from front-end code that Hs.HostCapture keeps.
constexpr size_t kHostCaptureBytes = 64 * 1024;

struct HostServiceWords {
  EngineRequestBlock EngineRequest;
  uint16_t EngineStatus = 0;
  uint16_t StatusCode = 0;
  uint16_t PendingMessage = 0;
  char MessageBuffer[1024] = {};
  EngineInputWords EngineInput;
  // The engine's key bytes, taken from EngineInput at each resume.
  uint8_t KeyModifiers = 0, KeyCode = 0, KeyChar = 0;
  uint16_t StartupExitState = 0;
  uint16_t NoBeepOnce = 0;
  // Paced poll.
  uint32_t PollMark = 0, PollInterval = 300;
  int PollResult = 0;
  // Target-hang watchdog.
  uint32_t HangMark = 0, HangInterval = 1000;
  uint16_t StopPending = 0;
  // Tool-interface request.
  uint32_t ToolRequest = 0, ToolArgument = 0;
  char ToolFileName[1024] = {};
  // Caret and inverted cell of the line editor (0xFFFF = none).
  uint16_t CaretColumn = 0xFFFF, CaretRow = 0xFFFF;
  uint16_t InvertColumn = 0xFFFF, InvertRow = 0xFFFF;
  // Queued input text.
  char PendingInputBuffer[1024] = {};
  const char* PendingKeyInput = nullptr;
  // What the engine printed while called from front-end code (no coroutine to print into):
  // its last kHostCaptureBytes at most.
  std::string HostCapture;
  uint16_t MemoFileUnavailable = 0;
  // Set when a window event (key word 0x100 and above) waits for the event dispatch.
  uint16_t EventWaiting = 0;
  // The file name that did not convert that the console has named in this command.
  std::string BadFileNameShown;
};
extern HostServiceWords Hs;

inline bool EngineWaits() { return (Hs.EngineStatus & kEngineWaitsBit) != 0; }
inline bool EngineQuits() { return (Hs.EngineStatus & kEngineQuitsBit) != 0; }
// The engine yielded while a program runs on the target.
inline bool TargetRuns() { return (Hs.EngineStatus & kEnginePollsRunBit) != 0; }

// Memory. Failure is fatal: "WINDOWS ERROR Memory full", then the process ends. A block
// comes back all zero.
void* AllocMem(size_t bytes);
void FreeMem(void* block);

// Where AllocMem's blocks come from and where FreeMem's go: the system's, unless a harness that
// starts one engine after another keeps the blocks of the last. take returns an all-zero block
// of the size asked, or nullptr to leave it to the system; give returns whether it kept the
// block (a block take did not hand out goes back to the system).
struct MemBlockSourceWords {
  void* (*take)(size_t bytes) = nullptr;
  bool (*give)(void* block) = nullptr;
};
extern MemBlockSourceWords MemBlockSource;

// Files: every failure returns -1; handles are never 0.
intptr_t SysOpenFile(const char* name, int mode);
intptr_t SysCreateFile(const char* name);
int SysCloseFile(intptr_t handle);
int SysDeleteFile(const char* name);
long SysReadFile(intptr_t handle, void* buffer, long count);
long SysWriteFile(intptr_t handle, const void* buffer, uint16_t count);
long SysSeekFile(intptr_t handle, long distance, int origin);
int SysSetCurrentDirectory(const char* path);
int SysGetCurrentDirectory(char* buffer256);
const char* const* GetEnvironmentBlock();
void DelayMs(uint16_t ms);
uint32_t GetTicks();
void PrintTimeStamp(int reset);

// Messages and boxes.
char* LoadMessageText(host::MessageId n);
// A message box with message n, the last target error (kMsgLastTargetError) or the text given
// (kMsgGivenText; the internal error when text is null).
void ErrorBox(host::MessageId n, const char* text);
void Beep();
void CmdHelp(CommandLine& line);
// The message a report made outside a command left for the front end (Hs.PendingMessage holds
// its id + 1; 0 means none).
host::MessageId PendingMessageId();
// Status report of engine message n: the front end shows its text on the status line.
void SetStatusCode(host::MessageId n);
// Status reports of the other kinds: 1 status line text n (host::StatusLineId), 2 and 6 a
// report the front end takes before the engine goes on, 3 a caret report, 4 code n as it is,
// 5 the text 700 + n + 21 with code n.
void SetStatusCode(int n, int kind);
int RequireTargetStopped();

// Posts a request; inside the coroutine the engine yields so the front end serves it.
void PostRequest(uint16_t code, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0, intptr_t p4 = 0);

// Waiting and polling.
int YieldForInput(uint16_t status);
void ResetPollTimer();
int PollInputThrottled();
void ClearHangTimer();
void SetHangTimeout(uint32_t ms);
void ArmHangTimer();
int CheckTargetHang();
void RetryTargetInit();

// The scroll bar that request 22 sets: the current code window's, or the command window's.
enum : int { kScrollBarCodeWindow = 0, kScrollBarCommandWindow = 1 };
void SetScrollBarPos(int window, int pos);
void RunDeferredAction();

// Caret and cell services of the line editor.
void SetCaretPos(uint16_t column, uint16_t row);
void HideCaretPos();
void InvertCell(uint16_t column, uint16_t row);
void RestoreInvertedCell();

// Accessors the front end calls directly.
int IsMemoFileUnavailable();
void QueueCommandText(const char* text, int queue);

}  // namespace engine
