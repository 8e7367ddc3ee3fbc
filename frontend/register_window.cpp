// The register window.
#include "frontend/register_window.h"

#include <cstring>

#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/list_windows.h"
#include "target/register_table.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

// Each command is paired with the enabler that sets its menu state. Clear shares CeChange, and
// decrement shares CeIncrement, so a changed condition there affects both commands of the pair.
const TResponseEntry TRegWindow::kResponses[] = {
    OnCommand<kCmRegisterChange, &TRegWindow::CmChange>(),      OnEnabler<kCmRegisterChange, &TRegWindow::CeChange>(),
    OnCommand<kCmRegisterClear, &TRegWindow::CmClear>(),       OnEnabler<kCmRegisterClear, &TRegWindow::CeChange>(),
    OnCommand<kCmRegisterIncrement, &TRegWindow::CmIncrement>(),   OnEnabler<kCmRegisterIncrement, &TRegWindow::CeIncrement>(),
    OnCommand<kCmRegisterDecrement, &TRegWindow::CmDecrement>(),   OnEnabler<kCmRegisterDecrement, &TRegWindow::CeIncrement>(),
    OnCommand<kCmRegisterDecimal, &TRegWindow::CmDecimal>(),     OnEnabler<kCmRegisterDecimal, &TRegWindow::CeDecimal>(),
    OnCommand<kCmRegisterMemory, &TRegWindow::CmMemory>(),      OnEnabler<kCmRegisterMemory, &TRegWindow::CeMemory>(),
    OnCommand<kCmRegisterSymbol, &TRegWindow::CmSymbol>(),      OnEnabler<kCmRegisterSymbol, &TRegWindow::CeSymbol>(),
    OnCommand<kCmRegisterSystem, &TRegWindow::CmSystemRegs>(),  OnEnabler<kCmRegisterSystem, &TRegWindow::CeSystemRegs>(),
    // The options of the extra, floating-point and 64-bit layouts change only in the project file.
    OnCommand<kCmRegisterViewBit11, &TRegWindow::CmNothing>(),     OnEnabler<kCmRegisterViewBit11, &TRegWindow::CeNever>(),
    OnCommand<kCmRegisterViewBit10, &TRegWindow::CmNothing>(),     OnEnabler<kCmRegisterViewBit10, &TRegWindow::CeNever>(),
    OnCommand<kCmRegisterViewBit12, &TRegWindow::CmNothing>(),     OnEnabler<kCmRegisterViewBit12, &TRegWindow::CeNever>(),
    OnCommand<kCmRegisterViewBit9, &TRegWindow::CmNothing>(),    OnEnabler<kCmRegisterViewBit9, &TRegWindow::CeNever>(),
};

// The window's own table is searched first, so an entry here wins over one for the same command in
// the base class.
bool TRegWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

// The view options go first because they decide which rows LayoutRegisterRows makes. The line
// count is then known by the time the stored layout is applied.
TRegWindow::TRegWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kRegisterWindow) {
  ApplyViewOptions();
  LineCount = static_cast<uint32_t>(LayoutRegisterRows());
  ApplyLayout(0);
}

// row is the place on the screen and line the register row shown there. Besides filling the
// buffer, the call keeps a copy of the cursor row's text, which CeIncrement tests later; the copy
// is therefore as old as the last time that row was fetched.
int TRegWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  FormatRegisterRow(static_cast<int>(line), buffer, size);
  if (row != CursorRow) return kRowNormal;
  std::snprintf(CursorRowText, sizeof CursorRowText, "%s", buffer);
  return kRowCursor;
}

// The rows are laid out again at each update, since an option may have added or removed some. The
// argument is ignored: the base class is always called with 1.
void TRegWindow::UpdateScrollBar(int) {
  ApplyViewOptions();
  LineCount = static_cast<uint32_t>(LayoutRegisterRows());
  TSubWindow::UpdateScrollBar(1);
}

int TRegWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  int row = TSubWindow::EvLButtonDblClk(flags, p);
  // A double click on a header row, or a smaller row number from the base class, edits nothing.
  if (row >= HeaderRows()) CmChange();
  return row;
}

// Works on the register under the cursor. With the target not stopped nothing happens beyond what
// RequireTargetStopped itself does; a result of 0 from the register layer is answered with a beep.
void TRegWindow::RowAction(int action) {
  if (!engine::RequireTargetStopped()) return;
  if (RegisterRowAction(static_cast<int>(CursorLine()), action) == 0) Beep();
}

void TRegWindow::CmChange() { RowAction(0); }

void TRegWindow::CmClear() {
  RowAction(kRegClear);
  // Runs even when the action was refused. The cursor row and top line are passed as they stand,
  // so the view stays where it was.
  RepaintMove(CursorRow, TopLine);
}

void TRegWindow::CmIncrement() {
  RowAction(kRegIncrement);
  RepaintMove(CursorRow, TopLine);
}

void TRegWindow::CmDecrement() {
  RowAction(kRegDecrement);
  RepaintMove(CursorRow, TopLine);
}

// rowsChange tells whether the option alters the set of rows. If so, UpdateScrollBar lays them out
// and counts them again; a plain repaint would keep the old LineCount. CmDecimal passes 0x0001
// with false, CmSystemRegs 0x0100 with true.
void TRegWindow::ToggleOption(uint16_t bit, bool rowsChange) {
  if (!engine::RequireTargetStopped()) return;
  ToggleViewOption(kRegisterOptions, bit);
  if (rowsChange)
    UpdateScrollBar(1);
  else
    Repaint();
}

void TRegWindow::CeChange(TCommandEnabler& ce) { ce.Enable(NoRunInProgress()); }

// The comparison takes the whole text: a cursor row reading exactly "F" disables increment and
// decrement, while a longer text that starts with F does not. Before a cursor row has been fetched
// the text is empty and passes.
void TRegWindow::CeIncrement(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && std::strcmp(CursorRowText, "F") != 0); }

// The check mark is read from the stored options at each call, so it follows a toggle without a
// copy in the window. With options 0x0101, the entries for 0x0001 and 0x0100 are checked and the
// one for 0x0002 is not.
void TRegWindow::CeOption(TCommandEnabler& ce, uint16_t bit) {
  ce.Enable(NoRunInProgress());
  ce.SetCheck((ViewOptions(kRegisterOptions) & bit) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

}  // namespace frontend
