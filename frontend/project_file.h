#pragma once
// The project file VXODEBUG.OPJ: sections found by their keys, the start-up options, the window
// layouts and bar settings, the saved breakpoints, the project directory and the project block;
// read at start-up and written back at close.
#include <cstddef>
#include <initializer_list>
#include <string>

#include "host/hook.h"

namespace ui {
class TMDIClient;
class TWindow;
}  // namespace ui

namespace frontend {

inline constexpr const char* kProjectFileName = "VXODEBUG.OPJ";

enum ProjectSection : int {
  kSectionSys = 0, kSectionUsr1 = 1, kSectionUsr2 = 2, kSectionUsr3 = 3, kSectionBrk = 4, kSectionOpt = 5,
  kSectionDir = 6, kSectionPrj = 7, kSectionTrc = 8, kSectionEnd = 9, kSectionCount = 10,
};
// Argument flag of LoadProjectSection: re-apply section 0 to the open windows.
constexpr int kReapplyFlag = 0x100;

const char* SectionKey(int n);

struct SectionBounds {
  size_t key = 0;    // where the key starts
  size_t text = 0;   // the section's text, after the key's line end
  size_t end = 0;    // the next key of a later section, or the end of the text
};
// Where key stands at the start of a line, from position from on; npos when nowhere.
size_t FindKey(const std::string& text, const char* key, size_t from);
// False when the section's key does not occur at the start of a line.
bool FindSection(const std::string& text, int n, SectionBounds& out);

// The project file the program ships with (frontend/demo/VXODEBUG.OPJ, built in): its %SYS
// section is the layout of a project file that gives no window a rectangle.
extern const char kDefaultProjectText[];

// Reads a section (the low byte of argument); see the project-file notes in project_file.cpp.
void LoadProjectSection(int argument);
// Rewrites one section in place; false (after the "Can't Write" box, unless quiet) when it could
// not.
bool SaveProjectSection(int n, bool quiet = false);
// Rewrites the sections in the order given, as that many single saves would, through one
// replacing write: all of them reach the file, or none does and the old file stays whole
// (false, after one "Can't Write" box unless quiet).
bool SaveProjectSections(std::initializer_list<int> sections, bool quiet = false);
// The close-time save: the frame's rectangle, then %SYS, %BRK, %OPT, %DIR, %PRJ and %END, then
// the target connection is closed.
void SaveDesktopLayout(ui::TWindow& frame);
void ReloadLayout(int argument);
// With no project file at start-up: says once, on the status line, that a new one will be
// written at the end.
void TellAboutNewProjectFile();
// Records the frame's state and scales the window rectangles to the client's new size.
void ResizeLayoutToClient(ui::TMDIClient& client);

// Where start-up reaches pieces built elsewhere; null ones are skipped.
struct ProjectHooks {
  // Reads the version block (product name, file version, copyright) for the target interface.
  host::Hook<void()> ReadVersionBlock{"ReadVersionBlock"};
};
extern ProjectHooks ProjectHook;

}  // namespace frontend
