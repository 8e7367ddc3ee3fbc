#pragma once
// The help call of the windows and dialogs. Help files of the old format cannot be shown here:
// every call is recorded (file, command, context) for the program and its tests to read, and
// nothing is opened. The answer tells whether the help file exists.
#include <cstdint>
#include <string>

#include "ui/types.h"

namespace ui {

inline constexpr unsigned HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_HELPONHELP = 0x0004,
                          HELP_PARTIALKEY = 0x0105;

struct HelpCall {
  std::string file;  // CP932
  unsigned command = 0;
  uintptr_t data = 0;  // the context number, or the key text's address for HELP_PARTIALKEY
  std::string key;     // the key text of HELP_PARTIALKEY (CP932)
  int count = 0;       // calls so far
};

bool WinHelp(HWND owner, const char* cp932File, unsigned command, uintptr_t data);
const HelpCall& LastHelpCall();
void ResetHelpCalls();

}  // namespace ui
