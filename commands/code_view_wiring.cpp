// The code view's answers to the hooks of the parts that show code.
#include "commands/code_view_wiring.h"

#include <cstring>

#include "commands/code_view.h"
#include "program/load_command.h"
#include "program/program_hooks.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/disassembler_text.h"
#include "commands/disassembler_wiring.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/view_hooks.h"

using namespace target;

namespace engine {

namespace {

bool ShowsSource() { return CodeView.Mode == kViewModeSource; }

bool PrefersSource() { return CodeView.PreferredMode == kViewModeSource; }

void PreferSource() { CodeView.PreferredMode = kViewModeSource; }

// The load command's redraw at the PC: the view's mode is forgotten first.
void ShowCodeAfterLoad(uint32_t address) {
  SetViewMode(kViewModeNone);
  Listing.CodeAddress = address;
  ShowCodeAt(nullptr, 0);
}

void ShowFileAfterLoad(const char* file, uint32_t line) { ShowSourceFileLine(file, line); }

// The symbol store's reset forgets the file the code view shows.
void ClearCodeViewFile() {
  CodeViewWords& v = CodeView;
  v.SourceFileName[0] = 0;
  v.SourceModule = kNoModule;
  v.PcSourceLine = kPcNotInFile;
  v.SourceLineCount = kLineCountUnknown;
}

// The first module after a reset becomes the code view's file.
void TakeCodeViewFile(const char* moduleName) {
  CodeViewWords& v = CodeView;
  std::strncpy(v.SourceFileName, moduleName, sizeof v.SourceFileName - 1);
  v.SourceFileName[sizeof v.SourceFileName - 1] = 0;
  v.SourceModule = 0;
  v.SourceLineCount = kLineCountUnknown;
}

}  // namespace

void InstallCodeViewHooks() {
  RunHooks.ShowCodeAt = ShowCodeAtAddress;
  RunHooks.CodeViewShowsSource = ShowsSource;
  RegisterHooks.ShowCodeAt = ShowCodeAtAddress;
  InitHooks.ShowCodeAt = ShowCodeAtAddress;
  BreakPointHooks.RedrawCodeView = RefreshCodeView;
  ViewHooks.RefreshCodeView = RefreshCodeView;
  ViewHooks.CodeViewFirstAddress = CodeViewFirstAddress;
  program::LoadHooks.CodeViewInSource = PrefersSource;
  program::LoadHooks.SetCodeViewSource = PreferSource;
  program::LoadHooks.ShowCodeAt = ShowCodeAfterLoad;
  program::LoadHooks.ShowSourceFileLine = ShowFileAfterLoad;
  program::ViewCallTable& view = program::ViewCalls;
  view.ClearCodeViewFile = ClearCodeViewFile;
  view.TakeCodeViewFile = TakeCodeViewFile;
  // The symbol store's reset empties the jump history (its places name modules).
  view.ResetJumpHistory = ResetJumpHistory;
  view.RequestViewRefresh = RequestViewRefresh;
}

}  // namespace engine
