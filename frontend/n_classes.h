#pragma once
// The thin N-class layer between the window layer and the debugger's own classes: one class per
// layer class the program derives from or makes. They only pass their arguments on; this is the
// one place where the layer's defaults would be changed for the whole program.
#include <string>

#include "ui/ui.h"

namespace frontend {

class NWinApp : public ui::TApplication {
 public:
  NWinApp(const char* name, int argc = 0, char** argv = nullptr) : ui::TApplication(name, argc, argv) {}
  ~NWinApp() override = default;
  void InitMainWindow() override {}
};

class NMDIFrame : public ui::TDecoratedMDIFrame {
 public:
  NMDIFrame(const char* title, int menuResId, ui::TMDIClient& client, bool trackMenuSelection)
      : ui::TDecoratedMDIFrame(title, menuResId, client, trackMenuSelection) {}
  ~NMDIFrame() override = default;
};

class NMDIClient : public ui::TMDIClient {
 public:
  NMDIClient() = default;
  ~NMDIClient() override = default;
};

class NMDIChild : public ui::TMDIChild {
 public:
  NMDIChild(ui::TMDIClient& client, const char* title = nullptr, ui::TWindow* clientWnd = nullptr)
      : ui::TMDIChild(client, title, clientWnd) {}
  ~NMDIChild() override = default;
};

class NClientDC : public ui::TClientDC {
 public:
  explicit NClientDC(ui::TWindow& window) : ui::TClientDC(window) {}
  ~NClientDC() override = default;
};

class NFont : public ui::TFont {
 public:
  explicit NFont(const ui::LOGFONT& lf) : ui::TFont(lf) {}
};

class NBrush : public ui::TBrush {
 public:
  explicit NBrush(ui::TColor color) : ui::TBrush(color) {}
};

class NPen : public ui::TPen {
 public:
  explicit NPen(ui::TColor color) : ui::TPen(color, 1) {}
};

class NEditFile : public ui::TEditFile {
 public:
  NEditFile(ui::TWindow* parent, int id, const char* text, int x, int y, int w, int h, const char* fileName)
      : ui::TEditFile(parent, id, text, x, y, w, h, fileName) {}
  ~NEditFile() override = default;
};

class NString : public std::string {
 public:
  NString() = default;
  NString(const char* text) : std::string(text ? text : "") {}  // NOLINT: text converts
  NString(const NString& other, size_t start, size_t length) : std::string(other, start, length) {}
};

}  // namespace frontend
