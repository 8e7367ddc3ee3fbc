#pragma once
// Drawing: fonts, brushes, pens and device contexts.
//
// A font is made from LOGFONT fields with fixed pitch forced. The face is taken by name when it is
// installed, else IPAGothic (a CJK face with glyphs two cells wide); the pixel size is even. Text is
// CP932 bytes drawn cell by cell: each byte is one cell of the font's average width (or the width
// given per byte in ExtTextOut's spacing array) and a double-byte character covers its two cells.
// Device contexts draw into the window's picture; what they draw shows on screen when they end.
#include <memory>
#include <string>

#include "ui/types.h"

namespace ui {

class TWindow;
struct FontData;
struct DCData;

class TFont {
 public:
  explicit TFont(const LOGFONT& lf);
  // A font by face name (CP932) and character height in pixels.
  TFont(const char* face, int height, int weight = 400);
  // The fixed font of the system (status bar and dialogs).
  static TFont SystemFixed();
  int GetHeight() const;      // cell height (text metrics height)
  int GetAveWidth() const;    // cell width
  int GetAscent() const;
  bool GetObject(LOGFONT& lf) const;  // the fields it was made from, fixed pitch set
  std::string GetFaceName() const;    // the face in use (UTF-8)
  // True when a full-width character's glyph is exactly two cells wide.
  bool IsCellExact() const;
  const std::shared_ptr<FontData>& Data() const { return data_; }

 private:
  std::shared_ptr<FontData> data_;
};

class TBrush {
 public:
  explicit TBrush(TColor color) : color_(color) {}
  TColor GetColor() const { return color_; }

 private:
  TColor color_;
};

class TPen {
 public:
  explicit TPen(TColor color, int width = 1) : color_(color), width_(width) {}
  TColor GetColor() const { return color_; }
  int GetWidth() const { return width_; }

 private:
  TColor color_;
  int width_;
};

class TDC {
 public:
  virtual ~TDC();
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  void SelectObject(const TFont& font);
  void SelectObject(const TBrush& brush);
  void SelectObject(const TPen& pen);
  void SelectStockFont();  // back to the system fixed font
  TColor SetTextColor(TColor c);
  TColor SetBkColor(TColor c);
  TColor GetTextColor() const;
  TColor GetBkColor() const;
  int SetBkMode(int mode);  // OPAQUE (default) or TRANSPARENT
  TColor GetNearestColor(TColor c) const;
  bool GetTextMetrics(TEXTMETRIC& tm) const;

  // Text in cells from (x, y), the top-left corner of the first cell.
  bool TextOut(int x, int y, const char* cp932, int len = -1);
  bool TextOut(int x, int y, const std::string& cp932) { return TextOut(x, y, cp932.data(), static_cast<int>(cp932.size())); }
  // As TextOut; ETO_OPAQUE fills rect with the background colour first, ETO_CLIPPED clips to it;
  // dx (may be null) holds one advance per byte.
  bool ExtTextOut(int x, int y, unsigned options, const TRect* rect, const char* cp932, int len, const int* dx);

  bool FillRect(const TRect& r, const TBrush& brush);
  bool FillSolidRect(const TRect& r, TColor c) { return FillRect(r, TBrush(c)); }
  bool InvertRect(const TRect& r);
  bool DrawFocusRect(const TRect& r);
  bool MoveTo(int x, int y);
  bool LineTo(int x, int y);  // with the selected pen, the end point not drawn
  bool Rectangle(const TRect& r);  // pen outline, brush inside

  DCData* Data() const { return data_.get(); }

 protected:
  TDC();
  std::unique_ptr<DCData> data_;
};

// The client area of a window, for drawing outside WM_PAINT.
class TClientDC : public TDC {
 public:
  explicit TClientDC(TWindow& window);
  ~TClientDC() override;
};

// A context over the window's update region, made for WM_PAINT; it validates the region.
class TPaintDC : public TDC {
 public:
  explicit TPaintDC(TWindow& window);
  ~TPaintDC() override;
  bool Erase() const { return erase_; }
  TRect& Rect() { return rect_; }

 private:
  bool erase_ = false;
  TRect rect_;
};

}  // namespace ui
