// Runs the debugger's engine without a window, the way the front end does: typed lines and
// keys come from standard input; the console transcript (or the screen) goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/files.h"
#include "tests/tools/engine_driver.h"
#include "tests/tools/script_keys.h"

namespace {

struct ScriptOptions {
  std::string workdir;
  bool screen = false;
  EngineDriver::Options engine;
};

bool ParseArguments(int argc, char** argv, ScriptOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--workdir" && i + 1 < argc) {
      options.workdir = argv[++i];
    } else if (a == "--screen") {
      options.screen = true;
    } else if (a == "--events") {
      options.engine.events = true;
    } else if (a == "--") {
      for (++i; i < argc; ++i) {
        if (!options.engine.engineOptions.empty()) options.engine.engineOptions += ' ';
        options.engine.engineOptions += argv[i];
      }
    } else {
      return false;
    }
  }
  return true;
}

constexpr int kTimedOut = 2;

}  // namespace

int main(int argc, char** argv) {
  ScriptOptions options;
  if (!ParseArguments(argc, argv, options)) {
    std::fprintf(stderr, "usage: engine-script [--workdir DIR] [--screen] [--events] [-- ENGINE-OPTIONS...]\n");
    return 64;
  }
  if (!options.workdir.empty() && host::SetCurrentDirectory(options.workdir) != 0) {
    std::fprintf(stderr, "engine-script: cannot enter %s\n", options.workdir.c_str());
    return 64;
  }
  EngineDriver driver(options.engine);
  if (!driver.Start()) return kTimedOut;

  std::string line;
  while (!driver.QuitSeen() && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#!key ", 0) == 0) {
      ScriptKey k;
      if (!ParseScriptKey(line.substr(6), k)) {
        std::fprintf(stderr, "engine-script: unknown key %s\n", line.substr(6).c_str());
        continue;
      }
      if (!driver.SendKey(k.character, k.key, k.modifiers)) return kTimedOut;
    } else if (line.rfind("#!sleep ", 0) == 0) {
      driver.RunFor(static_cast<uint32_t>(std::strtoul(line.c_str() + 8, nullptr, 10)));
    } else if (!driver.TypeLine(line)) {
      return kTimedOut;
    }
  }
  if (!driver.Quit()) return kTimedOut;
  if (options.screen) {
    std::fputs(driver.ScreenUtf8().c_str(), stdout);
  } else {
    std::string text = driver.TranscriptUtf8();
    std::fputs(text.c_str(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
  }
  return 0;
}
