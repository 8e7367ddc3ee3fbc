// Runs the debugger's engine without a window, the way the front end does: it resumes the
// engine, serves its requests and hands it typed lines and keys from standard input.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/startup.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/tick.h"
#include "tests/tools/script_keys.h"

namespace {

constexpr uint32_t kIdleLimitMs = 60000;

struct ScriptOptions {
  std::string workdir;
  bool screen = false;
  bool events = false;
  std::string engineOptions;
};

struct ScriptState {
  ScriptOptions options;
  std::string transcript;  // CP932, as the console received it
  bool quitSeen = false;
  uint32_t lastWait = 0;
};
ScriptState S;

void Usage() {
  std::fprintf(stderr, "usage: engine-script [--workdir DIR] [--screen] [--events] [-- ENGINE-OPTIONS...]\n");
}

bool ParseArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--workdir" && i + 1 < argc) {
      S.options.workdir = argv[++i];
    } else if (a == "--screen") {
      S.options.screen = true;
    } else if (a == "--events") {
      S.options.events = true;
    } else if (a == "--") {
      for (++i; i < argc; ++i) {
        if (!S.options.engineOptions.empty()) S.options.engineOptions += ' ';
        S.options.engineOptions += argv[i];
      }
    } else {
      return false;
    }
  }
  return true;
}

std::string Utf8(const std::string& cp932) { return host::Cp932ToUtf8(cp932); }

void Event(const char* format, const std::string& detail = std::string()) {
  if (!S.options.events) return;
  std::fprintf(stderr, format, detail.c_str());
  std::fputc('\n', stderr);
}

void OnTranscript(int ch) {
  if (ch == 8) {
    if (!S.transcript.empty()) S.transcript.pop_back();
    return;
  }
  S.transcript += static_cast<char>(ch);
}

void ShowBox(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "box [%s] %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
}

// Serves whatever the engine asked for before it yielded.
void ServeRequest() {
  engine::EngineRequestBlock& r = engine::Hs.EngineRequest;
  if (r.Code == 0) return;
  uint16_t code = r.Code;
  r.Code = 0;
  if (code == engine::kReqQuit) {
    S.quitSeen = true;
    Event("request 100 quit");
    return;
  }
  if (code == engine::kReqMessageBox) {
    const char* text = engine::Hs.MessageBuffer;
    while (*text == '\n' || *text == ' ') ++text;
    ShowBox("ORVALE ERROR", text);
    return;
  }
  if (S.options.events) {
    std::fprintf(stderr, "request %u %ld %ld %ld %ld\n", code, static_cast<long>(r.Param[0]),
                 static_cast<long>(r.Param[1]), static_cast<long>(r.Param[2]), static_cast<long>(r.Param[3]));
  }
}

void ServeStatus() {
  uint16_t status = engine::Hs.StatusCode;
  if (status == 0) return;
  if (S.options.events) std::fprintf(stderr, "status 0x%04X\n", status);
  // The status line has taken the report.
  engine::Hs.StatusCode = 0;
}

// Resumes the engine once and serves what it left.
void Step() {
  engine::ResumeEngine();
  ServeRequest();
  ServeStatus();
}

bool EngineWaitsForInput() {
  uint16_t st = engine::Hs.EngineStatus;
  return (st & 1) && !(st & 8) && engine::Hs.EngineRequest.Code == 0;
}

bool EngineWaitsOrPolls() { return (engine::Hs.EngineStatus & 1) != 0; }

// Resumes until the engine waits for input (or polls, when polls is set). False on time-out.
bool RunUntilWaiting(bool polls) {
  uint32_t start = host::Tick();
  for (;;) {
    if (S.quitSeen) return true;
    if (polls ? EngineWaitsOrPolls() : EngineWaitsForInput()) return true;
    Step();
    if (host::Tick() - start > kIdleLimitMs) return false;
    if (engine::Hs.EngineStatus & 8) usleep(1000);
  }
}

void Deliver(uint16_t character, uint16_t key, uint16_t modifiers) {
  engine::Hs.EngineInput.Char = character;
  engine::Hs.EngineInput.Key = key;
  engine::Hs.EngineInput.Modifiers = modifiers;
  Step();
}

void PrintScreen() {
  for (int row = 0; row < engine::Scr.ScreenRows; ++row) {
    std::string line;
    const uint8_t* cells = engine::Scr.Cells + row * engine::kRowBytes;
    for (int col = 0; col < engine::kScreenColumns; ++col) {
      uint8_t c = cells[col * 2];
      line += static_cast<char>(c ? c : ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", Utf8(line).c_str());
  }
}

void PrintTranscript() {
  // Attribute escapes are not text.
  std::string text;
  for (size_t i = 0; i < S.transcript.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(S.transcript[i]);
    if (c == 0xFE) continue;
    if (c == 0xFF) {
      ++i;
      continue;
    }
    if (c == '\r') continue;
    text += static_cast<char>(c);
  }
  std::fputs(Utf8(text).c_str(), stdout);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseArguments(argc, argv)) {
    Usage();
    return 64;
  }
  if (!S.options.workdir.empty() && host::SetCurrentDirectory(S.options.workdir) != 0) {
    std::fprintf(stderr, "engine-script: cannot enter %s\n", S.options.workdir.c_str());
    return 64;
  }
  host::SetMessageBoxHandler([](const host::BoxRequest& box) {
    ShowBox(box.caption, box.text);
    return box.buttons == host::BoxButtons::YesNo || box.buttons == host::BoxButtons::YesNoCancel
               ? host::BoxAnswer::Yes
               : host::BoxAnswer::Ok;
  });
  host::SetBeepHandler([] { Event("beep"); });
  engine::ConsoleTranscriptHook = OnTranscript;

  // The option text the front end hands over: upper-cased, as the command line is.
  std::string optionText = S.options.engineOptions;
  for (char& c : optionText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::snprintf(engine::Shared.SharedText, sizeof engine::Shared.SharedText, "%s ", optionText.c_str());

  // A console of 80 x 25 below a code area of 15 rows.
  engine::Scr.ConsoleColumns = 80;
  engine::Scr.ConsoleRows = 25;
  engine::Scr.CodeColumns = 80;
  engine::Scr.CodeRows = 15;

  engine::PrepareEngine(engine::EngineMain);
  if (!RunUntilWaiting(false)) return 2;

  std::string line;
  while (!S.quitSeen && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#!key ", 0) == 0) {
      ScriptKey k;
      if (!ParseScriptKey(line.substr(6), k)) {
        std::fprintf(stderr, "engine-script: unknown key %s\n", line.substr(6).c_str());
        continue;
      }
      if (!RunUntilWaiting(true)) return 2;
      Deliver(k.character, k.key, k.modifiers);
      continue;
    }
    if (line.rfind("#!sleep ", 0) == 0) {
      uint32_t ms = static_cast<uint32_t>(std::strtoul(line.c_str() + 8, nullptr, 10));
      uint32_t start = host::Tick();
      while (!S.quitSeen && host::Tick() - start < ms) {
        Step();
        usleep(1000);
      }
      continue;
    }
    if (!RunUntilWaiting(false)) return 2;
    for (unsigned char c : line) {
      if (!RunUntilWaiting(false)) return 2;
      Deliver(c, 0, 0);
    }
    if (!RunUntilWaiting(false)) return 2;
    Deliver(13, 0, 0);
  }

  // End of input: ask the engine to save its state and quit.
  for (int i = 0; i < 100 && !S.quitSeen; ++i) {
    if (!RunUntilWaiting(true)) return 2;
    if (S.quitSeen) break;
    Deliver(0, 0xFFFF, 0);
  }
  if (S.options.screen)
    PrintScreen();
  else
    PrintTranscript();
  engine::FreeEngine();
  return S.quitSeen ? 0 : 1;
}
