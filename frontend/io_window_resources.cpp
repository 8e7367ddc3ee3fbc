// The I/O window's menu and its entry box.
#include "frontend/command_ids.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/io_window.h"
#include "frontend/io_window_entry.h"
#include "ui/ui.h"

namespace frontend {

// The menu is keyed by kWindowMenuBase plus the window's number, so it must be registered under
// that same sum to be found for the window.
void RegisterIoWindowResources() {
  ui::RegisterMenuResource(kWindowMenuBase + kIOWindow, {
      {"I/O(&I)", 0, {{"略称(&N)", kCmIoShowName}, {"名称(&T)", kCmIoShowTitle}, {}, {"説明文の表示(&H)", kCmIoShowHelp}, {},
                      {"定義ﾌｧｲﾙの読込み(&L)", kCmIoReload}}},
  });
  RegisterIoEntryDialog();
}

}  // namespace frontend
