#pragma once
// TEditFile: a multi-line edit control bound to a text file, as a child window that its parent
// places. The file is CP932 with CR LF line ends; inside the control a line end is one character,
// and so is a double-byte character: positions, columns and lengths count characters. Text that
// CP932 cannot hold is refused when typed, pasted or dropped (a beep), so what the control shows is
// what it saves.
//
// Keys: the control's key presses come to its response table as WM_KEYDOWN (WM_SYSKEYDOWN) and
// WM_CHAR first; a key whose messages all reach DefWindowProc is then edited as usual, one that a
// handler took is not. A right-button press comes as WM_RBUTTONDOWN (no menu of its own); the
// focus as WM_SETFOCUS. Before it paints, the control asks its parent for its colours with
// WM_CTLCOLOREDIT (TDC&: text and background colour; the answer a TBrush* or null for its own).
//
// Commands it answers (with their enablers): CM_EDITUNDO, CM_EDITCUT, CM_EDITCOPY, CM_EDITPASTE,
// CM_EDITDELETE, CM_EDITCLEAR (the whole text) and CM_FILESAVE.
#include <string>

#include "ui/gdi.h"
#include "ui/window.h"

namespace ui {

class TFont;

// The device context of WM_CTLCOLOREDIT: it only carries the colours set on it.
class TControlColorDC : public TDC {
 public:
  TControlColorDC() = default;
};

class TEditFile : public TWindow {
 public:
  // fileName (CP932) null or empty: an unnamed text that is never saved.
  TEditFile(TWindow* parent, int id, const char* text, int x, int y, int w, int h, const char* fileName);
  const char* GetClassName() override { return "TEditFile"; }
  void SetupWindow() override;  // reads the file
  LRESULT DefWindowProc(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  bool Find(TEventInfo& ev) override;

  const std::string& GetFileName() const { return fileName_; }
  // Reads the file into the control: a missing file gives an empty text; false when it cannot be read.
  bool Read();
  // Writes the text to the file through a temporary file and a rename: a failed write keeps the
  // old file, shows "ファイル %s を書くことができません。" and answers false. True and unmodified
  // after a write; false without a file name.
  bool Write();
  // Writes when modified and named (the save of the library: F3, CM_FILESAVE, closing).
  bool Save();
  bool IsModified() const;
  void ClearModify();

  // The text as CP932, lines ended by LF.
  std::string GetText() const;
  void SetText(const char* cp932);
  void ClearAll();  // an undoable clear of the whole text
  void Paste();     // the clipboard's text at the caret (refused when CP932 cannot hold it)

  // Lines and the caret, in characters.
  int GetNumLines() const;
  std::string GetLine(int line) const;  // CP932, without its line end
  int GetLineLength(int line) const;
  int GetLineIndex(int line) const;     // position of the line's first character
  int GetLineFromPos(int pos) const;
  int GetTextLength() const;
  void GetSelection(int& start, int& end) const;  // end is the caret
  void SetSelection(int start, int end);
  int GetFirstVisibleLine() const;
  void ScrollLines(int lines);  // the text by whole lines, the caret where it is

  // Search: bits kSearchDown (from the caret towards the end, else towards the start) and
  // kSearchMatchCase. Search selects the match; DoSearch also shows ""%s" が見つかりません。" when
  // there is none.
  enum : unsigned { kSearchDown = 1, kSearchWholeWord = 2, kSearchMatchCase = 4 };
  bool Search(const std::string& cp932, unsigned flags);
  void SetSearchData(const std::string& cp932, unsigned flags) {
    searchText_ = cp932;
    searchFlags_ = flags;
  }
  const std::string& GetSearchText() const { return searchText_; }
  unsigned GetSearchFlags() const { return searchFlags_; }
  bool DoSearch();

  void SetFont(const TFont& font);

  // Command handlers.
  void CmEditUndo();
  void CmEditCut();
  void CmEditCopy();
  void CmEditPaste() { Paste(); }
  void CmEditDelete();
  void CmEditClear() { ClearAll(); }
  void CmFileSave() { Save(); }
  void CeHasSelection(TCommandEnabler& ce);
  void CeCanUndo(TCommandEnabler& ce);
  void CeCanPaste(TCommandEnabler& ce);
  void CeFileSave(TCommandEnabler& ce);

 protected:
  bool PerformCreate() override;

 private:
  friend class EditFileInput;
  std::string fileName_;
  std::string initialText_;
  std::string searchText_;
  unsigned searchFlags_ = kSearchDown | kSearchMatchCase;
  int keyMessages_ = 0, keyPassed_ = 0;  // of the key press in hand
  static const TResponseEntry kResponses[];
};

}  // namespace ui
