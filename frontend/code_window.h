#pragma once
// TCODEWindow: the two code windows (12 and 13) over the engine's code view. The current code
// window owns the code-view rows of the text screen; the other one keeps a picture of its rows
// and its own code-view position until it becomes current again. A file lock, a function lock
// or flip mode decides which of the two shows the next stop. Window 12 also owns the heartbeat
// timer (heartbeat.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/code_view.h"
#include "frontend/main_window.h"
#include "host/hook.h"

namespace frontend {

// Lock modes; in the other window of a file or function lock bit 15 is set.
enum : uint16_t { kLockNone = 0, kLockFile = 1, kLockFunction = 2, kLockFlip = 3, kLockHeldByOther = 0x8000 };
constexpr unsigned kHeartbeatTimer = 1;
constexpr unsigned kHeartbeatMs = 55;

class TCODEWindow : public TMainWindow {
 public:
  TCODEWindow(ui::TMDIClient& parent, const char* title);
  ~TCODEWindow() override;
  const char* GetClassName() override { return "OVCODE"; }
  bool Find(ui::TEventInfo& ev) override;
  void Refresh() override;
  void EvSize(unsigned sizeType, const ui::TSize& size) override;
  void RunEngine() override;
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;

  TCODEWindow* Other() const { return other_; }
  void SetOther(TCODEWindow* other) { other_ = other; }
  uint16_t LockMode() const { return lockMode_; }
  void SetLock(uint16_t mode, uint32_t start, uint32_t length);
  bool InLockRange(uint32_t address) const { return address - lockStart_ < lockLength_; }
  const std::string& LockSuffix() const { return lockSuffix_; }
  // Forgets the saved code-view position (after a program load).
  void ForgetSavedPosition() { positionSaved_ = false; }
  const std::string& KeptTitle() const { return keptTitle_; }
  bool HeartbeatRunning() const { return heartbeatRunning_; }
  // Watch and INS of the word at the cursor, or of an expression asked for.
  void CmWatch();
  void CmInspect();
  void CeWatch(ui::TCommandEnabler& ce);
  void CeInspect(ui::TCommandEnabler& ce);
  void WatchOrIns(bool ins);
  void StartHeartbeat();
  void StopHeartbeat() {
    if (heartbeatRunning_) KillTimer(kHeartbeatTimer);
    heartbeatRunning_ = false;
  }

  // ---- handlers
  void EvSetFocus(ui::HWND lost);
  void EvLButtonUp(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonDblClk(unsigned modKeys, const ui::TPoint& p);
  void EvRButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvRButtonDblClk(unsigned modKeys, const ui::TPoint& p);
  void EvTimer(unsigned id);
  void EvInitMenuPopup(ui::HMENU popup, unsigned index, bool sysMenu);
  void EvDestroy();

  // ---- commands
  void CmViewSwitch();
  void CeViewSwitch(ui::TCommandEnabler& ce);
  void CmModule();
  void CmTop();
  void CmBottom();
  void CeSourceOnly(ui::TCommandEnabler& ce);
  void CmPcPosition();
  void CeStopped(ui::TCommandEnabler& ce);
  void CmFileLock();
  void CeFileLock(ui::TCommandEnabler& ce);
  void CmFunctionLock();
  void CeFunctionLock(ui::TCommandEnabler& ce);
  void CmFlip();
  void CeFlip(ui::TCommandEnabler& ce);

  // Current code window bookkeeping (used by SelectCodeWindow).
  void SavePosition();
  void RestorePosition();
  void SavePicture();

 private:
  void SendEvent(uint16_t key);
  void ToggleLock(uint16_t mode);
  void CeLock(ui::TCommandEnabler& ce, uint16_t mode);
  bool ShiftClick(unsigned modKeys, uint16_t action);

  TCODEWindow* other_ = nullptr;
  uint16_t lockMode_ = kLockNone;
  uint32_t lockStart_ = 0, lockLength_ = 0;
  std::string lockSuffix_;
  std::unique_ptr<engine::CodeViewWords> savedPosition_;
  bool positionSaved_ = false;
  std::vector<char> pictureText_;
  std::vector<uint8_t> pictureAttrs_;
  int pictureColumns_ = 0, pictureRows_ = 0;
  std::string keptTitle_;
  bool heartbeatRunning_ = false;
  int lastClickColumn_ = -1, lastClickRow_ = -1;

  static const ui::TResponseEntry kResponses[];
  friend void SetCodeWindowTitle(TCODEWindow& w);
};

// Where the code windows reach pieces built elsewhere; null ones are skipped.
struct CodeWindowHooks {
  // The range of the source file (file 1) or of the function (0) around the current address,
  // with its name; false when there is none.
  host::Hook<bool(int file, uint32_t& start, uint32_t& length, char* name, size_t size)> GetFunctionRange{"GetFunctionRange"};
};
extern CodeWindowHooks CodeWindowHook;

// Items kCmCodeViewSwitch and kCmCodeLineNumber of a popup titled for the view shown (source or disassembly).
void RetitleCodeMenu(ui::HMENU popup);
// Makes a code window the current one: the old one keeps its picture and position.
void SelectCodeWindow(TCODEWindow& w);
// The caption: the engine's code title, the lock suffix, "-1" for the second window.
void SetCodeWindowTitle(TCODEWindow& w);
TCODEWindow* CurrentCodeWindow();
// Request 9: whether the other code window must show the stop (1) or the current one (0).
int AnswerOtherCodeWindow(int fileDiffers, int stopDisplay, uint32_t pc);
// Request 8: the other code window becomes current (or comes to the top).
void SwitchCodeWindow();
// Request 21: both windows lose their locks; the other forgets its saved position.
void ClearCodeLocks();

}  // namespace frontend
