// HELP: asks the front end to open the help topic of a command.
#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/macro_table.h"

namespace engine {

void CmdHelp() {
  intptr_t topic = 0;
  SkipBlanks();
  if (*Eng.ParsePointer) {
    const char* body = nullptr;
    if (FindMacro(Eng.ParsePointer, &body) && static_cast<uint8_t>(body[0]) >= 0x80)
      topic = static_cast<uint8_t>(body[0]) - 0x80;
  }
  PostRequest(kReqHelpTopic, topic);
}

}  // namespace engine
