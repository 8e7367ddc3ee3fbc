// The multi-line edit control bound to a text file.
#include "ui/edit_file.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "host/codepage.h"
#include "host/dialogs.h"
#include "host/files.h"
#include "host/paths.h"
#include "ui/application.h"
#include "ui/qt/gdi_data.h"
#include "ui/qt/window_impl.h"
#include "ui/services.h"

namespace ui {
namespace {

// True when CP932 holds every character of the text.
bool FitsCp932(const QString& text) {
  std::string out;
  // Only the success of the exact conversion counts; the converted bytes are dropped.
  return host::Utf8ToCp932Exact(text.toStdString(), out);
}

std::string Cp(const char* utf8) { return host::Utf8ToCp932(utf8); }

// Message boxes get an empty caption when no application object is current.
std::string Caption() {
  TApplication* app = TApplication::Current();
  return app ? app->GetName() : std::string();
}

// Replaces the first "%s" of a CP932 format with the text.
std::string Format(const char* utf8Format, const std::string& cp932) {
  std::string f = Cp(utf8Format);
  // The search runs on CP932 bytes, which is sound because '%' is never the second byte of a
  // double-byte character. Only the first match is replaced, so a file name that itself contains
  // "%s" appears as it is.
  const size_t at = f.find("%s");
  if (at != std::string::npos) f.replace(at, 2, cp932);
  return f;
}

// Typed, composed and pasted text is checked before it enters the document, since the text leaves
// the control as CP932. Input with even one character outside that set is refused whole, with a
// beep.
class EditWidget : public QPlainTextEdit {
 public:
  explicit EditWidget(QWidget* parent) : QPlainTextEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Keys without text, such as the arrows, skip the check and go straight to the base class.
    if (!e->text().isEmpty() && !FitsCp932(e->text())) {
      host::SoundBeep();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!e->commitString().isEmpty() && !FitsCp932(e->commitString())) {
      host::SoundBeep();
      QInputMethodEvent none;  // the composition ends without text
      QPlainTextEdit::inputMethodEvent(&none);
      return;
    }
    QPlainTextEdit::inputMethodEvent(e);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (source && source->hasText() && !FitsCp932(source->text())) {
      host::SoundBeep();
      return;
    }
    QPlainTextEdit::insertFromMimeData(source);
  }
};

// Null until PerformCreate has stored the widget, so callers test the result. EditWidget has no
// Q_OBJECT, so the checked cast stops at QPlainTextEdit; the static cast holds because
// PerformCreate stores nothing but an EditWidget.
EditWidget* EditOf(const TWindow* w) { return static_cast<EditWidget*>(qobject_cast<QPlainTextEdit*>(ImplOf(w)->outer.data())); }

}  // namespace

// Keys, focus, the right button and the colours of the control, as messages to its window.
class EditFileInput : public QObject {
 public:
  EditFileInput(TEditFile* edit, QObject* parent) : QObject(parent), edit_(edit) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Qt can still send events to the widget while the window object is going away.
    if (!IsLiveWindow(edit_) || !edit_->IsWindow()) return false;
    QWidget* widget = ImplOf(edit_)->outer;
    if (!widget) return false;
    QWidget* viewport = static_cast<QPlainTextEdit*>(widget)->viewport();
    // Paint and mouse events arrive at the viewport, keys and focus at the edit widget itself, so
    // the filter sits on both and branches here.
    if (watched == viewport) {
      if (e->type() == QEvent::Paint) {
        // The colours are brought up to date just before the paint, which then goes on as usual.
        AskColours(*edit_);
      } else if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        DeliverInput(edit_, e);
        return true;
      }
      return false;
    }
    switch (e->type()) {
      case QEvent::KeyPress: {
        // A key handler may destroy the window and this filter with it, so the code after
        // DeliverInput uses the local pointer and not edit_.
        TEditFile* edit = edit_;
        // DefWindowProc raises this count for each key message that no handler took. If a key is
        // offered as two messages and a handler takes one, the count is 1, 1 < 2 holds and the
        // widget never sees the key. With both passed, 2 < 2 fails and the widget edits.
        edit->keyPassed_ = 0;
        const unsigned before = KeyMessagesOffered();
        DeliverInput(edit, e);
        // The window died in a handler, so the event must not go on to the widget.
        if (!IsLiveWindow(edit) || !edit->IsWindow()) return true;
        const int offered = static_cast<int>(KeyMessagesOffered() - before);
        return edit->keyPassed_ < offered;  // some handler took the key: the control does not edit
      }
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride: return DeliverInput(edit_, e);
      case QEvent::FocusIn:
      case QEvent::FocusOut: return DeliverInput(edit_, e);
      default: return false;
    }
  }

  // The parent's colours for the text and its background, set on the palette when they change.
  static void AskColours(TEditFile& edit) {
    TWindow* parent = edit.GetParent();
    QPlainTextEdit* widget = EditOf(&edit);
    if (!parent || !widget) return;
    TControlColorDC dc;
    // The defaults go in first, so a parent that does not answer the message leaves the system
    // window colours.
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    auto* brush = reinterpret_cast<const TBrush*>(parent->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&dc),
                                                                       reinterpret_cast<LPARAM>(&edit)));
    if (!IsLiveWindow(&edit) || !edit.IsWindow()) return;
    QPalette p = widget->palette();
    // A brush returned by the parent decides the background; without one, the background colour
    // left in the DC does.
    const QColor base = ToQColor(brush ? brush->GetColor() : dc.GetBkColor());
    const QColor text = ToQColor(dc.GetTextColor());
    // This runs on every viewport paint, and setting a palette asks for another paint. Without
    // this return the control would repaint without end.
    if (p.color(QPalette::Base) == base && p.color(QPalette::Text) == text) return;
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    widget->setPalette(p);
  }

 private:
  TEditFile* edit_;
};

const TResponseEntry TEditFile::kResponses[] = {
    OnCommand<CM_EDITUNDO, &TEditFile::CmEditUndo>(),     OnEnabler<CM_EDITUNDO, &TEditFile::CeCanUndo>(),
    OnCommand<CM_EDITCUT, &TEditFile::CmEditCut>(),       OnEnabler<CM_EDITCUT, &TEditFile::CeHasSelection>(),
    OnCommand<CM_EDITCOPY, &TEditFile::CmEditCopy>(),     OnEnabler<CM_EDITCOPY, &TEditFile::CeHasSelection>(),
    OnCommand<CM_EDITPASTE, &TEditFile::CmEditPaste>(),   OnEnabler<CM_EDITPASTE, &TEditFile::CeCanPaste>(),
    OnCommand<CM_EDITDELETE, &TEditFile::CmEditDelete>(), OnEnabler<CM_EDITDELETE, &TEditFile::CeHasSelection>(),
    OnCommand<CM_EDITCLEAR, &TEditFile::CmEditClear>(),   OnCommand<CM_FILESAVE, &TEditFile::CmFileSave>(),
    OnEnabler<CM_FILESAVE, &TEditFile::CeFileSave>(),
};

// The control's own table is searched first; TWindow is asked only when nothing there matches.
bool TEditFile::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

// Null text and null file name count as empty. The text waits in initialText_ until the widget
// exists.
TEditFile::TEditFile(TWindow* parent, int id, const char* text, int x, int y, int w, int h, const char* fileName)
    : TWindow(parent), fileName_(fileName ? fileName : ""), initialText_(text ? text : "") {
  Attr = {WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, x, y, w, h, id};
}

bool TEditFile::PerformCreate() {
  QWidget* parentWidget = GetParent() ? ClientWidget(GetParent()) : nullptr;
  auto* edit = new EditWidget(parentWidget);
  // Without wrapping, one text block is one line on screen, so GetFirstVisibleLine can take the
  // scroll bar value as a line number.
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setFrameShape(QFrame::NoFrame);
  edit->setTabChangesFocus(false);
  edit->setGeometry(Attr.X == CW_USEDEFAULT ? 0 : Attr.X, Attr.Y == CW_USEDEFAULT ? 0 : Attr.Y,
                    Attr.W == CW_USEDEFAULT ? 0 : Attr.W, Attr.H == CW_USEDEFAULT ? 0 : Attr.H);
  // The filter is a child of the widget and is deleted with it.
  auto* input = new EditFileInput(this, edit);
  edit->installEventFilter(input);
  edit->viewport()->installEventFilter(input);
  // A click into an inactive MDI child asks that child first, as a click on its own client does.
  for (QWidget* p = parentWidget; p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
      // Qt calls the filter installed last first, so the MDI child sees the click before
      // EditFileInput does.
      edit->viewport()->installEventFilter(sub);
      break;
    }
  edit->setPlainText(ToQt(initialText_));
  edit->document()->setModified(false);
  if (Attr.Style & WS_VISIBLE) edit->show();
  // From here on EditOf finds the widget, and the text methods work on the document instead of
  // initialText_.
  Impl()->outer = edit;
  Impl()->client = edit;
  return true;
}

void TEditFile::SetupWindow() {
  TWindow::SetupWindow();
  // The file's contents replace the text given to the constructor. If the read fails, Read clears
  // the name and the window still opens.
  if (!fileName_.empty()) Read();
  EditFileInput::AskColours(*this);
}

LRESULT TEditFile::DefWindowProc(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR) {
    // A key message that gets here was taken by no handler. It is only counted, because the widget
    // does the editing itself once the event filter lets the key through.
    ++keyPassed_;
    return 0;
  }
  return TWindow::DefWindowProc(msg, wParam, lParam);
}

// ---- the file

bool TEditFile::Read() {
  std::string bytes;
  if (!host::ReadWholeFile(fileName_, bytes)) {
    // A file that does not exist yet is no error: the control starts empty and unmodified and
    // keeps the name for a later Write.
    if (!host::FileExists(fileName_)) {
      SetText("");
      ClearModify();
      return true;
    }
    // A file that is there but cannot be read is never written over: the control keeps no name.
    std::string text = Format("ファイル %s を読むことができません。", fileName_);
    MessageBox(GetParent(), text.c_str(), Caption().c_str(), MB_OK | MB_ICONEXCLAMATION);
    fileName_.clear();
    return false;
  }
  std::string text;
  text.reserve(bytes.size());
  // Each CR LF pair becomes LF and a CR elsewhere is kept: "a\r\r\nb" gives "a\r\nb". Neither byte
  // can be half of a CP932 double-byte character, so going byte by byte is enough.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  SetText(text.c_str());
  ClearModify();
  return true;
}

bool TEditFile::Write() {
  if (fileName_.empty()) return false;
  const std::string text = GetText();
  std::string bytes;
  // Leaves room for about one added CR per 16 bytes; the string grows by itself when lines are
  // shorter.
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Turns the line ends back to CR LF, the reverse of Read: "a\nb" is written as four bytes.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  // The read-only test comes first, so such a file is never handed to the replacing write. On
  // failure the modified flag stays set and the next Save tries again.
  if (host::IsReadOnlyFile(fileName_) || !host::WriteFileReplacing(fileName_, bytes)) {
    std::string message = Format("ファイル %s を書くことができません。", fileName_);
    MessageBox(GetParent(), message.c_str(), Caption().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  ClearModify();
  return true;
}

// False comes only from a failed Write; unchanged text or a missing name gives true with nothing
// written.
bool TEditFile::Save() { return IsModified() && !fileName_.empty() ? Write() : true; }

bool TEditFile::IsModified() const {
  QPlainTextEdit* e = EditOf(this);
  return e && e->document()->isModified();
}

void TEditFile::ClearModify() {
  if (QPlainTextEdit* e = EditOf(this)) e->document()->setModified(false);
}

// ---- text

std::string TEditFile::GetText() const {
  QPlainTextEdit* e = EditOf(this);
  return e ? FromQt(e->toPlainText()) : initialText_;
}

void TEditFile::SetText(const char* cp932) {
  if (QPlainTextEdit* e = EditOf(this))
    e->setPlainText(ToQt(cp932));
  else
    initialText_ = cp932 ? cp932 : "";
}

void TEditFile::ClearAll() {
  QPlainTextEdit* e = EditOf(this);
  if (!e) return;
  // Removing through a cursor keeps the undo history and marks the document modified, where
  // setPlainText would drop that history.
  QTextCursor c(e->document());
  c.select(QTextCursor::Document);
  c.removeSelectedText();
  e->setTextCursor(c);
}

void TEditFile::Paste() {
  if (QPlainTextEdit* e = EditOf(this)) e->paste();
}

// ---- lines and the caret

int TEditFile::GetNumLines() const {
  QPlainTextEdit* e = EditOf(this);
  // An empty document still has one block, so the count is at least 1.
  return e ? e->document()->blockCount() : 1;
}

std::string TEditFile::GetLine(int line) const {
  QPlainTextEdit* e = EditOf(this);
  if (!e) return {};
  // Lines count from 0, and a number out of range gives an empty string.
  QTextBlock b = e->document()->findBlockByNumber(line);
  return b.isValid() ? FromQt(b.text()) : std::string();
}

int TEditFile::GetLineLength(int line) const {
  QPlainTextEdit* e = EditOf(this);
  if (!e) return 0;
  QTextBlock b = e->document()->findBlockByNumber(line);
  // The block length includes its separator: "abc" has length 4 and gives 3. The unit is the
  // UTF-16 code unit, not the CP932 byte.
  return b.isValid() ? b.length() - 1 : 0;
}

int TEditFile::GetLineIndex(int line) const {
  QPlainTextEdit* e = EditOf(this);
  if (!e) return -1;
  QTextBlock b = e->document()->findBlockByNumber(line);
  return b.isValid() ? b.position() : -1;
}

int TEditFile::GetLineFromPos(int pos) const {
  QPlainTextEdit* e = EditOf(this);
  if (!e) return 0;
  QTextBlock b = e->document()->findBlock(pos);
  // A position outside the document counts as being in the last line.
  return b.isValid() ? b.blockNumber() : e->document()->blockCount() - 1;
}

int TEditFile::GetTextLength() const {
  QPlainTextEdit* e = EditOf(this);
  // Qt counts a final separator even in an empty document, hence the minus one.
  return e ? e->document()->characterCount() - 1 : 0;
}

void TEditFile::GetSelection(int& start, int& end) const {
  QPlainTextEdit* e = EditOf(this);
  start = end = 0;
  if (!e) return;
  QTextCursor c = e->textCursor();
  // The start is the anchor and the end is the caret, so start is greater than end when the
  // selection was made backwards.
  start = c.anchor();
  end = c.position();
}

void TEditFile::SetSelection(int start, int end) {
  QPlainTextEdit* e = EditOf(this);
  if (!e) return;
  const int length = GetTextLength();
  QTextCursor c = e->textCursor();
  // The anchor is set first, then the caret moves while the anchor stays. Both are clamped to the
  // text, so -1 means the beginning here, not the end.
  c.setPosition(std::clamp(start, 0, length));
  c.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
  e->ensureCursorVisible();
}

int TEditFile::GetFirstVisibleLine() const {
  QPlainTextEdit* e = EditOf(this);
  return e ? e->verticalScrollBar()->value() : 0;
}

void TEditFile::ScrollLines(int lines) {
  // Negative counts scroll up; the scroll bar itself stops at its ends.
  if (QPlainTextEdit* e = EditOf(this)) e->verticalScrollBar()->setValue(e->verticalScrollBar()->value() + lines);
}

// ---- search

bool TEditFile::Search(const std::string& cp932, unsigned flags) {
  QPlainTextEdit* e = EditOf(this);
  if (!e || cp932.empty()) return false;
  QTextDocument::FindFlags how;
  if (!(flags & kSearchDown)) how |= QTextDocument::FindBackward;
  if (flags & kSearchMatchCase) how |= QTextDocument::FindCaseSensitively;
  if (flags & kSearchWholeWord) how |= QTextDocument::FindWholeWords;
  QTextCursor from = e->textCursor();
  // Starts beyond the current selection so that a repeated search moves on. With 4 to 7 selected,
  // a search down starts at 7 and a search up at 4. It does not wrap round, and a miss leaves the
  // selection as it was.
  from.setPosition((flags & kSearchDown) ? from.selectionEnd() : from.selectionStart());
  QTextCursor found = e->document()->find(ToQt(cp932), from, how);
  if (found.isNull()) return false;
  e->setTextCursor(found);
  e->ensureCursorVisible();
  return true;
}

bool TEditFile::DoSearch() {
  // With no search text there is nothing to report, so no message is shown.
  if (searchText_.empty()) return false;
  if (Search(searchText_, searchFlags_)) return true;
  std::string text = Format("\"%s\" が見つかりません。", searchText_);
  MessageBox(GetParent(), text.c_str(), Caption().c_str(), MB_OK | MB_ICONINFORMATION);
  return false;
}

void TEditFile::SetFont(const TFont& font) {
  if (QPlainTextEdit* e = EditOf(this)) e->setFont(font.Data()->font);
}

// ---- commands

void TEditFile::CmEditUndo() {
  if (QPlainTextEdit* e = EditOf(this)) e->undo();
}
void TEditFile::CmEditCut() {
  if (QPlainTextEdit* e = EditOf(this)) e->cut();
}
void TEditFile::CmEditCopy() {
  if (QPlainTextEdit* e = EditOf(this)) e->copy();
}
void TEditFile::CmEditDelete() {
  // textCursor returns a copy, but the removal acts on the shared document. Unlike Cut, it leaves
  // the clipboard alone.
  if (QPlainTextEdit* e = EditOf(this)) e->textCursor().removeSelectedText();
}
void TEditFile::CeHasSelection(TCommandEnabler& ce) {
  QPlainTextEdit* e = EditOf(this);
  ce.Enable(e && e->textCursor().hasSelection());
}
void TEditFile::CeCanUndo(TCommandEnabler& ce) {
  QPlainTextEdit* e = EditOf(this);
  ce.Enable(e && e->document()->isUndoAvailable());
}
// Depends on the clipboard alone, not on the state of the control.
void TEditFile::CeCanPaste(TCommandEnabler& ce) { ce.Enable(IsClipboardTextAvailable()); }
// Saving is offered whenever there is a name, even for unmodified text; after a failed Read the
// name is empty and the command is disabled.
void TEditFile::CeFileSave(TCommandEnabler& ce) { ce.Enable(!fileName_.empty()); }

}  // namespace ui
