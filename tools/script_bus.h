#pragma once
// engine-script's --bus: the board in this process behind a simulated ISA card, PCI card or
// ECP port, under the communication library.
#include <string>

// Sets up the bus of kind ("isa", "pci" or "ecp") and gives the engine option that opens its
// channel. Without a work directory it makes a private one with a copy of VXODEBUG.CFG.
// False, with a message, when that fails. Everything is removed at exit.
bool StartScriptBus(const std::string& kind, std::string& workdir, std::string& channelOption);
