#include "iodef/install_hooks.h"

#include "iodef/iodef_interface.h"
#include "program/program_hooks.h"

namespace iodef {

void InstallIoDefHooks() {
  // The viewer's pages live in the program model's block pool: they cross its reset.
  program::IoDefCalls.SaveTables = IoDefSaveTables;
  program::IoDefCalls.RestoreTables = IoDefRestoreTables;
}

}  // namespace iodef
