#pragma once
// The I/O register viewer's start-up: the hooks it answers for the program model.
namespace iodef {

// Installs every hook the viewer answers. Called once at start-up.
void InstallIoDefHooks();

}  // namespace iodef
