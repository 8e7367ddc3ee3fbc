// HELP: asks the front end to open the help topic of a command.
#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/macro_table.h"

namespace engine {

void CmdHelp(CommandLine& line) {
  intptr_t topic = 0;
  SkipBlanks(line);
  if (*line.pos) {
    const char* body = nullptr;
    if (FindMacro(line.pos, &body) && static_cast<uint8_t>(body[0]) >= 0x80)
      topic = static_cast<uint8_t>(body[0]) - 0x80;
  }
  PostRequest(kReqHelpTopic, topic);
}

}  // namespace engine
