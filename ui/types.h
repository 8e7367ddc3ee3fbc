#pragma once
// Plain value types of the window layer: message words, points, sizes, rectangles, colours and the
// font description record. Nothing here depends on the toolkit underneath.
#include <cstdint>

namespace ui {

class TWindow;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = TWindow*;  // a window is known by its object
struct HMENU__;
using HMENU = HMENU__*;  // an opaque menu handle (menu bar or popup)
using COLORREF = uint32_t;

inline constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed coordinates packed in a message word.
inline constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l))); }
inline constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l))); }

struct TPoint {
  int x = 0, y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int ax, int ay) : x(ax), y(ay) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0, cy = 0;
  constexpr TSize() = default;
  constexpr TSize(int w, int h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// left/top inclusive, right/bottom exclusive, as everywhere in this layer.
struct TRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr TRect(const TPoint& origin, const TSize& size)
      : left(origin.x), top(origin.y), right(origin.x + size.cx), bottom(origin.y + size.cy) {}
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {left, top}; }
  constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
  constexpr bool Contains(const TPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// A colour as a COLORREF: 0x00BBGGRR.
class TColor {
 public:
  constexpr TColor() = default;
  constexpr TColor(COLORREF value) : value_(value) {}  // NOLINT: a COLORREF is a colour
  constexpr TColor(int r, int g, int b)
      : value_(static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16))) {}
  constexpr COLORREF GetValue() const { return value_; }
  constexpr operator COLORREF() const { return value_; }  // NOLINT
  constexpr int Red() const { return value_ & 0xFF; }
  constexpr int Green() const { return (value_ >> 8) & 0xFF; }
  constexpr int Blue() const { return (value_ >> 16) & 0xFF; }
  // Each of red, green and blue complemented.
  constexpr TColor Complement() const { return TColor(value_ ^ 0x00FFFFFF); }

  static const TColor Black, White, LtGray, Gray;

 private:
  COLORREF value_ = 0;
};
inline constexpr TColor TColor::Black{0, 0, 0};
inline constexpr TColor TColor::White{255, 255, 255};
inline constexpr TColor TColor::LtGray{192, 192, 192};
inline constexpr TColor TColor::Gray{128, 128, 128};

inline constexpr COLORREF RGB(int r, int g, int b) { return TColor(r, g, b).GetValue(); }

// The font description of the project file and the font dialog. Texts are CP932.
struct LOGFONT {
  int32_t lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
inline constexpr uint8_t FIXED_PITCH = 1;
inline constexpr uint8_t SHIFTJIS_CHARSET = 128;

struct TEXTMETRIC {
  int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  int tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0;
};

struct MINMAXINFO {
  TPoint ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

}  // namespace ui
