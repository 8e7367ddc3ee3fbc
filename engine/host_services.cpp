/*
 * Gives engine code its memory, files, clock, messages and boxes on top of the host layer, and
 * keeps in Hs the words through which engine and front end talk. A request is first written to
 * Hs.EngineRequest, then YieldToGui hands control over, so the front end finds it complete. Box
 * and report texts share Hs.MessageBuffer, where a new text overwrites the last. Several calls
 * depend on Co.EngineEntered: inside the coroutine they post or yield, outside it they act
 * directly or do nothing.
 */
#include "engine/host_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/standins.h"
#include "engine/target_calls.h"
#include "host/codepage.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/messages.h"
#include "host/paths.h"
#include "host/tick.h"

extern char** environ;

using enum host::MessageId;

namespace engine {

HostServiceWords Hs;
MemBlockSourceWords MemBlockSource;

void* AllocMem(size_t bytes) {
  if (MemBlockSource.take) {
    if (void* kept = MemBlockSource.take(bytes)) return kept;
  }
  // A request for 0 bytes becomes 1, so a null result can only mean that memory ran out.
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (!block) {
    // Nothing can go on without the table: say so and end.
    host::BoxRequest box;
    box.caption = "ORVALE ERROR";
    box.text = "WINDOWS ERROR Memory full";
    box.icon = host::BoxIcon::Exclamation;
    host::ShowMessageBox(box);
    std::_Exit(1);
  }
  return block;
}

void FreeMem(void* block) {
  if (block && MemBlockSource.give && MemBlockSource.give(block)) return;
  std::free(block);
}

namespace {

// A file name that does not convert to the system's spelling fails its call, and the console
// names it: once per command, as the same name is often tried in several places.
template <typename T>
T NamingBadName(T result) {
  const std::string& bad = host::NameErrors.badName;
  // The console is written only from inside the coroutine; front-end callers still get the failure
  // result, but nothing is printed.
  if (result < 0 && !bad.empty() && Co.EngineEntered && bad != Hs.BadFileNameShown) {
    Hs.BadFileNameShown = bad;
    PutString(host::Utf8ToCp932("\n ファイル名を変換できません : ").c_str());
    PutString(bad.c_str());
  }
  return result;
}

}  // namespace

intptr_t SysOpenFile(const char* name, int mode) {
  // The range check must come before the cast, since mode is turned into the host's enum
  // unchecked.
  if (!name || mode < 0 || mode > 2) return -1;
  return NamingBadName(host::OpenFile(name, static_cast<host::OpenMode>(mode)));
}
intptr_t SysCreateFile(const char* name) { return name ? NamingBadName(host::CreateFile(name)) : -1; }
int SysCloseFile(intptr_t handle) { return host::CloseFile(handle); }
int SysDeleteFile(const char* name) { return name ? NamingBadName(host::DeleteFile(name)) : -1; }
long SysReadFile(intptr_t handle, void* buffer, long count) {
  // A negative count would become a huge size_t in the cast.
  if (count < 0) return -1;
  return host::ReadFile(handle, buffer, static_cast<size_t>(count));
}
long SysWriteFile(intptr_t handle, const void* buffer, uint16_t count) {
  return host::WriteFile(handle, buffer, count);
}
long SysSeekFile(intptr_t handle, long distance, int origin) { return host::SeekFile(handle, distance, origin); }
int SysSetCurrentDirectory(const char* path) { return path ? NamingBadName(host::SetCurrentDirectory(path)) : -1; }
int SysGetCurrentDirectory(char* buffer256) {
  std::string dir = host::GetCurrentDirectory();
  if (dir.empty()) return NamingBadName(-1);
  // The terminator must fit too, so 255 bytes is the longest path returned; on failure the buffer
  // is left untouched.
  if (dir.size() >= 256) return -1;
  std::memcpy(buffer256, dir.c_str(), dir.size() + 1);
  return 0;
}
const char* const* GetEnvironmentBlock() { return environ; }
void DelayMs(uint16_t ms) { host::SleepMs(ms); }
uint32_t GetTicks() { return host::Tick(); }

char* LoadMessageText(host::MessageId n) {
  std::snprintf(Hs.MessageBuffer, sizeof Hs.MessageBuffer, "%s", host::MessageText(n));
  return Hs.MessageBuffer;
}

// All four parameters are written each time, so nothing of an earlier request remains. The yield
// comes last, and the call returns once the engine is resumed.
void PostRequest(uint16_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4) {
  Hs.EngineRequest.Code = code;
  Hs.EngineRequest.Param[0] = p1;
  Hs.EngineRequest.Param[1] = p2;
  Hs.EngineRequest.Param[2] = p3;
  Hs.EngineRequest.Param[3] = p4;
  YieldToGui();
}

void Beep() { RunOnGuiStack([] { host::SoundBeep(); }); }

void ErrorBox(host::MessageId n, const char* text) {
  const char* chosen;
  if (n == host::kMsgLastTargetError) {
    chosen = TargetCalls.LastTargetErrorText();
  } else if (n == host::kMsgGivenText) {
    chosen = text ? text : host::MessageText(kMsgInternalError);
  } else {
    // String resources are numbered one above the message ids.
    const char* resource = host::StringResource(n + 1);
    chosen = resource ? resource : "";
  }
  // The text may already be the buffer itself, as when it came from LoadMessageText; snprintf must
  // not copy a buffer onto itself.
  if (chosen != Hs.MessageBuffer)
    std::snprintf(Hs.MessageBuffer, sizeof Hs.MessageBuffer, "%s", chosen);

  if (Co.EngineEntered) {
    PostRequest(kReqMessageBox);
    return;
  }
  const char* shown = Hs.MessageBuffer;
  if (*shown == '\n') ++shown;
  while (*shown == ' ') ++shown;
  host::BoxRequest box;
  box.caption = "ORVALE ERROR";
  box.text = shown;
  box.icon = host::BoxIcon::Exclamation;
  // With bit 2 set, the box also asks whether to end. OK leaves state 1 and marks the engine as
  // waiting; any other answer clears the state.
  if (Hs.StartupExitState & 2) {
    box.text += "\n";
    const char* ask = host::StringResource(host::kTextAskEnd);
    box.text += ask ? ask : "";
    box.buttons = host::BoxButtons::OkCancel;
    box.defaultButton = 1;
    if (host::ShowMessageBox(box) == host::BoxAnswer::Ok) {
      Hs.StartupExitState = 1;
      Hs.EngineStatus = kEngineWaiting;
    } else {
      Hs.StartupExitState = 0;
    }
    return;
  }
  host::ShowMessageBox(box);
}

namespace {

// A status report beeps unless the beep was turned off for this one report.
void SoundStatusBeep() {
  if (Hs.NoBeepOnce) {
    Hs.NoBeepOnce = 0;
    return;
  }
  Beep();
}

}  // namespace

// Meaningful only while PendingMessage is nonzero, as 0 would give -1.
host::MessageId PendingMessageId() { return static_cast<host::MessageId>(Hs.PendingMessage - 1); }

void SetStatusCode(host::MessageId n) {
  Hs.StatusCode = static_cast<uint16_t>(n + 1);
  SoundStatusBeep();
}

void SetStatusCode(int n, int kind) {
  bool beep = true;
  switch (kind) {
    case 1: Hs.StatusCode = static_cast<uint16_t>(0x8015 + n); break;
    case 2:
    case 6:
      Hs.StatusCode = 0x4000;
      if (Co.EngineEntered) {
        // Wait until the front end has taken the report.
        beep = false;
        // The front end takes the report by changing StatusCode. EngineStatus is set anew before
        // each yield and cleared after it; after 1000 yields without an answer the report is
        // withdrawn.
        for (int i = 0; i < 1000 && Hs.StatusCode == 0x4000; ++i) {
          Hs.EngineStatus = kind == 2 ? kEnginePollingRun : kEngineWaiting;
          YieldToGui();
          Hs.EngineStatus = 0;
        }
        if (Hs.StatusCode == 0x4000) Hs.StatusCode = 0;
      } else {
        // With no coroutine to wait in, a fixed code is reported instead, the same one that kind 1
        // gives for n = 8.
        Hs.StatusCode = 0x801D;
      }
      break;
    case 3: Hs.StatusCode = static_cast<uint16_t>(0x2001 + n); beep = false; break;
    case 4: Hs.StatusCode = static_cast<uint16_t>(n); break;
    case 5: {
      Hs.StatusCode = static_cast<uint16_t>(0x4015 + n);
      // The low 12 bits of the status code select the text: n = 4 gives code 0x4019 and text 725.
      const char* text = host::StringResource(700 + ((n + 21) & 0xFFF));
      std::snprintf(Hs.MessageBuffer, sizeof Hs.MessageBuffer, "%s", text ? text : "");
      break;
    }
    default: break;
  }
  if (beep) SoundStatusBeep();
}

// The first poll comes after more than 300 ms, later ones after more than 100 ms.
void ResetPollTimer() {
  Hs.PollMark = host::Tick();
  Hs.PollInterval = 300;
  Hs.PollResult = 0;
}

int PollInputThrottled() {
  uint32_t now = host::Tick();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x60 is 112
  // ms. Between polls the last result is returned again.
  if (now - Hs.PollMark > Hs.PollInterval) {
    Hs.PollMark = now;
    Hs.PollInterval = 100;
    Hs.PollResult = YieldForInput(kEnginePollingRun);
  }
  return Hs.PollResult;
}

void ClearHangTimer() { Hs.HangMark = 0; }
void SetHangTimeout(uint32_t ms) { Hs.HangInterval = ms; }
void ArmHangTimer() {
  Hs.HangMark = host::Tick();
  // A mark of 0 means the timer is off, so a tick that happens to be 0 is stored as 1.
  if (Hs.HangMark == 0) Hs.HangMark = 1;
}

void SetScrollBarPos(int window, int pos) {
  if (!Co.EngineEntered) return;
  PostRequest(kReqScrollBarPos, window, pos);
}

int IsMemoFileUnavailable() { return Hs.MemoFileUnavailable; }

void QueueCommandText(const char* text, int queue) {
  // The text is copied, so the caller's string need not outlive the call. With queue 0 the buffer
  // is filled but PendingKeyInput is left alone.
  std::snprintf(Hs.PendingInputBuffer, sizeof Hs.PendingInputBuffer, "%.1023s", text ? text : "");
  if (queue) Hs.PendingKeyInput = Hs.PendingInputBuffer;
}

}  // namespace engine
