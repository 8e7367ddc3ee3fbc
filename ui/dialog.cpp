/*
 * Builds dialogs from registered templates as Qt widgets and drives them with window messages.
 * Execute creates the widgets, runs Qt's modal loop and tears the window down afterwards. Widget
 * signals become WM_COMMAND or WM_VSCROLL messages to the dialog, and EvCommand passes commands on
 * to handlers. Control objects make no widget of their own, apart from the owner-drawn canvas:
 * they attach to the one the dialog built for their id, so the dialog's widgets must exist first.
 * The object name, "ctl" and the id, is what ties the two together.
 */
#include "ui/dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "ui/gdi.h"
#include "ui/qt/gdi_data.h"
#include "ui/qt/open_box.h"
#include "ui/qt/window_impl.h"

namespace ui {

void FitListToItems(QListWidget* list);  // list_box.cpp

QImage BitmapImage(int id);  // bars.cpp

namespace {


std::map<int, TDialogTemplate>& Templates() {
  static std::map<int, TDialogTemplate> templates;
  return templates;
}

// Qt calls accept and reject for Enter, Escape and the close box. Both only send a command here,
// so the dialog's own handlers decide whether it closes.
class DialogWidget : public QDialog {
 public:
  explicit DialogWidget(QWidget* parent) : QDialog(parent) {}
  void accept() override { Send(IDOK); }
  void reject() override { Send(IDCANCEL); }

 private:
  void Send(int id) {
    // TearDown clears this property, so a late signal from a widget awaiting deletion finds no
    // window.
    QVariant v = property("uiWindow");
    auto* w = v.isValid() ? static_cast<TWindow*>(v.value<void*>()) : nullptr;
    if (IsLiveWindow(w) && w->IsWindow()) w->SendMessage(WM_COMMAND, MAKELPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w));
  }
};

// Finds nothing until PerformCreate has set the outer widget; callers treat that like an unknown
// id.
QWidget* ItemWidget(const TWindow* dialog, int id) {
  QWidget* outer = ImplOf(dialog)->outer;
  return outer ? outer->findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)) : nullptr;
}

void Notify(TDialog* dialog, int id, unsigned code) {
  if (!IsLiveWindow(dialog) || !dialog->IsWindow()) return;
  // The dialog stands in when no child object has this id. The control passed is thus never null,
  // and EvCommand tries the notification handlers for it too.
  HWND control = dialog;
  for (TWindow* c : dialog->GetChildren())
    if (c->Attr.Id == id) control = c;
  dialog->SendMessage(WM_COMMAND, MAKELPARAM(static_cast<unsigned>(id), code), reinterpret_cast<LPARAM>(control));
}

// Refuses a text wider than the edit control it is typed into.
class FitsValidator : public QValidator {
 public:
  explicit FitsValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}
  State validate(QString& text, int&) const override {
    QMargins m = edit_->textMargins();
    // In a content area 64 pixels wide without text margins, 60 remain: a text of 60 pixels is
    // accepted, one of 61 refused.
    const int room = edit_->contentsRect().width() - m.left() - m.right() - 2 * kLineEditMargin;
    return edit_->fontMetrics().horizontalAdvance(text) <= room ? Acceptable : Invalid;
  }

 private:
  static constexpr int kLineEditMargin = 2;  // the toolkit's own space either side of the text
  QLineEdit* edit_;
};
void ScrollNotify(TDialog* dialog, int id, unsigned code, int position) {
  if (!IsLiveWindow(dialog) || !dialog->IsWindow()) return;
  HWND control = dialog;
  for (TWindow* c : dialog->GetChildren())
    if (c->Attr.Id == id) control = c;
  // The code travels in the low word and the position in the high word, so only 16 bits of the
  // position arrive.
  dialog->SendMessage(WM_VSCROLL, MAKELPARAM(code, static_cast<unsigned>(position)), reinterpret_cast<LPARAM>(control));
}

QWidget* MakeControl(TDialog* dialog, const TControlTemplate& t, QWidget* parent) {
  QString text = QString::fromUtf8(t.text ? t.text : "");
  int id = t.id;
  switch (t.kind) {
    case ControlKind::Static: return new QLabel(text, parent);
    case ControlKind::Icon: {
      auto* l = new QLabel(parent);
      // The control's text is a bitmap id in decimal: "120" shows bitmap 120. Without such a
      // bitmap the label stays empty.
      QImage picture = BitmapImage(text.toInt());
      if (!picture.isNull()) l->setPixmap(QPixmap::fromImage(picture));
      l->setAlignment(Qt::AlignCenter);
      return l;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, parent);
    case ControlKind::FixedEdit: {
      auto* e = new QLineEdit(text, parent);
      e->setFrame(false);
      e->setMinimumSize(1, 1);
      // With the size hint ignored and a minimum of one pixel, the grid cell alone sets the size.
      // The validator then keeps the text within it.
      e->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      e->setValidator(new FitsValidator(e));
      QObject::connect(e, &QLineEdit::textChanged, [dialog, id] { Notify(dialog, id, EN_CHANGE); });
      return e;
    }
    case ControlKind::Edit: {
      auto* e = new QLineEdit(text, parent);
      QObject::connect(e, &QLineEdit::textChanged, [dialog, id] { Notify(dialog, id, EN_CHANGE); });
      return e;
    }
    case ControlKind::ComboBox: {
      auto* c = new QComboBox(parent);
      c->setEditable(true);
      // Enter must not add the typed text to the list, whose indexes the program manages.
      c->setInsertPolicy(QComboBox::NoInsert);
      // Both signals also fire when code changes the box, so filling it or setting its text
      // notifies the dialog just as the user's input does.
      QObject::connect(c, &QComboBox::currentIndexChanged, [dialog, id] { Notify(dialog, id, CBN_SELCHANGE); });
      QObject::connect(c, &QComboBox::editTextChanged, [dialog, id] { Notify(dialog, id, CBN_EDITCHANGE); });
      return c;
    }
    case ControlKind::ListBox:
    case ControlKind::SortedListBox: {
      auto* l = new QListWidget(parent);
      l->setSortingEnabled(t.kind == ControlKind::SortedListBox);
      QObject::connect(l, &QListWidget::currentRowChanged, [dialog, id] { Notify(dialog, id, LBN_SELCHANGE); });
      QObject::connect(l, &QListWidget::itemDoubleClicked, [dialog, id] { Notify(dialog, id, LBN_DBLCLK); });
      return l;
    }
    case ControlKind::ProgressBar: {
      auto* b = new QProgressBar(parent);
      b->setRange(0, 100);
      b->setValue(0);
      b->setTextVisible(false);
      b->setFocusPolicy(Qt::StrongFocus);
      // QProgressBar has no step of its own; StepIt reads it from this property.
      b->setProperty("uiStep", 10);
      return b;
    }
    case ControlKind::VScrollBar: {
      auto* b = new QScrollBar(Qt::Vertical, parent);
      b->setMinimumHeight(120);
      b->setFocusPolicy(Qt::StrongFocus);  // a label's mnemonic and Tab reach it; its arrow keys step it
      b->setRange(0, 100);
      // Qt emits this after moving the slider position but before taking it over as the value. At
      // 40, one step down wants 41: the bar goes back to 40, the dialog hears 41 and moves the bar
      // itself through SetPosition.
      QObject::connect(b, &QAbstractSlider::actionTriggered, [dialog, id, b](int action) {
        const unsigned code = ScrollCodeOfAction(action);
        if (code == kNoScrollCode) return;
        // The bar shows what the dialog sets: its own step is undone before the dialog hears it.
        int before = b->value();
        int wanted = b->sliderPosition();
        b->setSliderPosition(before);
        ScrollNotify(dialog, id, code, wanted);
      });
      QObject::connect(b, &QAbstractSlider::sliderReleased,
                       [dialog, id, b] { ScrollNotify(dialog, id, SB_THUMBPOSITION, b->value()); });
      return b;
    }
    case ControlKind::OwnerDrawStatic: {
      auto* box = new QWidget(parent);
      box->setMinimumSize(260, 140);
      // The empty layout is required: TOwnerDrawStatic::PerformCreate puts its canvas into it and
      // fails without one.
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(0, 0, 0, 0);
      return box;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
      QAbstractButton* b = t.kind == ControlKind::CheckBox ? static_cast<QAbstractButton*>(new QCheckBox(text, parent))
                                                           : new QRadioButton(text, parent);
      // clicked fires for the user and for ClickButton, but not for setChecked, so CheckDlgButton
      // changes the state without a notification.
      QObject::connect(b, &QAbstractButton::clicked, [dialog, id] { Notify(dialog, id, BN_CLICKED); });
      return b;
    }
    case ControlKind::Button:
    case ControlKind::DefButton: {
      auto* b = new QPushButton(text, parent);
      // Otherwise a push button with the focus would become the default and take Enter away from
      // the DefButton.
      b->setAutoDefault(false);
      b->setDefault(t.kind == ControlKind::DefButton);
      QObject::connect(b, &QPushButton::clicked, [dialog, id] { Notify(dialog, id, BN_CLICKED); });
      return b;
    }
  }
  return nullptr;
}

bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::ProgressBar:
    case ControlKind::OwnerDrawStatic:
    case ControlKind::Icon: return false;
    default: return true;
  }
}

// Works as a stack: a dialog opened from another one comes last and is the current one.
std::vector<TDialog*>& RunningDialogs() {
  static std::vector<TDialog*> running;
  return running;
}

}  // namespace

TDialog* CurrentModalDialog() { return RunningDialogs().empty() ? nullptr : RunningDialogs().back(); }

void RegisterDialogResource(int id, TDialogTemplate dialog) { Templates()[id] = std::move(dialog); }

TDialog::TDialog(TWindow* parent, int resId) : TWindow(parent), resId_(resId) { Attr.Style = WS_POPUP; }

TDialog::~TDialog() = default;

bool TDialog::PerformCreate() {
  auto it = Templates().find(resId_);
  if (it == Templates().end()) return false;
  // The dialog belongs to the top-level window around its parent. Without a parent widget it has
  // no owner.
  QWidget* owner = GetParent() && ImplOf(GetParent())->outer ? ImplOf(GetParent())->outer->window() : nullptr;
  auto* dialog = new DialogWidget(owner);
  // A caption set on the window object before creation wins over the one in the template.
  dialog->setWindowTitle(GetCaption().empty() ? QString::fromUtf8(it->second.caption) : ToQt(GetCaption()));
  auto* grid = new QGridLayout(dialog);
  if (it->second.captionless) {
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    // The grid then no longer forces its minimum size on the dialog.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
  }
  const std::vector<TControlTemplate>& controls = it->second.controls;
  std::vector<QWidget*> made;
  for (const TControlTemplate& t : controls) {
    QWidget* w = MakeControl(this, t, dialog);
    // This name is how ItemWidget, and through it every control object, finds the widget again.
    w->setObjectName(QStringLiteral("ctl%1").arg(t.id));
    grid->addWidget(w, t.row, t.column, t.rowSpan, t.columnSpan);
    made.push_back(w);
  }
  // A label's "&" marks its mnemonic: Alt and the letter focus the control that follows the label
  // in the resource, the next one the keyboard can reach.
  for (size_t i = 0; i < controls.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(made[i]);
    // An icon is a QLabel too, so the kind is checked as well as the class.
    if (!label || controls[i].kind != ControlKind::Static) continue;
    // With a label, a group box and an edit in this order, the label's buddy is the edit. A label
    // with no such control after it gets none.
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (TakesFocus(controls[j].kind)) {
        label->setBuddy(made[j]);
        break;
      }
  }
  Impl()->outer = dialog;
  Impl()->client = dialog;
  return true;
}

// Returns -1 when the dialog cannot be created, otherwise the value given to Destroy.
int TDialog::Execute() {
  if (!Create()) return -1;
  auto* dialog = qobject_cast<QDialog*>(Impl()->outer.data());
  if (!dialog) return -1;
  modal_ = true;
  // Stands if the loop ends other than through Destroy.
  result_ = IDCANCEL;
  dialog->setWindowModality(Qt::ApplicationModal);
  // Sized after Create, so that items added up to then count.
  for (QListWidget* list : dialog->findChildren<QListWidget*>()) FitListToItems(list);
  RunningDialogs().push_back(this);
  dialog->exec();
  std::erase(RunningDialogs(), this);
  modal_ = false;
  // The loop is over but the widgets still exist; the base class now removes them.
  TWindow::Destroy(result_);
  return result_;
}

// While the dialog is modal this only stores the result and ends the loop. The widgets stay until
// Execute resumes, so a handler that closes the dialog can still read its controls afterwards.
void TDialog::Destroy(int retVal) {
  if (modal_) {
    result_ = retVal;
    if (auto* dialog = qobject_cast<QDialog*>(Impl()->outer.data())) dialog->done(retVal);
    return;
  }
  TWindow::Destroy(retVal);
}

void TDialog::CloseWindow(int retVal) {
  if (CanClose()) Destroy(retVal);
}

// Handlers are tried from the specific to the general: first those for this control and
// notification code, then those for the command id. CmOk and CmCancel run only when neither took
// it, so a handler for IDOK replaces the default.
LRESULT TDialog::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  TMessage m{WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(id, notifyCode)), reinterpret_cast<LPARAM>(control)};
  LRESULT r = 0;
  if (control && Dispatch(EntryKind::Notify, id, m, &r, nullptr, notifyCode)) return r;
  if (Dispatch(EntryKind::Command, id, m, &r)) return r;
  if (id == static_cast<unsigned>(IDOK)) CmOk();
  if (id == static_cast<unsigned>(IDCANCEL)) CmCancel();
  return 0;
}

bool TDialog::HasItem(int id) const { return ItemWidget(this, id) != nullptr; }

// Setting the text of an edit or combo box notifies the dialog like typing does, so a change
// handler that calls this for its own control runs again. Kinds without a text, such as list
// boxes, return false.
bool TDialog::SetDlgItemText(int id, const char* cp932) {
  QWidget* w = ItemWidget(this, id);
  QString text = ToQt(cp932);
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
  else return false;
  return true;
}

// An unknown id and a control without text both give an empty string; HasItem tells the first case
// apart.
std::string TDialog::GetDlgItemText(int id) const {
  QWidget* w = ItemWidget(this, id);
  if (auto* l = qobject_cast<QLabel*>(w)) return FromQt(l->text());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQt(e->text());
  if (auto* c = qobject_cast<QComboBox*>(w)) return FromQt(c->currentText());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQt(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return FromQt(g->title());
  return {};
}

bool TDialog::CheckDlgButton(int id, bool checked) {
  auto* b = qobject_cast<QAbstractButton*>(ItemWidget(this, id));
  if (!b) return false;
  b->setChecked(checked);
  return true;
}

bool TDialog::IsDlgButtonChecked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(ItemWidget(this, id));
  return b && b->isChecked();
}

bool TDialog::EnableDlgItem(int id, bool enable) {
  QWidget* w = ItemWidget(this, id);
  if (!w) return false;
  w->setEnabled(enable);
  return true;
}

bool TDialog::IsDlgItemEnabled(int id) const {
  QWidget* w = ItemWidget(this, id);
  return w && w->isEnabled();
}

// Acts like the user's click, notification included; a disabled button ignores it.
void TDialog::ClickButton(int id) {
  if (auto* b = qobject_cast<QAbstractButton*>(ItemWidget(this, id))) b->click();
}

// ---- controls

TControl::TControl(TDialog* parent, int id) : TWindow(parent) { Attr.Id = id; }

// The cast holds because the constructor accepts only a dialog as parent.
TDialog* TControl::GetDialog() const { return static_cast<TDialog*>(GetParent()); }

// Takes over the widget the dialog made and fails when the template has no control with this id.
bool TControl::PerformCreate() {
  QWidget* w = ItemWidget(GetParent(), Attr.Id);
  if (!w) return false;
  Impl()->outer = w;
  Impl()->client = w;
  return true;
}

void TControl::SetText(const char* cp932) { GetDialog()->SetDlgItemText(Attr.Id, cp932); }
std::string TControl::GetText() const { return GetDialog()->GetDlgItemText(Attr.Id); }

void TCheckBox::SetCheck(bool checked) { GetDialog()->CheckDlgButton(Attr.Id, checked); }
bool TCheckBox::GetCheck() const { return GetDialog()->IsDlgButtonChecked(Attr.Id); }

TEdit::TEdit(TDialog* parent, int id, int textLimit) : TControl(parent, id), textLimit_(textLimit) {}

void TEdit::SetupWindow() {
  TControl::SetupWindow();
  // The limit can only be applied now, because the constructor runs before there is a widget.
  if (textLimit_ > 0) LimitText(textLimit_);
}

// Hands the keys of an edit control to its window first.
class EditKeyRoute : public QObject {
 public:
  EditKeyRoute(TEdit* edit, QObject* parent) : QObject(parent), edit_(edit) {}
  // Returning true keeps the key from the widget. The flag starts false and DefWindowProc sets it,
  // so a key whose messages are all handled by the window is swallowed. If either the key down or
  // a character reaches the default, the whole key goes on to the line edit.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !IsLiveWindow(edit_) || !edit_->IsWindow()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    TEdit* edit = edit_;
    edit->keyPassed_ = false;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Control and Enter arrive as the single character 10, a line feed, with no key down before
    // it.
    if (enter && (k->modifiers() & Qt::ControlModifier))
      edit->SendMessage(WM_CHAR, 10, 1);
    else
      DeliverInput(edit, e);  // key down, then the characters it types
    // The handler may have destroyed the edit; its flag can then no longer be read, and the key
    // counts as used.
    if (!IsLiveWindow(edit)) return true;
    const bool passed = edit->keyPassed_;
    return !passed;
  }

 private:
  TEdit* edit_;
};

// Call it once, after creation: before that there is no widget to filter, and each further call
// would add a filter that delivers the keys again. The filter goes away with the widget.
void TEdit::RouteKeysToWindow() {
  if (QWidget* w = Impl()->outer) w->installEventFilter(new EditKeyRoute(this, w));
}

LRESULT TEdit::DefWindowProc(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_CHAR) {
    // The line edit does the editing itself once the filter lets the key through, so nothing more
    // is done here.
    keyPassed_ = true;
    return 0;
  }
  return TControl::DefWindowProc(msg, wParam, lParam);
}

void TEdit::SetFont(const TFont& font) {
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->outer.data())) e->setFont(font.Data()->font);
}

void TEdit::SetSelection(int start, int end) {
  auto* e = qobject_cast<QLineEdit*>(Impl()->outer.data());
  if (!e) return;
  const int length = static_cast<int>(e->text().size());
  // SetSelection(0, -1) thus selects the whole text, and an end past the text stops at its last
  // character.
  if (end < 0 || end > length) end = length;
  e->setSelection(start, end - start);
}

void TEdit::LimitText(int limit) {
  textLimit_ = limit;
  // The limit counts the terminating null: 10 allows 9 characters. Zero or less sets Qt's own
  // default of 32767.
  if (auto* e = qobject_cast<QLineEdit*>(Impl()->outer.data())) e->setMaxLength(limit > 0 ? limit - 1 : 32767);
}

void TComboBoxData::AddString(const std::string& cp932, bool select) {
  strings_.push_back(cp932);
  if (select) {
    sel_ = static_cast<int>(strings_.size()) - 1;
    selText_ = cp932;
  }
}

void TComboBoxData::Clear() {
  strings_.clear();
  sel_ = -1;
  selText_.clear();
}

// The index wins over the text. With no valid index the stored text is returned, which is how a
// typed entry that is not in the list comes back.
std::string TComboBoxData::GetSelString() const {
  if (sel_ >= 0 && sel_ < static_cast<int>(strings_.size())) return strings_[static_cast<size_t>(sel_)];
  return selText_;
}

namespace {
// Null before creation or for another kind of widget. The methods below turn that into -1, 0,
// false or an empty string.
QListWidget* ListOf(const TWindow* w) { return qobject_cast<QListWidget*>(ImplOf(w)->outer.data()); }
QComboBox* ComboOf(const TWindow* w) { return qobject_cast<QComboBox*>(ImplOf(w)->outer.data()); }
}  // namespace

int TListBox::AddString(const char* cp932) {
  QListWidget* l = ListOf(this);
  if (!l) return -1;
  auto* item = new QListWidgetItem(ToQt(cp932));
  // The original bytes are kept beside the shown text, so GetString returns exactly what was
  // added, with no conversion back. The plain UserRole holds the item data.
  item->setData(Qt::UserRole + 1, QByteArray(cp932));
  l->addItem(item);
  // A sorted list puts the item in its place at once, so its row has to be asked for. Later
  // additions can shift it.
  if (l->isSortingEnabled()) return l->row(item);
  return l->count() - 1;
}
int TListBox::GetCount() const { return ListOf(this) ? ListOf(this)->count() : 0; }
int TListBox::GetSelIndex() const { return ListOf(this) ? ListOf(this)->currentRow() : -1; }
bool TListBox::SetSelIndex(int index) {
  if (!ListOf(this)) return false;
  ListOf(this)->setCurrentRow(index);
  return true;
}
std::string TListBox::GetString(int index) const {
  QListWidget* l = ListOf(this);
  QListWidgetItem* item = l ? l->item(index) : nullptr;
  return item ? item->data(Qt::UserRole + 1).toByteArray().toStdString() : std::string();
}
void TListBox::ClearList() {
  if (ListOf(this)) ListOf(this)->clear();
}
bool TListBox::SetItemData(int index, uintptr_t data) {
  QListWidget* l = ListOf(this);
  QListWidgetItem* item = l ? l->item(index) : nullptr;
  if (!item) return false;
  item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
  return true;
}
uintptr_t TListBox::GetItemData(int index) const {
  QListWidget* l = ListOf(this);
  QListWidgetItem* item = l ? l->item(index) : nullptr;
  // An unknown index and an item without data both give 0.
  return item ? static_cast<uintptr_t>(item->data(Qt::UserRole).toULongLong()) : 0;
}

namespace {
QProgressBar* BarOf(const TWindow* w) { return qobject_cast<QProgressBar*>(ImplOf(w)->outer.data()); }
}  // namespace

void TProgressBar::SetRange(int low, int high) {
  if (QProgressBar* b = BarOf(this)) b->setRange(low, high);
}
void TProgressBar::SetStep(int step) {
  if (QProgressBar* b = BarOf(this)) b->setProperty("uiStep", step);
}
void TProgressBar::SetValue(int value) {
  // QProgressBar ignores a value outside its range, so it is clamped to move the bar to the
  // nearest end instead.
  if (QProgressBar* b = BarOf(this)) b->setValue(std::clamp(value, b->minimum(), b->maximum()));
}
void TProgressBar::StepIt() {
  // Stops at the maximum: with the initial range and step, 95 goes to 100.
  if (QProgressBar* b = BarOf(this)) b->setValue(std::min(b->value() + b->property("uiStep").toInt(), b->maximum()));
}
int TProgressBar::GetValue() const { return BarOf(this) ? BarOf(this)->value() : 0; }

TComboBox::TComboBox(TDialog* parent, int id, int textLimit) : TControl(parent, id), textLimit_(textLimit) {}

void TComboBox::SetupWindow() {
  TControl::SetupWindow();
  // The limit counts the terminating null here too, as in TEdit::LimitText.
  if (QComboBox* c = ComboOf(this); c && c->lineEdit() && textLimit_ > 0) c->lineEdit()->setMaxLength(textLimit_ - 1);
}

int TComboBox::AddString(const char* cp932) {
  QComboBox* c = ComboOf(this);
  if (!c) return -1;
  c->addItem(ToQt(cp932), QByteArray(cp932));
  return c->count() - 1;
}
int TComboBox::InsertString(const char* cp932, int index) {
  QComboBox* c = ComboOf(this);
  if (!c) return -1;
  // An index out of range appends, and the index really used is returned.
  if (index < 0 || index > c->count()) index = c->count();
  // Inserting into an empty box makes the new item current and overwrites the edit field, so the
  // user's text is saved and put back.
  QString edit = c->currentText();
  c->insertItem(index, ToQt(cp932), QByteArray(cp932));
  c->setEditText(edit);
  return index;
}
bool TComboBox::DeleteString(int index) {
  QComboBox* c = ComboOf(this);
  if (!c || index < 0 || index >= c->count()) return false;
  // Removing the current item would bring a neighbour's text into the edit field.
  QString edit = c->currentText();
  c->removeItem(index);
  c->setEditText(edit);
  return true;
}
int TComboBox::GetCount() const { return ComboOf(this) ? ComboOf(this)->count() : 0; }
int TComboBox::GetSelIndex() const { return ComboOf(this) ? ComboOf(this)->currentIndex() : -1; }
bool TComboBox::SetSelIndex(int index) {
  if (!ComboOf(this)) return false;
  ComboOf(this)->setCurrentIndex(index);
  return true;
}
std::string TComboBox::GetString(int index) const {
  QComboBox* c = ComboOf(this);
  return c && index >= 0 && index < c->count() ? c->itemData(index).toByteArray().toStdString() : std::string();
}
void TComboBox::ClearList() {
  if (ComboOf(this)) ComboOf(this)->clear();
}
void TComboBox::SetData(const TComboBoxData& data) {
  QComboBox* c = ComboOf(this);
  if (!c) return;
  c->clear();
  for (const std::string& s : data.GetStrings()) c->addItem(ToQt(s), QByteArray::fromStdString(s));
  // The index comes first, because setting it replaces the edit text. The text set last also
  // restores an entry that is not in the list.
  c->setCurrentIndex(data.GetSelIndex());
  c->setEditText(ToQt(data.GetSelString()));
}
void TComboBox::GetData(TComboBoxData& data) const {
  QComboBox* c = ComboOf(this);
  if (!c) return;
  // Without an index GetSelString falls back on the text set next, so the caller gets what the
  // edit field shows, even if it also stands in the list.
  data.Select(-1);
  data.SetSelString(FromQt(c->currentText()));
}

namespace {
QScrollBar* ScrollOf(const TWindow* w) { return qobject_cast<QScrollBar*>(ImplOf(w)->outer.data()); }
}  // namespace

void TDialogScrollBar::SetRange(int low, int high) {
  if (QScrollBar* b = ScrollOf(this)) {
    b->setRange(low, high);
    // A page is a sixteenth of the range, at least 1: 0 to 100 gives 6, and 0 to 10 would give 0
    // and becomes 1.
    b->setPageStep(std::max(1, (high - low) / 16));
  }
}
void TDialogScrollBar::GetRange(int& low, int& high) const {
  QScrollBar* b = ScrollOf(this);
  low = b ? b->minimum() : 0;
  high = b ? b->maximum() : 0;
}
void TDialogScrollBar::SetPosition(int position) {
  // Setting the value triggers no slider action, so the dialog can call this from its scroll
  // handler without being notified again.
  if (QScrollBar* b = ScrollOf(this)) b->setValue(std::clamp(position, b->minimum(), b->maximum()));
}
int TDialogScrollBar::GetPosition() const { return ScrollOf(this) ? ScrollOf(this)->value() : 0; }

bool TOwnerDrawStatic::PerformCreate() {
  QWidget* box = ItemWidget(GetParent(), Attr.Id);
  if (!box || !box->layout()) return false;
  auto* canvas = new CanvasWidget(this, box);
  box->layout()->addWidget(canvas);
  Impl()->canvas = canvas;
  // The canvas, not the box around it, is the window's widget. Teardown removes the canvas and
  // leaves the box to the dialog.
  Impl()->outer = canvas;
  Impl()->client = canvas;
  return true;
}

void TOwnerDrawStatic::Paint(TDC& dc, bool, TRect&) {
  // The callback gets the whole client area, not the part to update, and without one nothing is
  // drawn.
  if (painter_) painter_(dc, GetClientRect());
}

}  // namespace ui
