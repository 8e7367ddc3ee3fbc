#include "frontend/frame_signals.h"
#include "frontend/owl_main.h"

// A quit signal ends the program as closing its window does; the exit status tells the signal.
int main(int argc, char** argv) {
  frontend::CatchQuitSignals();
  const int result = frontend::OwlMain(argc, argv);
  const int signal = frontend::QuitSignal();
  return signal != 0 ? 128 + signal : result;
}
