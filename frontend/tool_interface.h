#pragma once
// The bridge to the optional outside tool library libzeldbg.so: loading it, the table of
// callbacks it reads and drives the target through, and the status notices it receives.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/zeldbg.h"

namespace frontend {

struct ToolInterfaceWords {
  void* Library = nullptr;  // dlopen handle, null when none is attached
  ZelInitEntry Init = nullptr;
  ZelExitEntry Exit = nullptr;
  ZelGetImpLvlEntry GetImpLvl = nullptr;
  ZelNtcStsChgEntry NotifyStatus = nullptr;
};
extern ToolInterfaceWords ToolInterface;

// The table handed to ZelInit.
const ZelCallbacks& ToolCallbackTable();

// Loads and attaches the library: 0 when attached, -1 otherwise (then nothing is shown).
int LoadToolInterface(intptr_t instance, int reserved);
// ZelExit (nothing when none is bound), releases the library.
void UnloadToolInterface();
// True when all four entries were found in the loaded library.
bool BindToolEntries();
// Every entry back to the stub that answers -1.
void ResetToolEntries();
// Passes a status code to ZelNtcStsChg (on the front end's stack when engine code calls).
void NotifyToolStatus(uint16_t code);
// Makes the engine run the pending tool request; 1 when it is still pending after 1000
// heartbeats, else 0.
int PostToolRequest();

// The library's file name (test seam).
const char* ToolLibraryName();

// The paths the library is opened from, tried in this order: beside the program (in
// programFolder), then in each absolute folder of libraryPath (LD_LIBRARY_PATH's text, ':' or
// ';' between folders), then in the system library folders (/usr/local/lib, the multiarch
// folders, /lib64, /usr/lib64, /lib, /usr/lib). Empty and relative entries are passed over, as
// is a folder that is the work folder and a file whose links lead into it: a library lying only
// in the work folder is never opened. Only existing regular files are listed.
std::vector<std::string> ToolLibraryCandidates(const std::string& programFolder, const char* libraryPath);

}  // namespace frontend
