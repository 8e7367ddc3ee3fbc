#pragma once
// Stand-ins for services of target control and the program model that the engine calls
// before those are built. Each is minimal and is replaced by the real one when it exists.
#include <cstdint>

namespace engine {

// Run control: bit 0 of the run state means the target runs.
uint32_t StandinRunState();
void FinishTargetStop();
void CheckRunState();
// True when the last run-state poll saw the target stop.
bool RunStoppedMeanwhile();
void StopTarget();
int StopPollSaysStopped();
void SetRunState(uint32_t state);

// Board initialisation (configuration file, memory map, initial PC and SP) and re-initialising the link.
void InitTarget(int fullReset);
void ReinitTargetLink();
const char* LastTargetErrorText();

// The '&' monitor line.
void CmdMonitorCommand();

// Register table: tries "name=value"; sets ErrorFlag when the name is not a register.
void RegisterAssign(const char* text, bool& isRegister);

// Symbol store.
void AllocSymbolTables();
void SortSymbolsIfDirty();
int DefineSymbol(const char* name, intptr_t value);  // 0, or 45 when the area is full
int DeleteSymbol(const char* name);                  // 0, or -1 when there is no such symbol

// Target memory: the 16-byte read cache.
void InvalidateTargetReadCache();

// Evaluator: a command number in the current radix; sets ErrorFlag on bad input and leaves
// *end at the first character not used.
intptr_t EvalNumber(const char* text, const char** end);

// State file, code view, source files, output capture.
void LoadStateFile();
void SaveStateFile();
void RedrawCodeView();
void SetCodeViewMode(int mode);
void CloseSourceFiles();
void EndOutputCapture();
void PostStatusLegend();
void ClearCodeCursorFlag();
// Line-list output of the trace and back-trace windows.
void CaptureLineChar(int ch);

}  // namespace engine
