// The tables of calls the engine core makes into the layers above it.
#include "engine/command_calls.h"
#include "engine/program_calls.h"
#include "engine/target_calls.h"

namespace engine {

TargetCallTable TargetCalls;
ProgramCallTable ProgramCalls;
CommandCallTable CommandCalls;

}  // namespace engine
