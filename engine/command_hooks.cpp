// Commands whose handlers are not built yet: until its subsystem fills it in, each answers
// with the command error, as a command without a handler does.
#include "engine/command_handlers.h"
#include "engine/interpreter.h"

namespace engine {


}  // namespace engine
