// Stand-ins for target control and the program model (see standins.h).
#include "engine/standins.h"

#include <cctype>
#include <cstring>

#include "engine/engine_words.h"

namespace engine {

uint32_t StandinRunState() { return 0; }
void FinishTargetStop() {}
void CheckRunState() {}
bool RunStoppedMeanwhile() { return false; }
void StopTarget() {}
int StopPollSaysStopped() { return 1; }
void SetRunState(uint32_t) {}

void InitTarget(int) {}
void ReinitTargetLink() {}
const char* LastTargetErrorText() { return ""; }
void CmdMonitorCommand() {}

void RegisterAssign(const char*, bool& isRegister) {
  isRegister = false;
  Eng.ErrorFlag = 1;
}

void AllocSymbolTables() {}
void SortSymbolsIfDirty() {}
int DefineSymbol(const char*, intptr_t) { return 45; }
int DeleteSymbol(const char*) { return -1; }

void InvalidateTargetReadCache() {}

intptr_t EvalNumber(const char* text, const char** end) {
  // Literals in the current radix only.
  const char* p = text;
  int radix = Eng.Radix ? Eng.Radix : 16;
  intptr_t value = 0;
  int digits = 0;
  for (;; ++p) {
    int c = std::toupper(static_cast<unsigned char>(*p));
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (c == '_' && digits) continue;
    if (d >= radix) break;
    value = static_cast<intptr_t>(static_cast<uintptr_t>(value) * radix + d);
    ++digits;
  }
  if (digits == 0 || (*p && *p != ' ')) Eng.ErrorFlag = 1;
  *end = p;
  return value;
}

void LoadStateFile() {}
void SaveStateFile() {}
void RedrawCodeView() {}
void SetCodeViewMode(int) {}
void CloseSourceFiles() {}
void EndOutputCapture() {}
void PostStatusLegend() {}
void ClearCodeCursorFlag() {}
void CaptureLineChar(int) {}

}  // namespace engine
