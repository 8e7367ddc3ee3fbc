#pragma once
// The "@" lines of a demonstration script, which do what a user does with the mouse or a key
// rather than typing at the console:
//   @memory ADDRESS      shows the address in the memory window through its address dialog
//   @ins EXPRESSION      types INS EXPRESSION and places the INS window below the code window
//   @activate N          brings debugger window N (its window number) to the top
//   @key NAME [PNG]      presses a key in the active window: a letter or digit, Esc, Enter, Tab,
//                        Space, F1 to F10, Up, Down, Left, Right, PgUp, PgDn, Home, End, Ins,
//                        Del, with Shift-, Ctrl- or Alt- prefixes
//   @menu ID [PNG]       chooses the menu bar item with this command id
//   @shot PNG            saves a picture of the frame
// With PNG, a dialog the key or the menu item opens is saved as a picture to PNG and cancelled.
#include <string>

namespace frontend {

class TMainWindow;

// Carries out an "@" line; false when the line is none (it is then typed at the console).
bool RunDemoLine(TMainWindow& console, const std::string& line);

}  // namespace frontend
