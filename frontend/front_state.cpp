/*
 * Holds the front end's shared globals, derives its tick from milliseconds, and resets by
 * assigning default-constructed values.
 */
#include "frontend/front_state.h"

#include "frontend/dialog_common.h"

#include "ui/application.h"

namespace frontend {

WindowTableWords WindowTable;
FrontWords Front;

uint32_t FrontTicks() { return ui::GetTickCount() / 55; }

void ResetFrontState() {
  WindowTable = WindowTableWords{};
  Front = FrontWords{};
  ResetDialogHistory();
}

}  // namespace frontend
