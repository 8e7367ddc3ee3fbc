#pragma once
// The memo window (7): a notepad kept with the project, an edit control on "Memo.OV" in the
// current directory. While the user types, the debugger's function keys and window keys keep
// working (go, trace, step, break, window cycling, zoom); WordStar caret keys, find, find next,
// paste and save are added. The file is written when the window closes with changes (at the
// program's end) and on F3.
#include <memory>
#include <string>

#include "frontend/n_classes.h"
#include "frontend/ov_window.h"

namespace frontend {

inline constexpr char kMemoFileName[] = "Memo.OV";
inline constexpr int kMemoEditId = 1;
// The edit's search flags at the start: downward, case as typed.
inline constexpr unsigned kMemoSearchFlags = ui::TEditFile::kSearchDown | ui::TEditFile::kSearchMatchCase;

class TMemoWindow;

class TEditMemo : public NEditFile {
 public:
  // fileName null: the memo edits an unnamed text that is never saved.
  TEditMemo(TMemoWindow* parent, const char* fileName);
  bool CanClose() override;
  bool Find(ui::TEventInfo& ev) override;

  void EvSysKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvChar(unsigned key, unsigned repeat, unsigned flags);
  void EvSetFocus(ui::HWND other);
  void EvRButtonDown(unsigned modKeys, const ui::TPoint& p);
  void CmPaste() { Paste(); }
  void CePaste(ui::TCommandEnabler& ce);
  void CmFind();
  void CmFindNext();
  void CeFindNext(ui::TCommandEnabler& ce);

  // WordStar caret moves: lines up (negative) or down, the caret's cell column kept where the
  // target line is long enough (else its end); with scroll the text moves by as many lines.
  void MoveLines(int lines, bool scroll);
  // One character left (-1) or right (1); a line end is one character.
  void MoveCharacter(int step);
  // The memo window's visible rows, less one when that exceeds one.
  int PageLines() const;

 private:
  TMemoWindow* memo_;
  static const ui::TResponseEntry kResponses[];
};

class TMemoWindow : public TOVWindow {
 public:
  TMemoWindow(ui::TMDIClient& parent, const char* title, const char* fileName);
  ~TMemoWindow() override;
  TEditMemo& Edit() const { return *edit_; }
  bool Find(ui::TEventInfo& ev) override;
  void SetupWindow() override;
  void SetFont(const ui::LOGFONT& lf) override;
  void EvSize(unsigned sizeType, const ui::TSize& size) override;
  const ui::TBrush* EvCtlColor(ui::TDC& dc, ui::HWND control);
  void EvSetFocus(ui::HWND other);
  // The window's popup menu at a point of its client area.
  void PopupMenu(unsigned keyState, const ui::TPoint& p) { ShowPopupMenu(keyState, p); }

 private:
  TEditMemo* edit_;  // a child window: the window tree deletes it
  std::unique_ptr<NBrush> brush_;
  uint32_t brushColour_ = 0;
  static const ui::TResponseEntry kResponses[];
};

// Menu 4103: 編集 and 検索 for the frame's Edit group, メモ for the window's own.
void RegisterMemoWindowResources();

// Window 7 at the frame's first paint: on "Memo.OV", or on no file when it could not be created.
TOVWindow* CreateMemoWindow(ui::TMDIClient& client, const char* title);

// The cell column (CP932 bytes: a double-byte character covers two) of a line's character
// index, and the character index that keeps a cell column on another line (its end when shorter).
int MemoCellColumn(const std::string& cp932Line, int characters);
int MemoCharacterAtColumn(const std::string& cp932Line, int column);

}  // namespace frontend
