#pragma once
// Drives the engine coroutine the way the front end does: resumes it, serves its requests
// and status reports, and hands it typed characters, keys and events.
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/code_view_ops.h"

class EngineDriver {
 public:
  struct Options {
    std::string engineOptions;  // as on the command line; upper-cased like the front end does
    bool events = false;        // log requests, status reports and beeps to standard error
    uint16_t consoleColumns = 80, consoleRows = 25, codeRows = 15;
    int listChoice = -1;        // entry the history / symbol list dialog picks; -1 cancels
    int moduleChoice = -1;      // list position the module dialog picks; -1 cancels
    // The find dialog's answer (the block and the found line's text in CommandText); without
    // one nothing is found.
    std::function<void(engine::FindRequestBlock& block)> find;
    // Connect to the board first (ConnectTarget), as the front end does; without it the engine
    // runs with no board behind it.
    bool board = false;
    // How long a wait for the engine may take before the driver gives up.
    uint32_t timeoutMs = 60000;
    // When set, the console's bytes (CP932 with its attribute escapes) go here as they are
    // printed, and the driver keeps no transcript of its own, nor its lists of requests,
    // status reports and boxes: a host that takes the console as it comes can run a script
    // of any length in the same memory.
    std::function<void(int ch)> transcriptSink;
    // When set and non-zero (a signal's number), every wait but the quit's gives up.
    const volatile sig_atomic_t* interrupt = nullptr;
    // The host's part of ending a session, run before the engine is told to quit (the front
    // end stops a running target and closes the link there). A command that asks to quit
    // (EXIT) ends the session at once: this, then the quit event.
    std::function<void()> endSession;
    // Told true before the engine runs (each resume, and the connect at start-up) and false
    // once it has given control back: a watchdog can see an engine that does not come back.
    std::function<void(bool busy)> engineBusy;
  };

  explicit EngineDriver(const Options& options);
  ~EngineDriver();

  // Starts the engine and runs it until it first waits for input. False on time-out.
  bool Start();
  // Types a line (UTF-8, typed as CP932; bytes that are not UTF-8 are typed as they are)
  // followed by Enter, once the engine waits for a command and no key file plays back.
  // False on time-out.
  bool TypeLine(const std::string& line);
  // Sends one key as soon as the engine waits or polls (atPrompt: only once it waits for a
  // line, not while it polls a running target). False on time-out.
  bool SendKey(uint16_t character, uint16_t key, uint16_t modifiers, bool atPrompt = false);
  // Sends a window event (key word 0x8001 and above) with its arguments where the front end
  // leaves them: a scroll event's thumb and window number, a click's column and row, the
  // breakpoint window's operation and entry in the request's first parameter.
  bool SendEvent(uint16_t code, uint16_t p1 = 0, uint16_t p2 = 0);
  // Lets the engine run for ms milliseconds.
  void RunFor(uint32_t ms);
  // Sends the quit event until the engine has saved its state and ended. True when it did.
  bool Quit();
  // Resumes until the engine waits at its prompt, or while a target run goes on (quitting
  // stops it). False on time-out or interruption.
  bool RunUntilPromptOrRun();

  // The engine has ended (its state saved).
  bool QuitSeen() const { return quitSeen_; }
  // A wait gave up because the interrupt word was set.
  bool Interrupted() const { return interrupted_; }
  // Start() failed because the board could not be reached (the box has been shown).
  bool ConnectFailed() const { return connectFailed_; }
  // Console output so far as UTF-8, without attribute codes.
  std::string TranscriptUtf8() const;
  // The screen rows as UTF-8, trailing blanks cut.
  std::string ScreenUtf8() const;
  // The code view: its title, then its rows, each after two mark columns ('#' the code
  // cursor; '>' the current line, '*' a breakpoint, '+' the jump mark).
  std::string CodeViewUtf8() const;
  // The console's rows.
  std::string ConsoleScreenUtf8() const;
  // The boxes shown so far, as "box [caption] text" lines (none kept with a transcriptSink).
  const std::string& Boxes() const { return boxes_; }

  // What the console printed after the last echo of a typed line: up to the next prompt, or
  // (TextAfter) to the end of the transcript.
  static std::string OutputOf(const std::string& transcript, const std::string& line);
  std::string TextAfter(const std::string& line) const;
  // The entries the engine offered in its last history / symbol list.
  const std::vector<std::string>& ListEntries() const { return listEntries_; }
  // The requests served so far: code and first parameter (none kept with a transcriptSink).
  const std::vector<std::pair<uint16_t, intptr_t>>& Requests() const { return requests_; }

  // Resumes until the engine waits for a command with no key file playing back (or, when
  // polls is set, until it waits for any input or polls). False on time-out.
  bool RunUntilWaiting(bool polls);
  // Status reports the engine made, in order (none kept with a transcriptSink).
  const std::vector<uint16_t>& StatusCodes() const { return statusCodes_; }
  // Beeps so far.
  int Beeps() const { return beeps_; }

 private:
  // Whether the driver keeps what it served for the accessors above: not for a host that
  // takes the console as it comes.
  bool KeepsRecords() const { return !options_.transcriptSink; }
  enum class Until { Prompt, Input, InputOrPoll, PromptOrRun };
  bool RunUntil(Until until);
  void Step();
  void Resume();
  void ServeRequest();
  void Deliver(uint16_t character, uint16_t key, uint16_t modifiers);
  void ServeList();
  void ServeModuleList();
  void ServeFind();

  Options options_;
  bool quitSeen_ = false;
  bool quitAsked_ = false;
  bool interrupted_ = false;
  bool quitting_ = false;  // Quit has begun: the session's end has run, no interruption counts
  bool connectFailed_ = false;
  std::string boxes_;
  std::vector<std::string> listEntries_;
  std::vector<uint16_t> statusCodes_;
  std::vector<std::pair<uint16_t, intptr_t>> requests_;
  int beeps_ = 0;
};
