#pragma once
// The program's command line: the "-D" option (working directory) and the "@" option (a file of
// further arguments) are taken out; the rest, upper-cased, becomes the engine's option text.
#include <string>
#include <vector>

namespace frontend {

struct CommandLine {
  bool ok = true;             // false: an unclosed quote (the line goes into the "OPTION ERROR" box)
  std::string upper;          // the command line upper-cased, as shown in that box
  std::string rest;           // with the two options blanked out
  std::string directory;      // the "-D" value (empty when none)
  std::string responseFile;   // the "@" value (empty when none)
  bool hasResponseFile = false;
};

// The raw command line re-joined from argv (without the program name); an argument holding a
// blank is quoted (after "-D" or "@" when it starts with one).
std::string JoinArguments(const std::vector<std::string>& args);
CommandLine ParseCommandLine(const std::string& raw);

// The text of an argument file as the option text takes it: one trailing Ctrl-Z dropped, each
// CR LF made two blanks.
std::string ResponseFileText(std::string contents);
// Appends the file's text and a blank to the option text; "Can't Open" when it cannot be read.
void ReadResponseFile(const std::string& path);

// Appends text to the engine's option text (bounded by its buffer).
void AppendOptionText(const std::string& text);

}  // namespace frontend
