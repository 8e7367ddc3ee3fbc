#pragma once
// Bars of gadgets: the tool bar (buttons that send commands to the frame, separators) and the status
// bar (text fields). A gadget window owns the gadgets inserted into it (created with new).
#include <memory>
#include <string>
#include <vector>

#include "ui/gdi.h"
#include "ui/window.h"

namespace ui {

class TGadgetWindow;

class TGadget {
 public:
  explicit TGadget(int id = 0) : id_(id) {}
  virtual ~TGadget() = default;
  TGadget(const TGadget&) = delete;
  TGadget& operator=(const TGadget&) = delete;
  int GetId() const { return id_; }
  TGadgetWindow* GetGadgetWindow() const { return window_; }

 private:
  friend class TGadgetWindow;
  int id_;
  TGadgetWindow* window_ = nullptr;
};

// A command button: its picture is bitmap resource bitmapId, else its label is string id + 1000,
// else the id. Its command enabler runs while the program is idle.
class TButtonGadget : public TGadget {
 public:
  TButtonGadget(int bitmapId, int commandId) : TGadget(commandId), bitmapId_(bitmapId) {}
  int GetBitmapId() const { return bitmapId_; }
  bool IsEnabled() const { return enabled_; }

 private:
  friend class TGadgetWindow;
  int bitmapId_;
  bool enabled_ = false;  // until its enabler runs
};

class TSeparatorGadget : public TGadget {
 public:
  explicit TSeparatorGadget(int size = 6) : size_(size) {}
  int GetSize() const { return size_; }

 private:
  int size_;
};

class TTextGadget : public TGadget {
 public:
  enum TBorderStyle { None, Plain };
  explicit TTextGadget(int id = 0, int numChars = 10, TBorderStyle border = None, bool wide = false)
      : TGadget(id), numChars_(numChars), border_(border), wide_(wide) {}
  void SetText(const char* cp932);
  const std::string& GetText() const { return text_; }
  void SetTextColor(TColor c);
  TColor GetTextColor() const { return color_; }
  // Text and background (until then the bar's own background shows).
  void SetColors(TColor text, TColor background);
  TColor GetBkColor() const { return background_; }
  bool HasBkColor() const { return hasBackground_; }
  int GetNumChars() const { return numChars_; }
  TBorderStyle GetBorderStyle() const { return border_; }
  bool IsWide() const { return wide_; }  // takes the room the other gadgets leave

 private:
  std::string text_;
  TColor color_ = TColor::Black;
  TColor background_ = TColor::White;
  bool hasBackground_ = false;
  int numChars_;
  TBorderStyle border_;
  bool wide_;
};

// Registers bitmap resource `id`: width x height pixels, 0xAARRGGBB, row by row.
void RegisterBitmapResource(int id, int width, int height, const uint32_t* argb);
// Registers bitmap resource `id` from the bytes of a PNG file; false when they are no picture.
bool RegisterBitmapPng(int id, const unsigned char* png, size_t size);
bool HasBitmapResource(int id);
// Width and height of bitmap `id`, 0 x 0 when there is none.
TSize BitmapSize(int id);

class TGadgetWindow : public TWindow {
 public:
  enum TTileDirection { Horizontal, Vertical };
  TGadgetWindow(TWindow* parent, TTileDirection direction);
  ~TGadgetWindow() override;
  void Insert(TGadget& gadget);  // takes ownership
  void RemoveAll();              // deletes every gadget
  const std::vector<TGadget*>& GetGadgets() const { return gadgets_; }
  TGadget* GadgetWithId(int id) const;
  void SetDirection(TTileDirection direction);
  TTileDirection GetDirection() const { return direction_; }
  // The font of the bar (its button texts and tooltips); the layer's default until set.
  void SetFont(const TFont& font);
  const TFont* GetFont() const { return font_.get(); }
  void LayoutSession();  // shows the gadgets as they are now
  // Hints of the buttons in the frame's status bar (string resource = command id, the text up to
  // its line feed; the tooltip is the rest): 1 while a button is pressed, 2 while the mouse is on it.
  void SetHintMode(int mode);
  int GetHintMode() const { return hintMode_; }
  // Runs the command enablers of the buttons (through the frame's command route).
  void UpdateButtons();
  // The layer's view of a gadget changed.
  void GadgetChanged(TGadget& gadget);

 private:
  std::vector<TGadget*> gadgets_;
  TTileDirection direction_;
  std::unique_ptr<TFont> font_;
  int hintMode_ = 2;
};

class TControlBar : public TGadgetWindow {
 public:
  explicit TControlBar(TWindow* parent = nullptr, TTileDirection direction = Horizontal);
  const char* GetClassName() override { return "TControlBar"; }

 protected:
  bool PerformCreate() override;
};

class TStatusBar : public TGadgetWindow {
 public:
  explicit TStatusBar(TWindow* parent = nullptr);
  const char* GetClassName() override { return "TStatusBar"; }
  // A hint (the status text of a menu item or button) shows instead of the gadgets; none ends it.
  // The bar calls it when a hint comes or goes; derived bars add to it and call the base.
  virtual void SetHintText(const char* cp932);
  const std::string& GetHintText() const { return hint_; }

 protected:
  bool PerformCreate() override;

 private:
  std::string hint_;
};

// The status text and the tooltip of command `id`: string resource id holds them split by a line feed.
std::string CommandHint(int id);
std::string CommandTooltip(int id);

}  // namespace ui
