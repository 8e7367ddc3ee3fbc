#pragma once
// The ">" / ">>" output file: console output copied with CR LF line ends.

namespace engine {

void WriteOutputChar(int ch);
// Ends the file with a Ctrl-Z byte and closes it.
void CloseOutputFile();
void CloseCommandFile();

}  // namespace engine
