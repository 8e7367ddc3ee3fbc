#pragma once
// The load commands L, LA, LP and LS: choose the file (the last one by default, after a
// question), complete its extension by tool chain, and load it (program/load_command.h).
#include <cstdint>

#include "engine/command_line.h"
#include "program/load_command.h"

namespace program {

// The handler of L, LA, LP and LS.
void CmdLoad(engine::CommandLine& line);
// The command body at the line's position; the engine gate calls it in dialog progress mode.
void LoadObjectCommand(engine::CommandLine& line);
// LoadFlags from the command word before the line's position (the position is moved past a
// suffix letter that the command table left in the argument).
uint16_t LoadCommandSuffix(engine::CommandLine& line);

}  // namespace program
