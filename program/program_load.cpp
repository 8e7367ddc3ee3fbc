// The load of a program file: the reader by tool chain, and around it the breakpoints, the
// watches, the load directory, main and the code view.
#include <cstring>
#include <string>

#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/coff_reader.h"
#include "program/download_range.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/program_hooks.h"
#include "program/source_files.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"

namespace program {

LoadWords Load;
LoadHookTable LoadHooks;

namespace {

using enum host::MessageId;

void Copy(char* out, size_t size, const char* text) {
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

uint32_t ProgramCounter() { return LoadHooks.ReadProgramCounter(); }

void ShowCodeAtPc() {
  LoadHooks.ShowCodeAt(ProgramCounter());
}

int ReadProgramFile(const char* name, uint32_t flags) {
  if (engine::Eng.ObjectKind != kObjectVendor) return ReadCoffFile(name, flags);
  return ReadElfFile(name, flags);
}

void ReportLoadError(int code) {
  // The progress line ends first, so that the message stands whole on the lines below it.
  CloseLoadProgress(1);
  if (code == kLoadRangeRefused) {
    ReportRefusedRange(LoaderFile.Refusal, LoaderFile.RefusedStart, LoaderFile.RefusedLength);
  } else {
    engine::ReportError(static_cast<host::MessageId>(kMsgLoadErrorBase + code));
  }
  engine::Eng.ErrorFlag = 0;
  Load.LoadResult = 1;
}

// The load directory: the name cut at its base name.
void RecordLoadDirectory(const char* name) {
  std::string dir(name, static_cast<size_t>(BaseName(name) - name));
  if (dir.empty()) dir += '.';
  if (dir.back() == ':') dir += '.';
  if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  Copy(SourceFiles.LoadDirectory, sizeof SourceFiles.LoadDirectory, dir.c_str());
  SetWorkDirectory(dir.c_str());
}

}  // namespace

void CloseLoadProgress(int error) {
  if (!Load.ProgressShown) return;
  Load.ProgressShown = false;
  LoadHooks.ProgressClose(error);
}

bool LoadProgressPercent(int percent) {
  if (LoadHooks.ProgressPercent(percent)) Load.Cancelled = true;
  return Load.Cancelled;
}

void LoadObjectFile(const char* name, int /*format*/) {
  Load.Cancelled = false;
  int code = 0;
  if (Load.LoadFlags == kLoadProgramOnly) {
    LoadHooks.NotifyToolLoad();
    code = ReadProgramFile(name, 0);
    Load.Cancelled = Load.Cancelled || LoaderFile.Cancelled;
    if (code != 0) {
      ReportLoadError(code);
      return;
    }
  } else {
    LoadHooks.SaveBreakPoints();
    if (Load.LoadFlags != kLoadAdd) ReloadSymbolTables();
    code = ReadProgramFile(name, kReadSymbols);
    Load.Cancelled = Load.Cancelled || LoaderFile.Cancelled;
    if (ProgramRange.start != kChainRange) ProgramRange.length -= ProgramRange.start;
    if (code != 0) ReportLoadError(code);
    LoadHooks.ClearBreakPoints();
    LoadHooks.SystemCallOff();
    if (code != 0 || Load.Cancelled) return;
    LoadHooks.DeleteWatches();
    if (Modules.Count > 0) LoadHooks.SetCodeViewSource();
  }

  RecordLoadDirectory(name);
  engine::AfterTargetWriteHook();
  SortSymbolsIfDirty();
  Load.MainSymbol = LookupSymbol("main", kLookupAny);
  if (!Load.MainSymbol) Load.MainSymbol = LookupSymbol("_main", kLookupAny);
  const bool source = LoadHooks.CodeViewInSource();
  ModuleEntry* first = Modules.Count > 0 ? ModuleRecord(0) : nullptr;
  if (source && first) {
    char file[kFileNameSize];
    FetchText(first->name, file, sizeof file);
    LoadHooks.ShowSourceFileLine(file, 1);
  } else {
    ShowCodeAtPc();
  }
  ViewCalls.RequestViewRefresh();
}

}  // namespace program
