#pragma once
// The settings tool started after the program ends (environment settings, menu command kCmEnvironment).
#include <string>
#include <vector>

namespace frontend {

constexpr const char* kSetupToolName = "VXOSETUP.EXE";

// The tool's argument vector: its name, "/V831X" with the edition switch, and the project path
// (the current directory's VXODEBUG.OPJ). No shell ever sees it.
std::vector<std::string> SetupToolArguments(bool editionSwitch, const std::string& projectPath);

// Starts the tool from the program's directory, working there. False when it could not start,
// and when the program's directory is not known.
bool StartSetupTool(bool editionSwitch);

// As the frame goes: starts the tool when the run-setup flag asks for it; a failure is reported.
void RunSetupToolIfAsked();

}  // namespace frontend
