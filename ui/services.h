#pragma once
// Standard boxes and program-wide services: message boxes, string resources, the clipboard and the
// single-instance lock. Texts are CP932.
#include <functional>
#include <string>

#include "ui/types.h"

namespace ui {

// A message box owned by `owner` (null: the main window), modal to the whole program.
// Buttons MB_OK, MB_OKCANCEL, MB_YESNO or MB_YESNOCANCEL; icon MB_ICONSTOP, MB_ICONEXCLAMATION,
// MB_ICONINFORMATION or MB_ICONQUESTION; MB_DEFBUTTON2/3 make the second/third button the default.
// Button captions are the system's Japanese ones ("OK", "キャンセル", "はい(&Y)", "いいえ(&N)").
// Returns IDOK, IDCANCEL, IDYES or IDNO (Esc gives the Cancel button's answer, OK on an OK box, and
// does nothing on a Yes/No box). Timers and posted messages go on being delivered while it is open.
int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags);
// While a handler is set, MessageBox hands each box to it and returns its answer instead of
// showing the box: tests and harnesses that run without an application answer boxes this way.
// An empty handler brings the boxes back.
using MessageBoxHandler = std::function<int(const char* text, const char* caption, unsigned flags)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// Lets host::ShowMessageBox and host::SoundBeep (the engine's boxes and beep) use these boxes.
void InstallHostDialogs();

// String resources: the program's numbered texts (host::StringResource). LoadString copies at most
// size - 1 bytes and a NUL and returns the length copied (0 when there is no such text).
int LoadString(unsigned id, char* buffer, int size);
std::string GetResourceString(unsigned id);

// The clipboard, text only. Inside the program lines end in CR LF; outside in LF.
bool SetClipboardText(const std::string& cp932);
bool GetClipboardText(std::string& cp932);
bool IsClipboardTextAvailable();

// One process per user session holds the lock of a name (the session: the user and
// XDG_RUNTIME_DIR); false when another process holds it. Kept until the process ends.
bool AcquireInstanceLock(const char* name);

}  // namespace ui
