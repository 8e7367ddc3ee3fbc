// The program's command line and its argument file (@FILE): the bytes before the input's first
// NUL are the arguments, one a line; those after it are the argument file's contents. The
// arguments are joined and parsed as at start-up and the file's text appended to the engine's
// option text. The file is always the working folder's, whatever name the line gives.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_words.h"
#include "frontend/command_line.h"
#include "tests/fuzz/front_end_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietFrontEnd();
  auto [line, file] = fuzz::SplitAtFirstNul(data, size);
  std::vector<std::string> args;
  while (!line.empty()) {
    const size_t end = line.find('\n');
    args.emplace_back(line.substr(0, end));
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
  }
  const std::string path = fuzz::WriteWorkFile("ARGS.TXT", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  engine::Shared.SharedText[0] = 0;
  const frontend::CommandLine cl = frontend::ParseCommandLine(frontend::JoinArguments(args));
  if (cl.ok) {
    frontend::AppendOptionText(" " + cl.rest + " ");
    const size_t before = std::strlen(engine::Shared.SharedText);
    if (cl.hasResponseFile) frontend::ReadResponseFile(path);
    // The line was upper-cased whole, and a file's text (with its blank) follows the line's.
    if (!cl.upper.empty() && (!cl.hasResponseFile || std::strlen(engine::Shared.SharedText) > before))
      fuzz::NoteReached();
  }
  fuzz::ClearWorkFolder();
  return 0;
}
