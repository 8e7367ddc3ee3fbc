/*
 * Turns the program's arguments into one line, takes the "-D" and "@" options out of it and builds
 * up the engine's option text. JoinArguments writes quotes in the form that TakeOption, called by
 * ParseCommandLine, can read back. ReadResponseFile loads a file of further arguments, cleans it
 * with ResponseFileText and passes it to AppendOptionText, which adds to the shared buffer
 * engine::Shared.SharedText.
 */
#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_words.h"
#include "host/codepage.h"
#include "host/files.h"
#include "ui/ui.h"

namespace frontend {
namespace {

// Upper-cases the single-byte letters; double-byte characters are stepped over whole.
std::string UpperCase(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // A trail byte can have the same value as a lower-case letter, and changing it would turn the
    // character into another one.
    if (host::IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
  }
  return out;
}

// Takes the value of the option found at `at` (length `optionLength`) and blanks both out.
// False for an opening quote without its closing one.
bool TakeOption(std::string& line, size_t at, size_t optionLength, std::string& value) {
  size_t start = at + optionLength;
  size_t end;
  if (start < line.size() && line[start] == '"') {
    size_t close = line.find('"', start + 1);
    // The line is left unchanged in this case, as blanking comes last.
    if (close == std::string::npos) return false;
    value = line.substr(start + 1, close - start - 1);
    end = close + 1;
  } else {
    // An unquoted value ends at the first blank or control character. The unsigned cast keeps
    // double-byte characters, whose bytes may be negative as char, inside the value.
    end = start;
    while (end < line.size() && static_cast<unsigned char>(line[end]) >= '!') ++end;
    value = line.substr(start, end - start);
  }
  // Blanks instead of erasing, so the arguments on either side stay apart: "A -DC:\W B" gives the
  // value "C:\W" and leaves six blanks in the option's place.
  for (size_t i = at; i < end; ++i) line[i] = ' ';
  return true;
}

}  // namespace

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    if (!line.empty()) line += ' ';
    if (a.find(' ') == std::string::npos) {
      line += a;
    } else if (a.size() >= 2 && a[0] == '-' && (a[1] == 'D' || a[1] == 'd')) {
      line += a.substr(0, 2) + "\"" + a.substr(2) + "\"";
    } else if (!a.empty() && a[0] == '@') {
      line += "@\"" + a.substr(1) + "\"";
    } else {
      line += "\"" + a + "\"";
    }
  }
  return line;
}

CommandLine ParseCommandLine(const std::string& raw) {
  CommandLine cl;
  cl.upper = UpperCase(raw);
  cl.rest = cl.upper;
  size_t d = cl.rest.find("-D");
  // "-D" is taken before "@" is looked for, so an "@" within the directory name is already blanked
  // and does not count as a response file. The search runs on the upper-cased line, so "-d" is
  // found too.
  if (d != std::string::npos && !TakeOption(cl.rest, d, 2, cl.directory)) {
    cl.ok = false;
    return cl;
  }
  size_t at = cl.rest.find('@');
  if (at != std::string::npos) {
    if (!TakeOption(cl.rest, at, 1, cl.responseFile)) {
      cl.ok = false;
      return cl;
    }
    // Set apart from the name, since an "@" with nothing after it still counts and gives an empty
    // name.
    cl.hasResponseFile = true;
  }
  return cl;
}

std::string ResponseFileText(std::string contents) {
  if (!contents.empty() && contents.back() == 26) contents.pop_back();
  // Testing i + 1 keeps the loop out of an empty string. A lone CR or LF stays as it is.
  for (size_t i = 0; i + 1 < contents.size(); ++i)
    if (contents[i] == '\r' && contents[i + 1] == '\n') contents[i] = contents[i + 1] = ' ';
  return contents;
}

void AppendOptionText(const std::string& text) {
  char* buffer = engine::Shared.SharedText;
  // Capping the length at one below the buffer size keeps the room from going below zero and
  // leaves a byte for the terminator. Text that does not fit is cut.
  size_t used = strnlen(buffer, engine::kSharedTextSize - 1);
  size_t room = engine::kSharedTextSize - 1 - used;
  size_t n = text.size() < room ? text.size() : room;
  std::memcpy(buffer + used, text.data(), n);
  buffer[used + n] = 0;
}

void ReadResponseFile(const std::string& path) {
  std::string contents;
  if (!host::ReadWholeFile(path, contents)) {
    char text[600];
    std::snprintf(text, sizeof text, "Can't Open %s", path.c_str());
    ui::MessageBox(nullptr, text, "ORVALE ERROR", ui::MB_OK | ui::MB_ICONSTOP | ui::MB_TASKMODAL);
    return;
  }
  // The closing blank separates the file's last argument from whatever is appended next.
  AppendOptionText(ResponseFileText(std::move(contents)) + " ");
}

}  // namespace frontend
