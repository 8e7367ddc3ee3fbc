#pragma once
// Dialogs and their controls, by id. A dialog resource is a caption and a table of controls placed
// on a grid (row, column, spans); the toolkit's layout does the rest. TDialog reaches any control
// of its resource by id; the control classes give the typed operations for one control and are made
// with the dialog as parent before the dialog is created (as the window objects they stand for).
// Buttons IDOK and IDCANCEL end a modal dialog through CmOk and CmCancel; other controls notify the
// dialog with WM_COMMAND (id, notification), matched by OnNotify and OnCommand entries.
#include <functional>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

enum class ControlKind {
  Static, Edit, ComboBox, ListBox, CheckBox, RadioButton, Button, DefButton, GroupBox, ProgressBar,
  FixedEdit,        // a one-line edit that does not scroll sideways: typing stops when the text fills it
  VScrollBar,       // a vertical scroll bar: the dialog gets WM_VSCROLL (code, position, control)
  OwnerDrawStatic,  // a static the dialog draws: TOwnerDrawStatic
  SortedListBox,    // a list box that keeps its entries sorted
  Icon,             // a static showing the bitmap resource whose number is its text
};

struct TControlTemplate {
  TControlTemplate(ControlKind k, int controlId, const char* utf8, int r, int c, int rows = 1, int columns = 1)
      : kind(k), id(controlId), text(utf8), row(r), column(c), rowSpan(rows), columnSpan(columns) {}
  ControlKind kind;
  int id;
  const char* text;  // UTF-8
  int row, column;
  int rowSpan = 1, columnSpan = 1;
};

struct TDialogTemplate {
  const char* caption;  // UTF-8
  std::vector<TControlTemplate> controls;
  // A box without caption, frame margins or buttons, placed in screen coordinates by the caller
  // (MoveWindow) and filled by its one control.
  bool captionless = false;
};

void RegisterDialogResource(int id, TDialogTemplate dialog);
class TDialog;
// The innermost modal dialog running; null when none runs.
TDialog* CurrentModalDialog();

class TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, int resId);
  ~TDialog() override;
  // Runs the dialog modally and returns how it ended (IDOK, IDCANCEL or the value given to Destroy).
  virtual int Execute();
  void Destroy(int retVal = 0) override;
  void CloseWindow(int retVal = IDOK) override;
  bool IsModal() const { return modal_; }

  virtual void CmOk() { CloseWindow(IDOK); }
  virtual void CmCancel() { Destroy(IDCANCEL); }
  LRESULT EvCommand(unsigned id, HWND control, unsigned notifyCode) override;

  // Controls by id.
  bool SetDlgItemText(int id, const char* cp932);
  std::string GetDlgItemText(int id) const;
  bool CheckDlgButton(int id, bool checked);
  bool IsDlgButtonChecked(int id) const;
  bool EnableDlgItem(int id, bool enable);
  bool IsDlgItemEnabled(int id) const;
  bool HasItem(int id) const;
  // Presses a button as the user would (for tests and keyboard helpers).
  void ClickButton(int id);

 protected:
  bool PerformCreate() override;

 private:
  int resId_;
  bool modal_ = false;
  int result_ = 0;
};

class TControl : public TWindow {
 public:
  TControl(TDialog* parent, int id);
  TDialog* GetDialog() const;
  void SetText(const char* cp932);
  std::string GetText() const;

 protected:
  bool PerformCreate() override;  // binds to the dialog's control with this id
};

class TStatic : public TControl {
 public:
  using TControl::TControl;
};

class TButton : public TControl {
 public:
  using TControl::TControl;
};

class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  void Check() { SetCheck(true); }
  void Uncheck() { SetCheck(false); }
  void SetCheck(bool checked);
  bool GetCheck() const;
};

class TRadioButton : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
};

class TEdit : public TControl {
 public:
  TEdit(TDialog* parent, int id, int textLimit = 0);
  void LimitText(int limit);
  void SetupWindow() override;
  void SetFont(const class TFont& font);
  // Selects the characters from start to end (-1: to the end of the text).
  void SetSelection(int start, int end);
  LRESULT DefWindowProc(unsigned msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  // From now on the control's keys come to its response table as WM_KEYDOWN and WM_CHAR (Ctrl+Enter
  // as the character 10) before the control edits with them; a key whose messages all reach
  // DefWindowProc is edited as usual, one a handler takes is not.
  void RouteKeysToWindow();

 private:
  friend class EditKeyRoute;
  int textLimit_;
  bool keyPassed_ = false;
};

// The strings and the selection of a combo box, kept between dialogs (history lists).
class TComboBoxData {
 public:
  void AddString(const std::string& cp932, bool select = false);
  void Clear();
  const std::vector<std::string>& GetStrings() const { return strings_; }
  int GetSelIndex() const { return sel_; }
  std::string GetSelString() const;
  void Select(int index) { sel_ = index; }
  void SetSelString(const std::string& cp932) { selText_ = cp932; }
  const std::string& GetSelText() const { return selText_; }

 private:
  std::vector<std::string> strings_;
  int sel_ = -1;
  std::string selText_;
};

class TListBox : public TControl {
 public:
  using TControl::TControl;
  int AddString(const char* cp932);  // in order, or sorted when the control was made sorted
  int GetCount() const;
  int GetSelIndex() const;
  bool SetSelIndex(int index);
  std::string GetString(int index) const;
  void ClearList();
  bool SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;
  // list_box.cpp: items placed and moved, pictures, keys.
  int InsertString(const char* cp932, int index);  // index -1: at the end
  bool DeleteString(int index);
  // The item shows bitmap resource bitmapId drawn at (2, 2) on bitmap faceId (0: none) left of its text.
  void SetItemPicture(int index, int bitmapId, int faceId);
  void SetItemHeight(int pixels);
  // The list becomes wide enough for the widest item of both lists, for lists whose items move
  // from one to the other.
  void WidenFor(const TListBox& other);
  int GetTopIndex() const;
  int GetPageItems() const;  // items the list shows at once
  // WordStar keys: Ctrl+C page down, Ctrl+E up, Ctrl+R page up, Ctrl+X down; with deleteKeys, Del
  // and Ctrl+G notify LBN_DELETEKEY. The list also notifies LBN_SETFOCUS.
  void EnableListKeys(bool deleteKeys);
};

// A bar that fills from its low to its high value (0 to 100 unless set), a step at a time.
class TProgressBar : public TControl {
 public:
  using TControl::TControl;
  void SetRange(int low, int high);
  void SetStep(int step);
  void SetValue(int value);
  void StepIt();
  int GetValue() const;
};

class TComboBox : public TControl {
 public:
  TComboBox(TDialog* parent, int id, int textLimit = 0);
  int AddString(const char* cp932);
  int InsertString(const char* cp932, int index);  // index -1: at the end
  bool DeleteString(int index);
  int GetCount() const;
  int GetSelIndex() const;
  bool SetSelIndex(int index);
  std::string GetString(int index) const;
  void ClearList();
  // Fills the list (and the edit text with the selection) from data; reads the text back into it.
  void SetData(const TComboBoxData& data);
  void GetData(TComboBoxData& data) const;
  void SetupWindow() override;

 private:
  int textLimit_;
};

// A vertical scroll bar of a dialog template (ControlKind::VScrollBar). Like the system's, it does
// not move by itself on a line or page click: the dialog hears WM_VSCROLL and sets the position
// it wants. (TScrollBar in scroll_bar.h is a free scroll-bar window placed by its parent.)
class TDialogScrollBar : public TControl {
 public:
  using TControl::TControl;
  void SetRange(int low, int high);
  void GetRange(int& low, int& high) const;
  void SetPosition(int position);
  int GetPosition() const;
};

// A static whose picture the dialog draws: the painter runs on every paint of the control.
class TOwnerDrawStatic : public TControl {
 public:
  using Painter = std::function<void(TDC& dc, const TRect& client)>;
  TOwnerDrawStatic(TDialog* parent, int id, Painter painter) : TControl(parent, id), painter_(std::move(painter)) {}
  void Paint(TDC& dc, bool erase, TRect& rect) override;

 protected:
  bool PerformCreate() override;

 private:
  Painter painter_;
};

}  // namespace ui
