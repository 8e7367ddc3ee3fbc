/*
 * Installs one handler for the quit signals and keeps each signal's earlier action, so that
 * release can put it back; a flag pairs the two calls.
 */
#include "frontend/frame_signals.h"

#include <signal.h>

namespace frontend {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t quitSignal = 0;
struct sigaction previous[sizeof kQuitSignals / sizeof kQuitSignals[0]];
bool caught = false;

void OnQuitSignal(int signal) { quitSignal = signal; }

}  // namespace

void CatchQuitSignals() {
  // A second pass would store OnQuitSignal itself in previous, and the earlier handlers could no
  // longer be restored.
  if (caught) return;
  quitSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof kQuitSignals / sizeof kQuitSignals[0]; ++i) sigaction(kQuitSignals[i], &action, &previous[i]);
  caught = true;
}

void ReleaseQuitSignals() {
  if (!caught) return;
  for (size_t i = 0; i < sizeof kQuitSignals / sizeof kQuitSignals[0]; ++i) sigaction(kQuitSignals[i], &previous[i], nullptr);
  caught = false;
}

int QuitSignal() { return quitSignal; }

}  // namespace frontend
