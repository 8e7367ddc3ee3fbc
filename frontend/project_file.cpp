// The project file. Sections start at the first occurrence of their key and end at the next
// key of a later section (in the fixed order) that occurs. A missing file is a new project:
// the program starts with the shipped layout and writes the file at the end; a file that
// exists but cannot be read ends the program at its first paint. The whole file is read,
// whatever its length.
#include "frontend/project_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/ov_window.h"
#include "frontend/status_bar.h"
#include "frontend/toolbar.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/messages.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/target_client.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

ProjectHooks ProjectHook;

namespace {

constexpr const char* kKeys[kSectionCount] = {"%SYS", "%USR1", "%USR2", "%USR3", "%BRK",
                                              "%OPT", "%DIR",  "%PRJ",  "%TRC",  "%END"};

void FileBox(const char* format) {
  char text[300];
  std::snprintf(text, sizeof text, format, kProjectFileName);
  ui::MessageBox(nullptr, text, "ORVALE ERROR", ui::MB_OK | ui::MB_ICONSTOP | ui::MB_TASKMODAL);
}

// Prepends text and a blank to the option text.
void PrependOptionText(const std::string& text) {
  char* buffer = engine::Shared.SharedText;
  std::string joined = text + " " + buffer;
  std::snprintf(buffer, engine::kSharedTextSize, "%s", joined.c_str());
}

// The key strings a layout line may start with, in the order they are tried: records 0-15,
// then (at start-up) the settings. Looked up once for all the lines of a section.
struct LayoutKey {
  int key;  // the record number, or the setting's string number
  const char* text;
  size_t length;
};

std::vector<LayoutKey> LayoutKeys(bool startup) {
  std::vector<LayoutKey> keys;
  keys.reserve(kLayoutRecordCount + (kOptWinStatusKey - kToolBarKey + 1));
  for (int id = kLayoutKeyString; id < kLayoutKeyString + kLayoutRecordCount; ++id) {
    const char* key = host::StringResource(id);
    if (!key) break;
    keys.push_back({id - kLayoutKeyString, key, std::strlen(key)});
  }
  if (!startup) return keys;
  for (int id = kToolBarKey; id <= kOptWinStatusKey; ++id) {
    const char* key = host::StringResource(id);
    if (!key) break;
    keys.push_back({id, key, std::strlen(key)});
  }
  return keys;
}

// The first key the line starts with; nullptr when none.
const LayoutKey* LineKey(const char* line, const std::vector<LayoutKey>& keys) {
  for (const LayoutKey& key : keys)
    if (std::strncmp(line, key.text, key.length) == 0) return &key;
  return nullptr;
}

void ReadLayoutLines(const std::string& text, size_t from, bool startup) {
  const std::vector<LayoutKey> keys = LayoutKeys(startup);
  size_t pos = from;
  while (pos < text.size() && text[pos] != '%' && text[pos] != 26) {
    size_t eol = text.find('\n', pos);
    std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    if (const LayoutKey* key = LineKey(line.c_str(), keys)) ApplyLayoutLine(key->key, line.c_str() + key->length);
    if (eol == std::string::npos) break;
    pos = eol + 1;
  }
}

// True when a layout line gave some debugger window a rectangle.
bool AnyWindowLayoutStored() {
  for (int n = 0; n < kWindowCount; ++n)
    if (n != kInspectWindow && Layout.Stored[n]) return true;
  return false;
}

// A new project, an empty file or one whose %SYS places no window: the windows take the shipped
// layout (tiling them would leave a dozen windows a few cells wide each). The file's own setting
// lines are read again after it, so that they win.
void TakeShippedLayout(const std::string& text, const SectionBounds* own) {
  const std::string shipped = kDefaultProjectText;
  SectionBounds b;
  if (!FindSection(shipped, kSectionSys, b)) return;
  ReadLayoutLines(shipped, b.text, true);
  if (own) ReadLayoutLines(text, own->text, true);
}

std::string SectionText(const std::string& text, const SectionBounds& b) {
  return b.text < b.end ? text.substr(b.text, b.end - b.text) : std::string();
}

// One edge scaled by factor / 10000, rounded; the 64-bit product cannot overflow for 32-bit
// edges and factors from client sizes, and the result is held to the record's range.
int32_t ScaleEdge(int32_t v, int64_t factor) {
  int64_t scaled = (int64_t{v} * factor + 5000) / 10000;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void Reapply() {
  // The records as read: handling the first windows may record the others' present places.
  WindowLayoutRecord wanted[kLayoutRecordCount];
  std::copy(std::begin(Layout.Records), std::end(Layout.Records), std::begin(wanted));
  TOVWindow* order[kWindowCount] = {};
  int count = 0;
  for (int z = 1; z <= 13; ++z)
    for (int n = 0; n < kWindowCount; ++n)
      if (WindowTable.Windows[n] && wanted[n].zorder == z) {
        order[count++] = WindowTable.Windows[n];
        break;
      }
  for (int i = 0; i < count; ++i) order[i]->ApplyLayout(1);
  for (int i = 0; i < count; ++i) {
    int n = order[i]->WindowNumber();
    Layout.Records[n] = wanted[n];
    order[i]->ApplyLayout(2);
  }
}

// A name with no file behind it, in any letter case: a project not yet written.
bool ProjectFileMissing() {
  const std::string path = host::ResolvePath(kProjectFileName);
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool ReadProject(std::string& text) {
  if (host::ReadWholeFile(kProjectFileName, text)) {
    Front.NewProjectFile = false;
    return true;
  }
  if (ProjectFileMissing()) {
    Front.NewProjectFile = true;
    text.clear();
    return true;
  }
  FileBox("Can't Open %s");
  engine::Hs.StartupExitState = 1;
  return false;
}

}  // namespace

size_t FindKey(const std::string& text, const char* key, size_t from) {
  // A key counts only where a line starts: the same letters inside a breakpoint command or the
  // option text are text.
  for (size_t at = text.find(key, from); at != std::string::npos; at = text.find(key, at + 1))
    if (at == 0 || text[at - 1] == '\n') return at;
  return std::string::npos;
}

const char* SectionKey(int n) { return n >= 0 && n < kSectionCount ? kKeys[n] : ""; }

bool FindSection(const std::string& text, int n, SectionBounds& out) {
  if (n < 0 || n >= kSectionCount) return false;
  size_t key = FindKey(text, kKeys[n], 0);
  if (key == std::string::npos) return false;
  out.key = key;
  size_t p = key + std::strlen(kKeys[n]);
  if (p < text.size() && text[p] == '\r') ++p;
  if (p < text.size() && text[p] == '\n') ++p;
  out.text = p;
  out.end = text.size();
  for (int later = n + 1; later < kSectionCount; ++later) {
    if (FindKey(text, kKeys[later], 0) == std::string::npos) continue;
    size_t at = FindKey(text, kKeys[later], key + 1);
    if (at != std::string::npos) out.end = at;
    break;
  }
  if (out.text > out.end) out.text = out.end;
  return true;
}

void LoadProjectSection(int argument) {
  CloseAllInspectWindows();
  std::string text;
  if (!ReadProject(text)) return;
  int n = argument & 0xFF;
  SectionBounds b;
  bool found = FindSection(text, n, b);
  if (found) {
    std::string section = SectionText(text, b);
    switch (n) {
      case kSectionBrk: target::StoreBreakPointText(section.c_str()); break;
      case kSectionOpt:
        if (section.size() >= 2 && section.compare(section.size() - 2, 2, "\r\n") == 0) section.resize(section.size() - 2);
        else if (!section.empty() && section.back() == '\n') section.pop_back();
        if (section.empty()) break;
        Front.SavedOptText = section + "\r\n";
        PrependOptionText(section);
        break;
      case kSectionDir: {
        std::string dir = section.substr(0, section.find('\n'));
        if (!dir.empty() && dir.back() == '\r') dir.pop_back();
        if (dir.empty() || dir == "@Current") dir = host::GetCurrentDirectory();
        std::snprintf(Front.ProjectDirectory, sizeof Front.ProjectDirectory, "%s", dir.c_str());
        break;
      }
      case kSectionPrj:
        if (!section.empty()) {
          Front.SavedPrjBlock = section;
          Front.PrjBlockKept = true;
        }
        break;
      default: ReadLayoutLines(text, b.text, argument == 0); break;
    }
    if (argument != 0 && n <= kSectionUsr3) {
      Reapply();
      ReadLayoutLines(text, b.text, false);
      if (WindowTable.Frame) ResizeLayoutToClient(*FrameClient());
    }
  }
  if (argument == 0) {
    if (!AnyWindowLayoutStored()) TakeShippedLayout(text, found ? &b : nullptr);
    // A file without %SYS still connects: the program cannot run without its target.
    ProjectHook.ReadVersionBlock();
    if (ConnectTarget() != 0) engine::Hs.StartupExitState = 1;
  }
}

namespace {

// Writes section n into the project text from the program's present state, as a save of that
// section leaves the file: text is the file's contents and ends with one end-of-file byte after.
// The text is changed in place, the section built in one buffer: a save of every section makes
// no copy of the file per section. layoutLines holds the lines of the layout records once the
// first layout section of the save made them: the records are the same for every such section.
void PutSection(std::string& text, int n, std::string& layoutLines) {
  while (!text.empty() && text.back() == 26) text.pop_back();
  SectionBounds b;
  size_t before, after;
  if (FindSection(text, n, b)) {
    before = b.key;
    after = b.end;
  } else if (n == kSectionSys) {
    before = after = 0;
  } else {
    // A missing section goes in front of %END; without %END (an empty or damaged file) it
    // goes at the end, and the save of %END, which comes last, ends the file properly.
    size_t end = FindKey(text, kKeys[kSectionEnd], 0);
    if (end == std::string::npos) {
      end = text.size();
      if (end > 0 && text[end - 1] != '\n') {
        text += "\r\n";
        end = text.size();
      }
    }
    before = after = end;
  }
  // %SYS starts the file: whatever stood in front of it goes.
  if (n == kSectionSys) before = 0;
  std::string section = kKeys[n];
  section += "\r\n";
  switch (n) {
    case kSectionSys:
    case kSectionUsr1:
    case kSectionUsr2:
    case kSectionUsr3:
      if (layoutLines.empty()) {
        layoutLines.reserve(kLayoutRecordCount * 160);
        for (int r = 0; r < kLayoutRecordCount; ++r) AppendLayoutLine(layoutLines, r);
      }
      section.reserve(layoutLines.size() + 400);
      section += layoutLines;
      if (n == kSectionSys) StoreBarSettings();
      if (n == kSectionSys)
        section += FormatSettingLines(Layout.BarSettings & 1, Layout.BarSettings & 4, Layout.StatusBarShown != 0,
                                      engine::Eng.Radix == 10);
      break;
    case kSectionBrk:
      if (const char* brk = target::StoreBreakPointText(nullptr)) section += brk;
      break;
    case kSectionOpt: section += Front.SavedOptText; break;
    case kSectionDir:
      if (Front.ProjectDirectory[0]) {
        section += Front.ProjectDirectory;
        section += "\r\n";
      }
      break;
    case kSectionPrj: section += Front.SavedPrjBlock; break;
    default: break;
  }
  text.replace(before, after - before, section);
  text += '\x1a';
}

}  // namespace

bool SaveProjectSections(std::initializer_list<int> sections, bool quiet) {
  if (sections.size() == 0) return true;
  CloseAllInspectWindows();
  auto fail = [quiet] {
    if (!quiet) FileBox("Can't Write %s");
    return false;
  };
  std::string text;
  if (host::IsReadOnlyFile(kProjectFileName)) return fail();
  // A new project starts from nothing; the save makes the file.
  if (!host::ReadWholeFile(kProjectFileName, text) && !(Front.NewProjectFile && ProjectFileMissing())) return fail();
  // Room for the sections as they are rebuilt (a layout section takes about 2 KB), so that the
  // text is not moved to a larger block at each.
  text.reserve(2 * text.size() + sections.size() * 2048);
  std::string layoutLines;
  for (int n : sections) PutSection(text, n, layoutLines);
  if (!host::WriteFileReplacing(kProjectFileName, text)) return fail();
  Front.NewProjectFile = false;
  return true;
}

bool SaveProjectSection(int n, bool quiet) { return SaveProjectSections({n}, quiet); }

void TellAboutNewProjectFile() {
  if (!Front.NewProjectFile) return;
  const std::string text = engine::Eng.JapaneseFlag
                               ? host::Utf8ToCp932("VXODEBUG.OPJがありません：終了時に新しく作ります")
                               : std::string("No VXODEBUG.OPJ: a new one is written at the end");
  ShowStatusText(2, text.c_str());
}

void SaveDesktopLayout(ui::TWindow& frame) {
  WindowLayoutRecord& r = Layout.Records[kFrameRecord];
  if (r.state == kStateNormal && !frame.IsIconic() && !frame.IsZoomed()) {
    ui::TRect w = frame.GetWindowRect();
    r.left = w.left;
    r.top = w.top;
    r.right = w.right;
    r.bottom = w.bottom;
  }
  // One write for every section: a save that fails tells the user once and leaves the old file
  // as it was.
  SaveProjectSections({kSectionSys, kSectionBrk, kSectionOpt, kSectionDir, kSectionPrj, kSectionEnd});
  ShutdownTarget();
}

void ReloadLayout(int argument) { LoadProjectSection(argument); }

void ResizeLayoutToClient(ui::TMDIClient& client) {
  ui::TWindow* frame = client.GetParent();
  WindowLayoutRecord& fr = Layout.Records[kFrameRecord];
  if (frame && frame->IsIconic()) {
    fr.state = kStateIconic;
    return;
  }
  if (frame && frame->IsZoomed()) {
    if (fr.state != kStateMaximized) {
      fr.colours[0] = static_cast<uint32_t>(fr.left);
      fr.colours[1] = static_cast<uint32_t>(fr.right);
      fr.state = kStateMaximized;
    }
  } else if (frame) {
    ui::TRect w = frame->GetWindowRect();
    fr.state = kStateNormal;
    fr.left = w.left;
    fr.top = w.top;
    fr.right = w.right;
    fr.bottom = w.bottom;
  }
  client.ArrangeIcons();
  CloseAllInspectWindows();
  ui::TRect c = client.GetClientRect();
  int64_t W = c.Width() - 2, H = c.Height() - 2;
  WindowLayoutRecord& ref = Layout.Records[kClientRecord];
  int64_t w0 = int64_t{ref.right} - ref.left, h0 = int64_t{ref.bottom} - ref.top;
  bool scale = w0 > 0 && h0 > 0 && W > 0 && H > 0;
  int64_t sx = scale ? W * 10000 / w0 : 0, sy = scale ? H * 10000 / h0 : 0;
  ref.left = ref.top = 0;
  ref.right = static_cast<int32_t>(std::max<int64_t>(W, 0));
  ref.bottom = static_cast<int32_t>(std::max<int64_t>(H, 0));
  if (!scale || !Layout.ResizeOption) return;
  for (int n = 0; n < kWindowCount; ++n) {
    TOVWindow* w = WindowTable.Windows[n];
    if (n == kInspectWindow || !w) continue;
    WindowLayoutRecord& r = Layout.Records[n];
    r.left = ScaleEdge(r.left, sx);
    r.right = ScaleEdge(r.right, sx);
    r.top = ScaleEdge(r.top, sy);
    r.bottom = ScaleEdge(r.bottom, sy);
    if (!w->IsIconic() && !w->IsZoomed()) {
      r.state = kStatePlaced;
      w->SaveLayout();
    }
  }
}

}  // namespace frontend
