#pragma once
// THistoryWindow: the history window (8), a list of the trace's frames, each frame shown as the
// display lines the trace viewer makes of it. Its place is a frame and a line within it
// (TopFrame, TopSubLine); the line count of each frame is learnt as the frame is first read and
// kept in TraceLineCounts, so a scroll formats only the frames it passes. The frame keeps the
// window hidden: the link delivers no trace data.
#include <cstdint>
#include <memory>

#include "frontend/sub_window.h"
#include "target/trace_history.h"

namespace frontend {

// The header row above the frames' lines.
constexpr int kHistoryHeaderRows = 1;

// The front end's words of the history window.
struct HistoryWindowWords {
  uint16_t Unavailable = 0;   // the line-count table could not be had: no history
  uint16_t InRequest27 = 0;   // the engine's refresh request is being served
  int32_t LastCycle = 0;      // the cycle of the frame a move reached last
};
extern HistoryWindowWords History;

// A place in the trace: a frame and a display line of it.
struct HistoryPlace {
  int32_t frame = 0;
  int32_t line = 0;
};

class THistoryWindow : public TSubWindow {
 public:
  THistoryWindow(ui::TMDIClient& parent, const char* title);
  ~THistoryWindow() override;
  const char* GetClassName() override { return "HistoryWindow"; }
  bool Find(ui::TEventInfo& ev) override;

  int32_t TopFrame = -1;
  uint16_t TopSubLine = 0;
  // Display mode 1 (dump) or 2 (instructions).
  uint16_t DisplayMode() const { return record_->displayMode; }
  // The line count learnt for frame f (-1 not yet counted); -1 without a table.
  int16_t LineCountOf(int32_t f) const;

  // Moves delta display lines from start (-1: the present top) and answers the frame reached
  // (the line within it into *subLine), or -1 when the move cannot be made.
  int32_t LocateFrame(int delta, int* subLine, int32_t start);
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  // Type 1 refresh, 2 rebuild, 3 go to the end.
  void UpdateScrollBar(int type) override;
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;

  int LineUp() override;
  int LineDown() override;
  int PageDown() override;
  int PageUp() override;
  void MoveDown() override;
  void MoveUp() override;
  void GotoLine() override;
  void KeyF3() override { CmDisplayMode(); }
  void KeyF6() override { CmJump(); }
  void KeyF7() override { CmHistoryRun(); }
  void EvInitMenuPopup(ui::HMENU popup, unsigned index, bool sysMenu);

  void CmDisplayMode();
  void CmJump();
  // The jump to cycle n (the answer of the frame-number dialog).
  void JumpToCycle(int32_t cycle);
  void CmHistoryRun();
  void CmTraceAddress();
  void CmTraceMode();
  void CeJump(ui::TCommandEnabler& ce);
  void CeHistoryRun(ui::TCommandEnabler& ce);
  void CeNoRun(ui::TCommandEnabler& ce);

 private:
  int DataRows() const { return Rows() > HeaderRows() ? Rows() - HeaderRows() : 1; }
  // The last frame the window shows: frames past the line-count table are the end.
  int32_t EndFrame() const;
  // The line count of frame f, read when not yet known; -1 when the read failed.
  int Count(int32_t f, bool backwards = false);
  // Reads frame f into the record's text (the frame read answers; -1 on failure).
  int32_t ReadFrame(int32_t f, bool backwards);
  // n lines on from p into *out; false when that passes the end (or a read failed).
  bool Forward(HistoryPlace p, int64_t n, HistoryPlace* out);
  // n lines back from p, stopping at the first line.
  HistoryPlace Back(HistoryPlace p, int64_t n);
  // The place just after the last line of the trace.
  HistoryPlace EndPlace();
  // Puts the end of the trace at the bottom, the cursor on the last row.
  void PlaceEndAtBottom();
  void Rebuild();
  // The place of data row r (0 the first row below the header); false past the end.
  bool PlaceOfRow(int dataRow, HistoryPlace* out);
  // TopLine and SavedTopLine follow TopFrame; the line estimate stays ahead of the window.
  void CommitTop();
  // Brings the place to what the table knows: a moved top is located again, a window past the
  // end is moved back (or all of a short trace shown from its start).
  void Settle();
  // True when the whole trace fits below the header.
  bool FitsInWindow();
  // True when the top is the first line of the trace.
  bool AtStart();
  // Moves the top to p by one line (d 0 towards the end, 2 towards the start), moving the
  // pixels of the data rows.
  void ScrollTo(HistoryPlace p, int d);
  void ThumbToBottom();

  std::unique_ptr<int16_t[]> table_;
  std::unique_ptr<target::HistoryFrameRecord> record_;
  std::unique_ptr<target::HistoryFrameRecord> header_;
  int32_t lastRead_ = -1;   // the frame whose lines the record's text holds
  bool fits_ = false;       // the whole trace is shown from frame 0
  struct RowMemo {
    int row = -1;
    int32_t topFrame = -1;
    uint16_t topLine = 0;
    HistoryPlace place;
  } rowMemo_;
  static const ui::TResponseEntry kResponses[];
};

// The menu (4104) of the history window.
void RegisterHistoryWindowResources();
// Retitles items kCmHistoryDisplayMode and kCmHistoryRun of the history window's popup.
void RetitleHistoryMenu(ui::HMENU popup);
// Engine request 27: the history window refreshes.
void RefreshHistoryWindow();

}  // namespace frontend
