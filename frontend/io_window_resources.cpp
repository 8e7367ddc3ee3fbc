// The I/O window's menu and its entry box.
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/io_window.h"
#include "frontend/io_window_entry.h"
#include "ui/ui.h"

namespace frontend {

void RegisterIoWindowResources() {
  ui::RegisterMenuResource(kWindowMenuBase + kIOWindow, {
      {"I/O(&I)", 0, {{"略称(&N)", 499}, {"名称(&T)", 500}, {}, {"説明文の表示(&H)", 501}, {},
                      {"定義ﾌｧｲﾙの読込み(&L)", 502}}},
  });
  RegisterIoEntryDialog();
}

}  // namespace frontend
