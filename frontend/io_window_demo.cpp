// The demonstration's view of the I/O window, where the layout put it: the timer counter
// selected, the window on top.
#include <cstring>

#include "frontend/io_window.h"
#include "iodef/io_reader.h"
#include "iodef/iodef_interface.h"

namespace frontend {

void ShowIoWindowForDemo() {
  TIOWindow* w = OpenIoWindow();
  if (!w) return;
  w->BringWindowToTop();
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
    char name[iodef::kIoDefStringSize];
    const iodef::IoNode* n = iodef::IoDefNode(id);
    if (n && std::strcmp(iodef::IoDefString(n->name, name, sizeof name), "TMCNT") == 0) {
      w->SelectNode(static_cast<uint16_t>(id));
      break;
    }
  }
}

}  // namespace frontend
