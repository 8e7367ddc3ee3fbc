// Cell drawing of CP932 text, fills, lines, scrolling a band of pixels, the caret.
#include <gtest/gtest.h>

#include <cstring>

#include "host/codepage.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

// Draws into an MDI child window and reads the pixels back to check text cells, fills, lines,
// scrolling and the timing of paints; the caret is checked by its reported state. The fixture
// opens a CellWindow and waits for its first paint, so its tests start from a painted window. A
// test then either sets the window's text and lets Paint draw it, or draws through a TClientDC
// that is closed before the client area is grabbed. Expected positions follow from the 16 pixel
// font, whose cells are 8 wide and 17 high.
constexpr TColor kBack(0, 0, 128), kText(255, 255, 0);

// A negative height asks for the character height without the leading, so -16 gives half-width
// cells of 8 pixels, while the line height comes out as 17.
LOGFONT Cells16() {
  LOGFONT lf;
  lf.lfHeight = -16;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  return lf;
}

// Whether the box [x0, x1) x [y0, y1) holds ink (glyph edges are blended with the background).
bool InkIn(const ui::testing::TImage& img, int x0, int x1, int y0, int y1) {
  // Red alone tells ink from background: kBack has red 0 and kText has 255, so a blended edge
  // pixel counts once it is more than about half text.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (img.At(x, y).Red() > 128) return true;
  return false;
}

class CellWindow : public TMDIChild {
 public:
  explicit CellWindow(TMDIClient& c) : TMDIChild(c, "cells"), font(Cells16()) {
    Attr.X = 0, Attr.Y = 0, Attr.W = 500, Attr.H = 300;
  }
  TFont font;
  std::string text;
  int paints = 0;
  TRect lastPaint;
  void Paint(TDC& dc, bool, TRect& rect) override {
    ++paints;
    lastPaint = rect;
    dc.SelectObject(font);
    // Fills the whole client area whatever rect says, so a repaint also wipes what a test drew
    // there through its own context.
    dc.FillRect(GetClientRect(), TBrush(kBack));
    dc.SetBkColor(kBack);
    dc.SetTextColor(kText);
    dc.TextOut(0, 0, text);
  }
  void GetWindowClass(TWindowClass& wc) override { wc.style = CS_DBLCLKS; }
};

struct Drawing : uitest::AppFixture {
  CellWindow* w = nullptr;
  void SetUp() override {
    MakeFrame();
    w = new CellWindow(*client);
    ASSERT_TRUE(w->Create());
    // Waits out the first paint; otherwise it could come later, cover a test's drawing and upset
    // the paint counts.
    ui::testing::RunUntil([&] { return w->paints > 0; });
  }
};

TEST(Font, EvenPixelSizesGiveCellsAndAFullWidthCharacterIsTwoCells) {
  TApplication app("t");
  TFont f(Cells16());
  EXPECT_EQ(f.GetFaceName(), "IPAGothic");
  EXPECT_EQ(f.GetAveWidth(), 8);
  EXPECT_EQ(f.GetHeight(), 17);
  EXPECT_TRUE(f.IsCellExact());
  LOGFONT odd = Cells16();
  // Rounded up, since the width stays 8: a height of 16 halves to 8, while 14 would give 7.
  odd.lfHeight = -15;  // made even
  EXPECT_EQ(TFont(odd).GetAveWidth(), 8);
  LOGFONT back;
  f.GetObject(back);
  // The low two bits of lfPitchAndFamily hold the pitch, the rest the family.
  EXPECT_EQ(back.lfPitchAndFamily & 3, FIXED_PITCH);
  LOGFONT missing = Cells16();
  std::strcpy(missing.lfFaceName, "No Such Face");
  EXPECT_EQ(TFont(missing).GetFaceName(), "IPAGothic");
}

TEST_F(Drawing, DoubleByteCharacterCoversTwoCellsAndTheNextStartsAfterThem) {
  // "A", "漢" (two bytes, two cells), "B", then blanks.
  w->text = host::Utf8ToCp932("A漢B");
  ASSERT_EQ(w->text.size(), 4u);
  w->Invalidate();
  // Paints at once instead of waiting for the loop, so the grab below sees the new text.
  w->UpdateWindow();
  auto img = ui::testing::GrabClient(*w);
  const int cw = 8, ch = 17;
  EXPECT_TRUE(InkIn(img, 0, cw, 0, ch));
  EXPECT_TRUE(InkIn(img, cw, 2 * cw, 0, ch));      // left half of the wide glyph
  EXPECT_TRUE(InkIn(img, 2 * cw, 3 * cw, 0, ch));  // right half
  EXPECT_TRUE(InkIn(img, 3 * cw, 4 * cw, 0, ch));  // "B" in the fourth cell
  // Columns 32 to 79 stay empty, so nothing is drawn past the fourth cell; the next check does the
  // same for the row below.
  EXPECT_FALSE(InkIn(img, 4 * cw, 10 * cw, 0, ch));
  EXPECT_FALSE(InkIn(img, 0, 10 * cw, ch, 2 * ch));

  // The same text drawn with a spacing array of one cell per byte lands in the same cells.
  {
    TClientDC dc(*w);
    dc.SelectObject(w->font);
    dc.SetBkColor(kBack);
    dc.SetTextColor(kText);
    // One advance per byte: the two entries of the wide character add up to 16 pixels, which puts
    // "B" at x = 24 as before.
    int dx[4] = {cw, cw, cw, cw};
    dc.ExtTextOut(0, ch, 0, nullptr, w->text.data(), 4, dx);
  }
  auto second = ui::testing::GrabClient(*w);
  // Compares row two of the new picture with row one of the old, pixel for pixel, blended edges
  // included.
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < 4 * cw; ++x) ASSERT_EQ(second.At(x, y + ch), img.At(x, y)) << x << "," << y;
}

TEST_F(Drawing, OpaqueTextFillsExactlyItsCells) {
  {
    TClientDC dc(*w);
    dc.SelectObject(w->font);
    dc.FillRect(TRect(0, 0, 200, 40), TBrush(TColor::White));
    dc.SetBkColor(TColor(255, 0, 0));
    dc.SetTextColor(TColor::Black);
    // Blanks have no ink, so only their background shows: two cells from x = 8 cover columns 8 to
    // 23 and rows 0 to 16.
    dc.TextOut(8, 0, "  ", 2);
    dc.SetBkMode(TRANSPARENT);
    // In transparent mode the same blanks at columns 40 to 55 leave the white beneath them, as
    // checked at x = 45.
    dc.TextOut(40, 0, "  ", 2);
  }
  auto img = ui::testing::GrabClient(*w);
  EXPECT_EQ(img.At(7, 5), TColor::White);
  EXPECT_EQ(img.At(8, 0), TColor(255, 0, 0));
  EXPECT_EQ(img.At(23, 16), TColor(255, 0, 0));
  EXPECT_EQ(img.At(24, 5), TColor::White);
  EXPECT_EQ(img.At(8, 17), TColor::White);
  EXPECT_EQ(img.At(45, 5), TColor::White);
}

TEST_F(Drawing, LineLeavesOutItsEndPointAndFocusRectIsUndoneByASecondOne) {
  {
    TClientDC dc(*w);
    dc.FillRect(TRect(0, 0, 100, 100), TBrush(TColor::White));
    dc.SelectObject(TPen(TColor(0, 128, 0)));
    dc.MoveTo(10, 20);
    dc.LineTo(30, 20);
    dc.DrawFocusRect(TRect(50, 50, 60, 60));
  }
  auto img = ui::testing::GrabClient(*w);
  EXPECT_EQ(img.At(10, 20), TColor(0, 128, 0));
  EXPECT_EQ(img.At(29, 20), TColor(0, 128, 0));
  EXPECT_EQ(img.At(30, 20), TColor::White);
  // The focus rectangle is dotted, so neighbouring pixels on its edge differ: x = 50 is inverted
  // and x = 51 is not.
  EXPECT_EQ(img.At(50, 50), TColor::Black);
  EXPECT_EQ(img.At(51, 50), TColor::White);
  {
    TClientDC dc(*w);
    // Inverting the same pixels again restores them, even from a new context.
    dc.DrawFocusRect(TRect(50, 50, 60, 60));
  }
  EXPECT_EQ(ui::testing::GrabClient(*w).At(50, 50), TColor::White);
}

TEST_F(Drawing, ScrollingABandMovesPixelsAndLeavesTheUncoveredRowToPaint) {
  const int ch = 17;
  {
    TClientDC dc(*w);
    // Each row gets its own red, row * 40, so a pixel tells which row it came from.
    for (int row = 0; row < 5; ++row) dc.FillRect(TRect(0, row * ch, 100, (row + 1) * ch), TBrush(TColor(row * 40, 0, 0)));
  }
  // Clears any pending update, so that the update rectangle read later comes from the scroll
  // alone.
  w->Validate();
  // Rows 1..3 move up one row; row 3 is left uncovered.
  TRect band(0, ch, 100, 4 * ch);
  // The second rectangle clips the result to the band: row 1 (red 40) would land on row 0 but is
  // dropped, and rows 2 and 3 (80 and 120) become rows 1 and 2.
  w->ScrollWindow(0, -ch, &band, &band);
  auto img = ui::testing::GrabClient(*w);
  EXPECT_EQ(img.At(5, 0), TColor(0, 0, 0));
  EXPECT_EQ(img.At(5, ch), TColor(80, 0, 0));
  EXPECT_EQ(img.At(5, 2 * ch), TColor(120, 0, 0));
  EXPECT_EQ(img.At(5, 4 * ch), TColor(160, 0, 0));  // outside the band, untouched
  TRect update;
  ASSERT_TRUE(w->GetUpdateRect(update));
  EXPECT_EQ(update, TRect(0, 3 * ch, 100, 4 * ch));
  w->ValidateRect(update);
  EXPECT_FALSE(w->GetUpdateRect(update));
}

TEST_F(Drawing, PaintComesForTheInvalidatedPartOnly) {
  int before = w->paints;
  w->InvalidateRect(TRect(8, 17, 16, 34));
  w->InvalidateRect(TRect(16, 17, 24, 34));
  EXPECT_EQ(w->paints, before);  // not yet: paints wait for the loop
  ui::testing::RunUntil([&] { return w->paints > before; });
  EXPECT_EQ(w->paints, before + 1);
  // The two touching rectangles are joined into one, x 8 to 24, and painted once.
  EXPECT_EQ(w->lastPaint, TRect(8, 17, 24, 34));
}

TEST_F(Drawing, ContextsOpenTogetherDrawOnOnePictureAndAPaintWaitsForThem) {
  ui::testing::WatchToolkitWarnings();
  const TColor red(200, 0, 0), green(0, 200, 0), blue(0, 0, 200);
  int before = w->paints;
  {
    TClientDC outer(*w);
    outer.FillRect(TRect(0, 0, 10, 10), TBrush(red));
    {
      TClientDC inner(*w);  // as a handler called meanwhile would open one
      inner.FillRect(TRect(10, 0, 20, 10), TBrush(green));
      TRect band(0, 0, 20, 40);
      // Moves the band down by 20, so the red and green squares at y 0 to 9 end up at y 20 to 29.
      // The blue one, drawn afterwards at x 20 to 29, stays at the top.
      w->ScrollWindow(0, 20, &band, nullptr);  // the pixels move while both are open
    }
    outer.FillRect(TRect(20, 0, 30, 10), TBrush(blue));
    w->text = "paint";
    w->Invalidate();
    w->UpdateWindow();
    EXPECT_EQ(w->paints, before);  // not while a context is open
  }
  // Grabbed before the loop runs, while the delayed paint has not yet covered the squares.
  auto img = ui::testing::GrabClient(*w);
  EXPECT_EQ(img.At(5, 25), red);
  EXPECT_EQ(img.At(15, 25), green);
  EXPECT_EQ(img.At(25, 5), blue);
  ASSERT_TRUE(ui::testing::RunUntil([&] { return w->paints > before; }, 2000));  // it came afterwards
  EXPECT_EQ(w->paints, before + 1);
  EXPECT_EQ(w->lastPaint, w->GetClientRect());
  EXPECT_EQ(ui::testing::GrabClient(*w).At(5, 25), kBack);
  // The streamed part is evaluated only on failure, so an empty list is not indexed.
  EXPECT_TRUE(ui::testing::ToolkitWarnings().empty()) << ui::testing::ToolkitWarnings()[0];
}

TEST_F(Drawing, OneCellCaretFollowsItsPositionAndHideShowNest) {
  w->CreateCaret(8, 17);
  EXPECT_FALSE(TWindow::IsCaretShown());  // made hidden
  TWindow::ShowCaret();
  TWindow::SetCaretPos(16, 34);
  EXPECT_TRUE(TWindow::IsCaretShown());
  EXPECT_EQ(TWindow::GetCaretPos(), TPoint(16, 34));
  TWindow::HideCaret();
  TWindow::HideCaret();
  // Two hides need two shows, so one show leaves the caret hidden.
  TWindow::ShowCaret();
  EXPECT_FALSE(TWindow::IsCaretShown());
  TWindow::ShowCaret();
  EXPECT_TRUE(TWindow::IsCaretShown());
  w->Destroy();
  EXPECT_EQ(TWindow::GetCaretOwner(), nullptr);
}

}  // namespace
