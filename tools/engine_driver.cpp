#include "tools/engine_driver.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/key_files.h"
#include "engine/key_input.h"
#include "engine/line_editor.h"
#include "engine/startup.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/dialogs.h"
#include "host/tick.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/target_client.h"

using namespace target;

namespace {

// Console bytes as the console received them (CP932), for the transcript, or the host's own
// sink for them.
std::string* transcriptSink = nullptr;
std::function<void(int)>* streamSink = nullptr;

void OnTranscript(int ch) {
  if (streamSink) {
    (*streamSink)(ch);
    return;
  }
  if (!transcriptSink) return;
  if (ch == 8) {
    if (!transcriptSink->empty()) transcriptSink->pop_back();
    return;
  }
  *transcriptSink += static_cast<char>(ch);
}

std::string transcript;

}  // namespace

EngineDriver::EngineDriver(const Options& options) : options_(options) {
  TargetClient.RunsWithoutBoard = !options.board;
  transcript.clear();
  transcriptSink = &transcript;
  streamSink = options_.transcriptSink ? &options_.transcriptSink : nullptr;
  // A plain function for a sink is handed the console's bytes by the engine itself, with no
  // call between (it is called for every byte printed).
  auto* const plainSink = options_.transcriptSink.target<void (*)(int)>();
  engine::ConsoleTranscriptHook = plainSink && *plainSink ? *plainSink : OnTranscript;
  host::SetMessageBoxHandler([this](const host::BoxRequest& box) {
    std::string line = "box [" + host::Cp932ToUtf8(box.caption) + "] " + host::Cp932ToUtf8(box.text) + "\n";
    if (KeepsRecords()) boxes_ += line;
    std::fputs(line.c_str(), stderr);
    return box.buttons == host::BoxButtons::YesNo || box.buttons == host::BoxButtons::YesNoCancel
               ? host::BoxAnswer::Yes
               : host::BoxAnswer::Ok;
  });
  host::SetBeepHandler([this] {
    ++beeps_;
    if (options_.events) std::fputs("beep\n", stderr);
  });
}

EngineDriver::~EngineDriver() {
  engine::ConsoleTranscriptHook = nullptr;
  transcriptSink = nullptr;
  streamSink = nullptr;
  host::SetMessageBoxHandler(nullptr);
  host::SetBeepHandler(nullptr);
  if (quitSeen_) engine::FreeEngine();
}

namespace {

// Text from outside (UTF-8) as the engine reads it (CP932); bytes that are no UTF-8 stay.
std::string EngineText(const std::string& utf8) {
  std::string cp932;
  return host::Utf8ToCp932Exact(utf8, cp932) ? cp932 : utf8;
}

// Upper-cases the single-byte letters, stepping over double-byte characters whole.
std::string UpperCase(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (host::IsLeadByte(c)) ++i;
    else text[i] = static_cast<char>(std::toupper(c));
  }
  return text;
}

}  // namespace

bool EngineDriver::Start() {
  const std::string optionText = UpperCase(EngineText(options_.engineOptions));
  std::snprintf(engine::Shared.SharedText, sizeof engine::Shared.SharedText, "%s ", optionText.c_str());
  if (options_.board) {
    if (options_.engineBusy) options_.engineBusy(true);
    const int failed = ConnectTarget();
    if (options_.engineBusy) options_.engineBusy(false);
    if (failed != 0) {
      connectFailed_ = true;
      return false;
    }
  }
  engine::Scr.ConsoleColumns = options_.consoleColumns;
  engine::Scr.ConsoleRows = options_.consoleRows;
  engine::Scr.CodeColumns = options_.consoleColumns;
  engine::Scr.CodeRows = options_.codeRows;
  engine::KeyInput.WindowsCreated = 1;  // as the front end once its windows exist
  engine::PrepareEngine(engine::EngineMain);
  return RunUntil(Until::Input);
}

void EngineDriver::ServeRequest() {
  engine::EngineRequestBlock& r = engine::Hs.EngineRequest;
  if (r.Code == 0) return;
  uint16_t code = r.Code;
  r.Code = 0;
  if (KeepsRecords()) requests_.emplace_back(code, r.Param[0]);
  if (code == engine::kReqQuit) {
    // The engine's last request, once it has saved its state; before that, a command's wish
    // to end the session.
    if (engine::Hs.EngineStatus == engine::kEngineQuitting) quitSeen_ = true;
    else quitAsked_ = true;
    if (options_.events) std::fprintf(stderr, "request 100 %s\n", quitSeen_ ? "quit" : "exit");
    return;
  }
  if (code == engine::kReqHistoryList) {
    ServeList();
    return;
  }
  if (code == engine::kReqModuleDialog) {
    ServeModuleList();
    return;
  }
  if (code == engine::kReqFind) {
    ServeFind();
    return;
  }
  if (code == engine::kReqMessageBox) {
    const char* text = engine::Hs.MessageBuffer;
    while (*text == '\n' || *text == ' ') ++text;
    std::string line = "box [ORVALE ERROR] " + host::Cp932ToUtf8(text) + "\n";
    if (KeepsRecords()) boxes_ += line;
    std::fputs(line.c_str(), stderr);
    return;
  }
  if (options_.events) {
    std::fprintf(stderr, "request %u %ld %ld %ld %ld\n", code, static_cast<long>(r.Param[0]),
                 static_cast<long>(r.Param[1]), static_cast<long>(r.Param[2]), static_cast<long>(r.Param[3]));
  }
}

// The list dialog: resumes the engine once for each entry and reads it from the edit buffer,
// then leaves the chosen entry there (or cancels) and resumes the engine once more.
void EngineDriver::ServeList() {
  engine::EngineRequestBlock& r = engine::Hs.EngineRequest;
  intptr_t count = r.Param[1];
  char* buffer = reinterpret_cast<char*>(r.Param[2]);
  if (options_.events) std::fprintf(stderr, "request 12 %ld %ld\n", static_cast<long>(r.Param[0]), static_cast<long>(count));
  listEntries_.clear();
  for (intptr_t i = 0; i < count && buffer; ++i) {
    Resume();
    listEntries_.emplace_back(buffer, strnlen(buffer, engine::kEditBufferSize));
  }
  if (options_.listChoice >= 0 && static_cast<size_t>(options_.listChoice) < listEntries_.size() && buffer) {
    std::snprintf(buffer, engine::kEditBufferSize, "%s", listEntries_[options_.listChoice].c_str());
  } else {
    r.Param[2] = 0;
  }
  Resume();
  ServeRequest();
}

// The module dialog: the list in display order (module numbers), then the choice.
void EngineDriver::ServeModuleList() {
  engine::EngineRequestBlock& r = engine::Hs.EngineRequest;
  const uint32_t count = static_cast<uint32_t>(r.Param[0]) & 0xFFFF;
  const auto* order = reinterpret_cast<const uint16_t*>(r.Param[1]);
  const auto* modules = reinterpret_cast<const uint16_t*>(r.Param[2]);
  std::string list;
  for (uint32_t i = 0; i < count && order && modules; ++i) list += " " + std::to_string(modules[order[i]]);
  if (options_.events) std::fprintf(stderr, "request 2 modules%s at %u\n", list.c_str(), static_cast<unsigned>(r.Param[0]) >> 16);
  const uint32_t choice = options_.moduleChoice >= 0 ? static_cast<uint32_t>(options_.moduleChoice) : 0xFFFF;
  r.Param[0] = static_cast<intptr_t>(choice << 16 | count);
}

// The find dialog: nothing is found.
void EngineDriver::ServeFind() {
  auto* block = reinterpret_cast<engine::FindRequestBlock*>(engine::Hs.EngineRequest.Param[0]);
  if (options_.events && block)
    std::fprintf(stderr, "request 4 domain %ld options %ld line %ld column %ld\n", static_cast<long>(block->Domain),
                 static_cast<long>(block->Options), static_cast<long>(block->StartLine), static_cast<long>(block->StartColumn));
  if (!block) return;
  block->Found = 0;
  if (options_.find) options_.find(*block);
}

void EngineDriver::Resume() {
  if (options_.engineBusy) options_.engineBusy(true);
  engine::ResumeEngine();
  if (options_.engineBusy) options_.engineBusy(false);
}

void EngineDriver::Step() {
  Resume();
  ServeRequest();
  if (engine::Hs.StatusCode != 0) {
    if (KeepsRecords()) statusCodes_.push_back(engine::Hs.StatusCode);
    if (options_.events) std::fprintf(stderr, "status 0x%04X\n", engine::Hs.StatusCode);
    engine::Hs.StatusCode = 0;  // the status line has taken it
  }
}

bool EngineDriver::RunUntilWaiting(bool polls) { return RunUntil(polls ? Until::InputOrPoll : Until::Prompt); }

bool EngineDriver::RunUntilPromptOrRun() { return RunUntil(Until::PromptOrRun); }

bool EngineDriver::RunUntil(Until until) {
  // The clock starts with the first resume: an engine that already waits costs no look at it.
  uint32_t start = 0;
  bool started = false;
  for (;;) {
    if (quitSeen_) return true;
    if (quitAsked_ && !quitting_) return Quit();
    if (!quitting_ && options_.interrupt && *options_.interrupt) {
      interrupted_ = true;
      return false;
    }
    bool waiting = until == Until::InputOrPoll ? engine::EngineWaits() : (engine::EngineWaits() && !engine::TargetRuns());
    if (until == Until::PromptOrRun && engine::EngineWaits() && (target::TargetRunState() & kRunRunning))
      waiting = true;
    // A key file that plays back paces its lines while the engine waits.
    const bool pacing = waiting && engine::PlaybackActive();
    if ((until == Until::Prompt || until == Until::PromptOrRun) && pacing) waiting = false;
    // A line typed after Esc waits for the stop's report, as a user waits to see it.
    if (until == Until::Prompt && target::TargetStopPending()) waiting = false;
    if (waiting && engine::Hs.EngineRequest.Code == 0) return true;
    if (!started) {
      start = host::Tick();
      started = true;
    }
    Step();
    if (host::Tick() - start > options_.timeoutMs) return false;
    // On a fake clock the pause moves the clock on instead of waiting.
    if (engine::TargetRuns() || pacing) host::SleepMs(1);
  }
}

void EngineDriver::Deliver(uint16_t character, uint16_t key, uint16_t modifiers) {
  engine::Hs.EngineInput.Char = character;
  engine::Hs.EngineInput.Key = key;
  engine::Hs.EngineInput.Modifiers = modifiers;
  Step();
}

namespace {

// Whether a line can go to the engine as text typed ahead, the way the front end hands it a
// line to type: printable characters only, at the command line, with nothing else queued,
// no target run, key file or key recording under way, and no notice on the screen that a
// typed key would take away. Everything else is typed key by key.
bool CanTypeAhead(const std::string& text) {
  if (text.empty() || text.size() >= sizeof engine::Hs.PendingInputBuffer) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return engine::KeyInput.KeyMode == 1 && engine::KeyInput.KeyWaitDepth == 1 && engine::KeyInput.StatusNoticeShown == 0 &&
         engine::Hs.PendingKeyInput == nullptr && target::TargetRunState() == 0 && !engine::PlaybackActive() &&
         engine::Eng.KeyRecordFlag == 0;
}

}  // namespace

bool EngineDriver::TypeLine(const std::string& line) {
  const std::string text = EngineText(line);
  if (!RunUntilWaiting(false)) return false;
  if (quitSeen_) return true;
  if (CanTypeAhead(text)) {
    // One resume takes the whole line into the editor; Enter is typed as a key.
    engine::QueueCommandText(text.c_str(), 1);
    Step();
  } else {
    for (unsigned char c : text) {
      if (!RunUntilWaiting(false)) return false;
      if (quitSeen_) return true;
      Deliver(c, 0, 0);
    }
  }
  if (!RunUntilWaiting(false)) return false;
  if (!quitSeen_) Deliver(13, 0, 0);
  // Let the command run until it waits again, or polls a running target.
  return RunUntilWaiting(true);
}

bool EngineDriver::SendKey(uint16_t character, uint16_t key, uint16_t modifiers, bool atPrompt) {
  if (!RunUntilWaiting(!atPrompt)) return false;
  if (!quitSeen_) Deliver(character, key, modifiers);
  return true;
}

bool EngineDriver::SendEvent(uint16_t code, uint16_t p1, uint16_t p2) {
  if (!RunUntilWaiting(true)) return false;
  if (quitSeen_) return true;
  engine::EngineInputWords& in = engine::Hs.EngineInput;
  if (code >= engine::kEventPageDown && code <= engine::kEventPublishScroll) {
    in.Thumb = p1;
    in.WindowNumber = p2;
  } else if (code == engine::kEventClick || code == engine::kEventDoubleClick) {
    in.ClickColumn = p1;
    in.ClickRow = p2;
  } else if (code == engine::kEventBreakWindow) {
    engine::Hs.EngineRequest.Param[0] = p1;
  }
  Deliver(0, code, 0);
  return RunUntilWaiting(true);
}

void EngineDriver::RunFor(uint32_t ms) {
  uint32_t start = host::Tick();
  while (!quitSeen_ && host::Tick() - start < ms) {
    if (quitAsked_ && !quitting_) {
      Quit();
      return;
    }
    if (options_.interrupt && *options_.interrupt) {
      interrupted_ = true;
      return;
    }
    Step();
    host::SleepMs(1);
  }
}

bool EngineDriver::Quit() {
  quitAsked_ = false;
  if (!quitting_) {
    quitting_ = true;
    if (options_.endSession) options_.endSession();
  }
  for (int i = 0; i < 100 && !quitSeen_; ++i) {
    if (!RunUntilWaiting(true)) return false;
    if (quitSeen_) break;
    Deliver(0, 0xFFFF, 0);
  }
  return quitSeen_;
}

std::string EngineDriver::TranscriptUtf8() const {
  std::string text;
  for (size_t i = 0; i < transcript.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(transcript[i]);
    if (c == 0xFE || c == '\r') continue;
    if (c == 0xFF) {
      ++i;
      continue;
    }
    text += static_cast<char>(c);
  }
  return host::Cp932ToUtf8(text);
}

namespace {

std::string RowUtf8(int row) {
  std::string line;
  const uint8_t* cells = engine::Scr.Cells + row * engine::kRowBytes;
  for (int col = 0; col < engine::kScreenColumns; ++col) line += static_cast<char>(cells[col * 2] ? cells[col * 2] : ' ');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return host::Cp932ToUtf8(line);
}

}  // namespace

std::string EngineDriver::CodeViewUtf8() const {
  std::string out = "== code: " + host::Cp932ToUtf8(engine::CodeTitle()) + "\n";
  if (!engine::Scr.Cells) return out;
  const engine::WindowContext& code = engine::Scr.Contexts[engine::kModeCodeView];
  for (int row = code.TopRow; row < code.BottomRow; ++row) {
    const uint8_t* cells = engine::Scr.Cells + row * engine::kRowBytes;
    const uint8_t line = cells[10 * 2 + 1];
    out += cells[1] == engine::kAttrCursorOn ? '#' : ' ';
    out += line == engine::kAttrCurrentLine ? '>' : line == engine::kAttrBreakRow ? '*' : line == engine::kAttrJumpMark ? '+' : ' ';
    out += ' ' + RowUtf8(row) + "\n";
  }
  return out;
}

std::string EngineDriver::ConsoleScreenUtf8() const {
  std::string out;
  for (int row = engine::Scr.CodeRows; row < engine::Scr.ScreenRows && engine::Scr.Cells; ++row) out += RowUtf8(row) + "\n";
  return out;
}

std::string EngineDriver::ScreenUtf8() const {
  std::string out;
  for (int row = 0; row < engine::Scr.ScreenRows && engine::Scr.Cells; ++row) {
    std::string line;
    const uint8_t* cells = engine::Scr.Cells + row * engine::kRowBytes;
    for (int col = 0; col < engine::kScreenColumns; ++col) line += static_cast<char>(cells[col * 2] ? cells[col * 2] : ' ');
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += host::Cp932ToUtf8(line) + "\n";
  }
  return out;
}

std::string EngineDriver::OutputOf(const std::string& transcript, const std::string& line) {
  size_t at = transcript.rfind(">" + line + "\n");
  if (at == std::string::npos) return "<no echo>";
  at += line.size() + 1;
  size_t end = transcript.find("\n>", at);
  return transcript.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string EngineDriver::TextAfter(const std::string& line) const {
  const std::string text = TranscriptUtf8();
  const size_t at = text.rfind(">" + line);
  return at == std::string::npos ? "<" + line + " not typed>" : text.substr(at + line.size() + 1);
}
