// Device contexts: drawing into a window's picture, text in cells.
#include <QPaintDevice>
#include <cstring>
#include <unordered_map>

#include "host/codepage.h"
#include "ui/qt/gdi_data.h"
#include "ui/qt/window_impl.h"

namespace ui {
namespace {

// The glyph of one CP932 character (one or two bytes); control characters show nothing.
const QString& Glyph(const unsigned char* s, int n) {
  static std::unordered_map<unsigned, QString> cache;
  // The extra bit keeps the two kinds of key apart: bytes 0x82 0xA0 give 0x182A0, a single byte at
  // most 0xFF.
  unsigned key = n == 2 ? 0x10000u | (s[0] << 8) | s[1] : s[0];
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QString g;
  if (n == 2 || s[0] > 0x20) g = ToQt(std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(n)));
  // The returned reference stays valid as the cache grows, because an unordered_map never moves
  // its elements.
  return cache.emplace(key, g).first->second;
}

QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Contexts on one window nest: a context opened while another is open draws with the same
// painter (a picture takes one painter at a time), its own settings saved and put back.
void Begin(DCData& d, TWindow& window) {
  WindowImpl* impl = ImplOf(&window);
  if (impl->canvas) {
    // The picture may be replaced only while no context is open; an open painter still draws into
    // the old one.
    if (impl->openDCs == 0) impl->EnsurePicture();
    d.image = &impl->canvas->picture;
    d.shownOn = impl->canvas;
    d.window = &window;
    ++impl->openDCs;
    if (impl->openPainter) {
      d.painter = impl->openPainter;
      // The matching restore is in the destructor of TDC. Clipping is switched off so that the
      // update region of an outer paint context does not limit this one.
      d.painter->save();
      d.painter->setClipping(false);
      return;
    }
    d.ownPainter = std::make_unique<QPainter>(d.image);
    d.painter = impl->openPainter = d.ownPainter.get();
    return;
  }
  QSize size = impl->client ? impl->client->size() : QSize(1, 1);
  // A window without a canvas gets a throwaway picture of its client size: drawing works as usual
  // and vanishes with the context.
  d.scratch = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  d.scratch.fill(Qt::white);
  d.image = &d.scratch;
  d.ownPainter = std::make_unique<QPainter>(d.image);
  d.painter = d.ownPainter.get();
}

}  // namespace

TDC::TDC() : data_(std::make_unique<DCData>()) { data_->font = TFont::SystemFixed().Data(); }

// A context with its own painter ends it; a nested one only restores the shared painter. The
// context that made the painter must therefore close last.
TDC::~TDC() {
  DCData& d = *data_;
  if (d.ownPainter)
    d.ownPainter->end();
  else if (d.painter)
    d.painter->restore();
  // The window may have been destroyed while the context was open, so its data is touched only if
  // it still lives.
  if (d.window && IsLiveWindow(d.window)) {
    WindowImpl* impl = ImplOf(d.window);
    if (d.ownPainter && impl->openPainter == d.ownPainter.get()) impl->openPainter = nullptr;
    if (impl->openDCs > 0 && --impl->openDCs == 0) impl->QueuePaint();  // a paint that waited for it
  }
  if (d.shownOn) d.shownOn->update();
}

void TDC::SelectObject(const TFont& font) { data_->font = font.Data(); }
void TDC::SelectObject(const TBrush& brush) { data_->brush = brush.GetColor(); }
void TDC::SelectObject(const TPen& pen) {
  data_->pen = pen.GetColor();
  data_->penWidth = pen.GetWidth();
}
void TDC::SelectStockFont() { data_->font = TFont::SystemFixed().Data(); }

TColor TDC::SetTextColor(TColor c) { return std::exchange(data_->text, c); }
TColor TDC::SetBkColor(TColor c) { return std::exchange(data_->background, c); }
TColor TDC::GetTextColor() const { return data_->text; }
TColor TDC::GetBkColor() const { return data_->background; }
int TDC::SetBkMode(int mode) { return std::exchange(data_->bkMode, mode); }
TColor TDC::GetNearestColor(TColor c) const { return c; }

bool TDC::GetTextMetrics(TEXTMETRIC& tm) const {
  const FontData& f = *data_->font;
  // With cells of 8 x 16 and an ascent of 13, the descent is 3 and the widest character 16, since
  // a two-byte character fills two cells.
  tm = TEXTMETRIC{};
  tm.tmHeight = f.cellHeight;
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.cellHeight - f.ascent;
  tm.tmAveCharWidth = f.cellWidth;
  tm.tmMaxCharWidth = 2 * f.cellWidth;
  tm.tmWeight = f.lf.lfWeight;
  return true;
}

bool TDC::TextOut(int x, int y, const char* cp932, int len) { return ExtTextOut(x, y, 0, nullptr, cp932, len, nullptr); }

bool TDC::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const char* cp932, int len, const int* dx) {
  DCData& d = *data_;
  if (!d.painter) return false;
  // A negative length means the text runs up to its terminating null.
  if (len < 0) len = cp932 ? static_cast<int>(std::strlen(cp932)) : 0;
  const auto* s = reinterpret_cast<const unsigned char*>(cp932);
  const FontData& f = *d.font;
  QPainter& p = *d.painter;
  p.save();
  if (rect && (options & ETO_CLIPPED)) p.setClipRect(ToQRect(*rect), Qt::IntersectClip);
  if (rect && (options & ETO_OPAQUE)) p.fillRect(ToQRect(*rect), ToQColor(d.background));
  int total = 0;
  // dx holds one advance per byte, not per character. With 8 pixel cells, "A" and a two-byte
  // character make a total of 24, drawn at x and x + 8.
  for (int i = 0; i < len; ++i) total += dx ? dx[i] : f.cellWidth;
  if (d.bkMode == OPAQUE && total > 0) p.fillRect(QRect(x, y, total, f.cellHeight), ToQColor(d.background));
  p.setFont(f.font);
  p.setPen(ToQColor(d.text));
  int cx = x;
  for (int i = 0; i < len;) {
    // A lead byte at the very end has no partner and counts as a single character, which keeps the
    // reads within len.
    int n = host::IsLeadByte(s[i]) && i + 1 < len ? 2 : 1;
    int advance = dx ? dx[i] + (n == 2 ? dx[i + 1] : 0) : f.cellWidth * n;
    const QString& g = Glyph(s + i, n);
    // y is the top of the cell, but Qt places text on the baseline, hence the ascent.
    if (!g.isEmpty()) p.drawText(QPoint(cx, y + f.ascent), g);
    cx += advance;
    i += n;
  }
  p.restore();
  return true;
}

bool TDC::FillRect(const TRect& r, const TBrush& brush) {
  if (!data_->painter) return false;
  data_->painter->fillRect(ToQRect(r), ToQColor(brush.GetColor()));
  return true;
}

bool TDC::InvertRect(const TRect& r) {
  if (!data_->painter) return false;
  QPainter& p = *data_->painter;
  p.save();
  // Xor with white flips each colour bit, so 0x20 becomes 0xDF and a second call on the same
  // rectangle restores the picture.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(ToQRect(r), Qt::white);
  p.restore();
  return true;
}

bool TDC::DrawFocusRect(const TRect& r) {
  if (!data_->painter || r.IsEmpty()) return false;
  QPainter& p = *data_->painter;
  p.save();
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (int x = r.left; x < r.right; x += 2) {
    p.fillRect(x, r.top, 1, 1, Qt::white);
    // In a rectangle one pixel high both rows are the same, and a second xor would erase the dots
    // just drawn.
    if (r.bottom - 1 > r.top) p.fillRect(x, r.bottom - 1, 1, 1, Qt::white);
  }
  // Starts two pixels down and stops above the bottom row, so no corner dot is flipped twice.
  // Drawing the same rectangle again removes it.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    p.fillRect(r.left, y, 1, 1, Qt::white);
    if (r.right - 1 > r.left) p.fillRect(r.right - 1, y, 1, 1, Qt::white);
  }
  p.restore();
  return true;
}

bool TDC::MoveTo(int x, int y) {
  data_->position = QPoint(x, y);
  return true;
}

bool TDC::LineTo(int x, int y) {
  DCData& d = *data_;
  if (!d.painter) return false;
  QPoint from = d.position, to(x, y);
  // The position moves even when the line has no length, so the next LineTo starts here.
  d.position = to;
  if (from == to) return true;
  // The end point is not part of the line.
  QPoint last = to - QPoint((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
  QPainter& p = *d.painter;
  p.save();
  QPen pen(ToQColor(d.pen));
  pen.setWidth(d.penWidth);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  // Straight lines are filled as rectangles to get exact pixels: (0, 0) to (5, 0) fills x 0 to 4,
  // and the way back from (5, 0) fills 1 to 5. Thickness grows down or to the right.
  if (from.y() == to.y())
    p.fillRect(QRect(std::min(from.x(), last.x()), from.y(), std::abs(last.x() - from.x()) + 1, d.penWidth),
               ToQColor(d.pen));
  else if (from.x() == to.x())
    p.fillRect(QRect(from.x(), std::min(from.y(), last.y()), d.penWidth, std::abs(last.y() - from.y()) + 1),
               ToQColor(d.pen));
  else
    p.drawLine(from, last);
  p.restore();
  return true;
}

bool TDC::Rectangle(const TRect& r) {
  DCData& d = *data_;
  if (!d.painter || r.IsEmpty()) return false;
  // The whole area takes the pen colour, then the inside the brush colour, which leaves a border
  // one pixel wide whatever the pen width. Up to 2 pixels wide or high, only the pen colour shows.
  d.painter->fillRect(ToQRect(r), ToQColor(d.pen));
  if (r.Width() > 2 && r.Height() > 2)
    d.painter->fillRect(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2), ToQColor(d.brush));
  return true;
}

TClientDC::TClientDC(TWindow& window) { Begin(*data_, window); }
TClientDC::~TClientDC() = default;

TPaintDC::TPaintDC(TWindow& window) {
  WindowImpl* impl = ImplOf(&window);
  QRegion region = impl->update;
  erase_ = impl->erasePending;
  // The region is taken over before any drawing, so areas invalidated during the paint collect for
  // the next one.
  impl->update = QRegion();
  impl->erasePending = false;
  QRect b = region.boundingRect();
  // QRect::right() is the last pixel inside, while TRect ends one past it: left 10 and width 5
  // give right 15.
  rect_ = TRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  Begin(*data_, window);
  // An empty region would block all drawing, so a context opened with nothing to update draws
  // unclipped.
  if (!region.isEmpty()) data_->painter->setClipRegion(region);
  // The receiver gets the context as a TDC pointer, so the cast to the base comes before the
  // conversion to an integer. Begin must have run, because the handler draws through it.
  if (erase_) window.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<TDC*>(this)));
}

TPaintDC::~TPaintDC() = default;

}  // namespace ui
