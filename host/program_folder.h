#pragma once
// Where the running program lies: the folder its companion files (help, I/O definitions, the
// setup tool, the tool library) are taken from.
#include <string>

namespace host {

// The folder of the running program with a trailing '/': the folder of the file the system
// started (/proc/self/exe, links resolved), so that a start through PATH or a relative name
// gives the same folder. Only when that cannot be read, the text of argv0 up to its last
// separator ("" when it has none). UTF-8, as the system spells it.
std::string ProgramFolder(const char* argv0);

// The folder of the file the system started, links resolved, without a trailing '/'; "" when
// it cannot be read.
std::string ExecutableFolder();

}  // namespace host
