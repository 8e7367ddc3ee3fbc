#pragma once
// TApplication: the program's application object and its message loop. Run calls InitInstance
// (InitMainWindow, then create and show the main window) and runs the loop until the main window
// is destroyed or PostQuitMessage is called. Posted messages, paints and timers are delivered by
// every loop, the modal loops of message boxes and dialogs included.
#include <string>

#include "ui/response_table.h"

namespace ui {

class TFrameWindow;
class TWindow;

class TApplication : public TEventHandler {
 public:
  // argc/argv are handed to the toolkit; the application copies what it keeps.
  explicit TApplication(const char* name, int argc = 0, char** argv = nullptr);
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  static TApplication* Current();

  virtual void InitMainWindow() {}
  virtual void InitInstance();
  virtual int Run();
  int MessageLoop();
  virtual bool CanClose();
  // Called when the loop has nothing left to do; the default updates the main window's bars.
  virtual bool IdleAction(long idleCount);

  void SetMainWindow(TFrameWindow* window);  // the application owns it from then on
  TFrameWindow* GetMainWindow() const { return mainWindow_; }
  const std::string& GetName() const { return name_; }

  int nCmdShow = 1;  // SW_SHOWNORMAL; the main window is shown with this

 private:
  friend class TWindow;
  std::string name_;
  TFrameWindow* mainWindow_ = nullptr;
  bool inIdle_ = false;
};

// Ends the message loop (and any modal loop inside it) with this exit code.
void PostQuitMessage(int exitCode);
// Delivers what is waiting (posted messages, paints, expired timers, input) and returns.
void PumpWaitingMessages();
// A message number unique to the program for this name (the same name gives the same number).
unsigned RegisterWindowMessage(const char* name);
// Milliseconds since start-up.
uint32_t GetTickCount();
void MessageBeep(int type = -1);
// Wait cursor over the whole program while the object lives.
class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};
int GetSystemMetrics(int index);
TColor GetSysColor(int index);

}  // namespace ui
