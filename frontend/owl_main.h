#pragma once
// The program's entry: one instance at a time, the command line, the application.
namespace frontend {

class TMDIApp;

// The process's exit code: -1 when the program refuses to start, else the application's result.
int OwlMain(int argc, char** argv);
// The same with an application made by the caller.
int RunProgram(TMDIApp& app, int argc, char** argv);

}  // namespace frontend
