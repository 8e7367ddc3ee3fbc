// Output capture of the line producers.
#include "engine/output_capture.h"

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/program_calls.h"

namespace engine {

// Redirects console output through the capture fields of Out, set here and released by
// EndOutputCapture; the buffer must outlive the capture.
void BeginOutputCapture(char* buffer, uint16_t size) {
  Out.CaptureText = buffer;
  Out.CaptureCount = 0;
  Out.CaptureSize = size;
  if (buffer) buffer[0] = 0;
  Eng.ErrorFlag = 0;
  ProgramCalls.ClearInspectState();
}

void EndOutputCapture() {
  // CaptureCount must still index inside the buffer here.
  if (Out.CaptureText) Out.CaptureText[Out.CaptureCount] = 0;
  Out.CaptureText = nullptr;
  Out.CaptureSize = 0;
}

}  // namespace engine
