// The reader's pages across a reset of the program model's block pool: their contents wait
// in memory and go into new pages afterwards. When not every page comes back, no page of
// before the reset is used again: the stores start empty and the viewer is not loaded.
#include <cstring>

#include "iodef/io_reader.h"
#include "iodef/iodef_interface.h"
#include "program/source_files.h"
#include "program/symbol_store.h"

namespace iodef {

namespace {

uint8_t** Table(int n) {
  uint8_t** tables[4] = {IoStores.NodePages, IoStores.FieldPages, IoStores.ValueNamePages, IoStores.PoolPages};
  return tables[n];
}

}  // namespace

void IoDefSaveTables() {
  program::CloseSourceFiles();
  for (int t = 0; t < 4; ++t) {
    IoStores.Saved[t].clear();
    uint8_t** pages = Table(t);
    for (uint32_t p = 0; p < kIoMaxPages && pages[p]; ++p) IoStores.Saved[t].emplace_back(pages[p], pages[p] + kIoPageBytes);
  }
}

void IoDefRestoreTables() {
  program::CloseSourceFiles();
  bool complete = true;
  for (int t = 0; t < 4; ++t) {
    uint8_t** pages = Table(t);
    std::memset(pages, 0, kIoMaxPages * sizeof pages[0]);  // the old pages are gone
    for (size_t p = 0; p < IoStores.Saved[t].size() && complete; ++p) {
      auto* page = static_cast<uint8_t*>(program::AllocStorePage());
      if (!page) {
        complete = false;
        break;
      }
      std::memcpy(page, IoStores.Saved[t][p].data(), kIoPageBytes);
      pages[p] = page;
    }
    IoStores.Saved[t].clear();
    IoStores.Saved[t].shrink_to_fit();
  }
  if (!complete) {
    for (int t = 0; t < 4; ++t) std::memset(Table(t), 0, kIoMaxPages * sizeof(uint8_t*));
    IoResetStores();
    IoSetError(kIoErrInternal, 0);
  }
}

}  // namespace iodef
