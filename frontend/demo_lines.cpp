#include "frontend/demo_lines.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/host_services.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/ins_window.h"
#include "frontend/key_queue.h"
#include "frontend/layout.h"
#include "frontend/main_window.h"
#include "frontend/ov_window.h"
#include "frontend/window_helpers.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {

namespace {

bool EngineIdle() { return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty(); }

// The line's operand after "@word ", or false when the line is not that directive.
bool Directive(const std::string& line, const char* word, std::string& operand) {
  const std::string head = std::string("@") + word;
  if (line.rfind(head, 0) != 0 || (line.size() > head.size() && line[head.size()] != ' ')) return false;
  operand = line.size() > head.size() ? line.substr(head.size() + 1) : std::string();
  return true;
}

// "first rest": the first blank-separated word and what follows it.
std::string FirstWord(const std::string& text, std::string& rest) {
  const size_t blank = text.find(' ');
  rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  return text.substr(0, blank);
}

constexpr int kDialogAddressField = 100;

// The memory window shows the address the way a user asks for it: A in the window, the address
// typed into its dialog, OK.
void ShowInMemoryWindow(const std::string& address) {
  TOVWindow* memory = WindowByNumber(kMemoryWindow);
  if (!memory) {
    std::fprintf(stderr, "vxodebug: the demo has no memory window for @memory %s\n", address.c_str());
    return;
  }
  ActivateChildWindow(kMemoryWindow);
  ui::testing::RunFor(100);
  ui::testing::WhenModal([address] {
    if (ui::TDialog* dialog = ui::testing::OpenDialog()) {
      dialog->SetDlgItemText(kDialogAddressField, address.c_str());
      // A refusal shows its status and leaves the dialog open.
      engine::Hs.StatusCode = 0;
      dialog->ClickButton(ui::IDOK);
      if (engine::Hs.StatusCode != 0) {
        std::fprintf(stderr, "vxodebug: the memory window refused the address %s\n", address.c_str());
        dialog->ClickButton(ui::IDCANCEL);
      }
    }
  });
  memory->SendMessage(ui::WM_CHAR, 'A', 1);
}

// INS typed at the console as a user does. The window it opens goes below the code window and
// as wide as it, over the strip of the second code window, where it hides none of the windows
// the demo shows.
void OpenInsWindow(TMainWindow& console, const std::string& expression) {
  ui::testing::TypeText(console, ("INS " + expression + "\r").c_str());
  ui::testing::RunUntil(EngineIdle, 30000);
  TInsWindow* w = FirstInsWindow();
  while (w && w->NextInspector) w = w->NextInspector;
  if (!w) {
    std::fprintf(stderr, "vxodebug: the demo's INS %s opened no window\n", expression.c_str());
    return;
  }
  const WindowLayoutRecord& code = Layout.Records[kCodeWindow];
  w->MoveWindow(code.left, code.bottom, code.right - code.left, w->GetWindowRect().Height());
}

void ActivateWindow(const std::string& number) {
  char* end = nullptr;
  const long n = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || *end || n < 0 || n >= kWindowCount || !WindowByNumber(static_cast<int>(n))) {
    std::fprintf(stderr, "vxodebug: the demo has no window %s\n", number.c_str());
    return;
  }
  // Activating the active window again would minimise it.
  if (n != Front.CurrentWindowNumber) ActivateChildWindow(static_cast<int>(n));
}

struct KeyName {
  const char* name;
  unsigned vk;
};
constexpr KeyName kKeyNames[] = {
    {"Esc", ui::VK_ESCAPE}, {"Enter", ui::VK_RETURN}, {"Tab", ui::VK_TAB},   {"Space", ui::VK_SPACE},
    {"Up", ui::VK_UP},      {"Down", ui::VK_DOWN},    {"Left", ui::VK_LEFT}, {"Right", ui::VK_RIGHT},
    {"PgUp", ui::VK_PRIOR}, {"PgDn", ui::VK_NEXT},    {"Home", ui::VK_HOME}, {"End", ui::VK_END},
    {"Ins", ui::VK_INSERT}, {"Del", ui::VK_DELETE},
};

// "Shift-Ctrl-F5", "A", "Esc": the key and its modifiers; false when the name is unknown.
bool ParseKey(std::string name, unsigned& vk, unsigned& modifiers) {
  modifiers = 0;
  for (;;) {
    if (name.rfind("Shift-", 0) == 0) {
      modifiers |= ui::MK_SHIFT;
      name.erase(0, 6);
    } else if (name.rfind("Ctrl-", 0) == 0) {
      modifiers |= ui::MK_CONTROL;
      name.erase(0, 5);
    } else if (name.rfind("Alt-", 0) == 0) {
      modifiers |= ui::testing::kAlt;
      name.erase(0, 4);
    } else {
      break;
    }
  }
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    vk = static_cast<unsigned char>(name[0]);
    return true;
  }
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 10 && std::to_string(n) == name.substr(1)) {
      vk = ui::VK_F1 + static_cast<unsigned>(n - 1);
      return true;
    }
  }
  for (const KeyName& k : kKeyNames)
    if (name == k.name) {
      vk = k.vk;
      return true;
    }
  return false;
}

// Arms the capture of the next dialog: its picture goes to png and it is cancelled. The capture
// holds only while armed, so that a dialog opened later by another line is left alone.
struct DialogCapture {
  bool armed = true, saved = false;
};

std::shared_ptr<DialogCapture> CaptureNextDialog(const std::string& png) {
  auto capture = std::make_shared<DialogCapture>();
  ui::testing::WhenModal([capture, png] {
    ui::TDialog* dialog = ui::testing::OpenDialog();
    if (!capture->armed || !dialog) return;  // a message box is answered by the demo's box handler
    if (!ui::testing::SaveWindowPicture(*dialog, png))
      std::fprintf(stderr, "vxodebug: cannot write %s\n", png.c_str());
    capture->saved = true;
    // A dialog without a cancel button (the About box) is closed as Esc closes it.
    if (dialog->HasItem(ui::IDCANCEL))
      dialog->ClickButton(ui::IDCANCEL);
    else
      dialog->CmCancel();
  });
  return capture;
}

// Runs an input that may open a dialog; with png the dialog is saved and cancelled.
template <typename Input>
void WithDialogPicture(const std::string& png, const std::string& line, Input input) {
  std::shared_ptr<DialogCapture> capture;
  if (!png.empty()) capture = CaptureNextDialog(png);
  input();
  if (!capture) return;
  ui::testing::RunUntil([capture] { return capture->saved; }, 3000);
  capture->armed = false;
  if (!capture->saved) std::fprintf(stderr, "vxodebug: the demo's %s opened no dialog\n", line.c_str());
}

void PressKeyInActiveWindow(const std::string& operand, const std::string& line) {
  std::string png;
  const std::string name = FirstWord(operand, png);
  unsigned vk = 0, modifiers = 0;
  TOVWindow* window = CurrentChild();
  if (!ParseKey(name, vk, modifiers) || !window) {
    std::fprintf(stderr, "vxodebug: the demo cannot press %s\n", line.c_str());
    return;
  }
  WithDialogPicture(png, line, [window, vk, modifiers] { ui::testing::PressKey(*window, vk, modifiers); });
}

void ChooseMenuItem(const std::string& operand, const std::string& line) {
  std::string png;
  const std::string id = FirstWord(operand, png);
  char* end = nullptr;
  const unsigned long number = std::strtoul(id.c_str(), &end, 10);
  ui::TWindow* frame = WindowTable.Frame;
  if (id.empty() || *end || !frame) {
    std::fprintf(stderr, "vxodebug: the demo cannot choose %s\n", line.c_str());
    return;
  }
  bool found = true;
  WithDialogPicture(png, line, [frame, number, &found] {
    found = ui::testing::ActivateMenuItem(*frame, static_cast<unsigned>(number));
  });
  if (!found) std::fprintf(stderr, "vxodebug: the menu bar has no item %s\n", id.c_str());
}

void SaveFramePicture(const std::string& png) {
  ui::TWindow* frame = WindowTable.Frame;
  if (!frame || png.empty() || !ui::testing::SaveWindowPicture(*frame, png))
    std::fprintf(stderr, "vxodebug: cannot write %s\n", png.c_str());
}

}  // namespace

bool RunDemoLine(TMainWindow& console, const std::string& line) {
  std::string operand;
  if (Directive(line, "memory", operand))
    ShowInMemoryWindow(operand);
  else if (Directive(line, "ins", operand))
    OpenInsWindow(console, operand);
  else if (Directive(line, "activate", operand))
    ActivateWindow(operand);
  else if (Directive(line, "key", operand))
    PressKeyInActiveWindow(operand, line);
  else if (Directive(line, "menu", operand))
    ChooseMenuItem(operand, line);
  else if (Directive(line, "shot", operand))
    SaveFramePicture(operand);
  else
    return false;
  return true;
}

}  // namespace frontend
