// Option dialogs described by OptionItem tables (see option_dialog.h).
#include "frontend/option_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/option_parsers.h"
#include "engine/value_mask.h"
#include "frontend/dialog_common.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "host/messages.h"
#include "program/float_text.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

// Moves option values between the variables named in an OptionItem table and the controls of a
// modal dialog. RunOptionDialog builds a TOptDialog, whose setup fills the controls through
// FillControls and ShowItem; EvCommand passes later control use to ItemUsed, and OK runs
// ReadControls, which closes the dialog only if the read is accepted. The kind number in each item
// picks the branch taken on showing, reading and use, so a new kind needs a branch in each place
// that concerns it. Parsers and callbacks report refusal through the shared Eng.ErrorFlag, which
// ReadControls clears first and turns into a status message last. Callbacks know their dialog only
// by a number, resolved through the Open list.
OptionDialogWords OptionDialogs;

namespace {

using enum host::MessageId;

// Longest text an edit item reads back.
constexpr size_t kEditTextLimit = 32;
// A callback that keeps asking for a new fill would hang the dialog: fills restart this often.
constexpr int kMaxRefills = 16;
// Status kind 4 code: the engine's message text.
constexpr int kStatusEngineText = 4096;

// Strips the flag bits, so that kinds can be compared as plain numbers: 0x10D (a master check box)
// gives 13, kOptCheck8.
int Kind(const OptionItem& item) { return item.kind & kOptKindMask; }
bool IsCallback(int kind) { return kind >= kOptCallback && kind <= kOptCallbackOnSelect; }
// Relies on the 8-, 16- and 32-bit kinds of a group being numbered consecutively: first 13 covers
// 13, 14 and 15.
bool InGroup(int kind, int first) { return kind >= first && kind < first + 3; }
// Bytes of the variable of a kind in a group of byte, 16-bit and 32-bit kinds.
int GroupWidth(int kind, int first) { return kind == first ? 1 : kind == first + 1 ? 2 : 4; }

// Narrow variables are zero-extended, so a byte 0xFF loads as 255, not -1. An item without a
// variable reads as 0.
uint32_t Load(const void* p, int bytes) {
  if (!p) return 0;
  if (bytes == 1) return *static_cast<const uint8_t*>(p);
  if (bytes == 2) return *static_cast<const uint16_t*>(p);
  return *static_cast<const uint32_t*>(p);
}

// Keeps only the low bytes that fit, so 0x1FF stored in one byte leaves 0xFF; a null variable is
// skipped.
void Store(void* p, int bytes, uint32_t value) {
  if (!p) return;
  if (bytes == 1) *static_cast<uint8_t*>(p) = static_cast<uint8_t>(value);
  else if (bytes == 2) *static_cast<uint16_t*>(p) = static_cast<uint16_t>(value);
  else *static_cast<uint32_t*>(p) = value;
}

// OptionItem::value doubles as a pointer for the mask and high-word kinds. This is valid only
// after the kind has been checked, since other kinds keep plain numbers there.
template <class T>
T* Pointer(intptr_t value) {
  return reinterpret_cast<T*>(value);
}

// kOptHexDword is 25, outside the run 1 to 12 of the other edit kinds, and needs its own test.
bool IsEdit(int kind) { return (kind >= kOptMask8 && kind <= kOptFloat) || kind == kOptHexDword; }

// Bytes of an edit item's variable (the low word for the 64-bit kinds).
int EditWidth(int kind) {
  switch (kind) {
    case kOptMask8: case kOptHex8: case kOptDec8: return 1;
    case kOptMask16: case kOptHex16: case kOptDec16: return 2;
    default: return 4;
  }
}

// The mask of a 1- or 2-byte value with its unused high bits fixed.
uint32_t WidenedMask(uint32_t mask, int bytes) { return bytes >= 4 ? mask : mask | ~((1u << (8 * bytes)) - 1); }

std::string EditText(const OptionItem& item) {
  const int kind = Kind(item);
  const char* prefix = item.prefix ? item.prefix : "";
  const uint32_t var = Load(item.target, EditWidth(kind));
  char text[96] = {};
  switch (kind) {
    case kOptMask8:
    case kOptMask16:
    case kOptMask32: {
      const int bytes = EditWidth(kind);
      // Without a mask variable all bits count as fixed.
      const uint32_t mask = item.value ? Load(Pointer<void>(item.value), bytes) : 0xFFFFFFFF;
      // A byte mask of 0x0F is passed as 0xFFFFFF0F, so the bits above the variable are not taken
      // for open ones.
      engine::FormatDwordMask(text, var, WidenedMask(mask, bytes), kind == kOptMask32 ? 8 : 4);
      break;
    }
    case kOptMask64: {
      const uint32_t* value = static_cast<const uint32_t*>(item.target);
      const uint32_t* mask = Pointer<const uint32_t>(item.value);
      if (!value) break;
      // The high word, at index 1, is written first; the count returned is where the low word's
      // text continues.
      const int n = engine::FormatDwordMask(text, value[1], mask ? mask[1] : 0xFFFFFFFF, 8);
      engine::FormatDwordMask(text + n, value[0], mask ? mask[0] : 0xFFFFFFFF, 8);
      break;
    }
    case kOptHex8: std::snprintf(text, sizeof text, "%s%02X", prefix, var); break;
    case kOptHex16:
      // A width of 2 shows the low byte alone: 0x1234 becomes "34" after the prefix, against
      // "1234" otherwise.
      std::snprintf(text, sizeof text, item.value == 2 ? "%s%02X" : "%s%04X", prefix, item.value == 2 ? var & 0xFF : var);
      break;
    case kOptHex32:
      if (item.value == 2) std::snprintf(text, sizeof text, "%s%02X", prefix, var & 0xFF);
      else if (item.value == 4) std::snprintf(text, sizeof text, "%s%04X", prefix, var & 0xFFFF);
      else std::snprintf(text, sizeof text, "%s%08X", prefix, var);
      break;
    case kOptHex64: {
      const uint32_t* high = Pointer<const uint32_t>(item.value);
      std::snprintf(text, sizeof text, "%s%08X%08X", prefix, high ? *high : 0u, var);
      break;
    }
    case kOptDec8:
    case kOptDec16: std::snprintf(text, sizeof text, "%s%u", prefix, var); break;
    // The only decimal kind shown signed: 0xFFFFFFFF appears as -1, while a byte 0xFF appears as
    // 255.
    case kOptDec32: std::snprintf(text, sizeof text, "%s%ld", prefix, static_cast<long>(static_cast<int32_t>(var))); break;
    case kOptFloat: {
      const uint32_t* high = Pointer<const uint32_t>(item.value);
      // FormatFloat gets the low half first. The halves are separate variables, and a missing high
      // one counts as 0.
      const uint32_t words[2] = {var, high ? *high : 0u};
      char number[program::kFloatTextSize] = {};
      program::FormatFloat(words, number, 15);
      std::snprintf(text, sizeof text, "%s", number);
      break;
    }
    case kOptHexDword: std::snprintf(text, sizeof text, "%s%08X", prefix, var); break;
    default: break;
  }
  return text;
}

// Parses an edit item's text into its variable; on a refused text the engine's error flag is
// set and the variable keeps its value.
void ReadEditText(const OptionItem& item, const std::string& text) {
  using engine::Eng;
  // Exactly 32 characters still fit; the buffer has one more byte for the terminating zero.
  if (text.size() > kEditTextLimit) {
    Eng.ErrorFlag = kMsgBadData;  // refused rather than read cut short
    return;
  }
  char buffer[kEditTextLimit + 1] = {};
  std::memcpy(buffer, text.data(), text.size());
  engine::CommandLine line(buffer);
  engine::SkipBlanks(line);
  const int kind = Kind(item);
  const int width = EditWidth(kind);
  // Results, stored once the whole text was accepted.
  uint32_t value[2] = {}, mask[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  double number = 0;
  bool expression = false;
  // A result of 0 means the keyword matched. The rest of the text is then evaluated as an
  // expression, whatever the item's own number format.
  if (engine::MatchOptionKeyword(line, "P") == 0) {
    expression = true;
    value[0] = static_cast<uint32_t>(engine::ParseValue(line));
  } else {
    switch (kind) {
      case kOptMask8:
      case kOptMask16: engine::ParseBitPattern(line, &value[0], &mask[0]); break;
      case kOptMask32: engine::ParseValueMask(line, &value[0], &mask[0]); break;
      case kOptMask64: engine::ParseHexMask64(line, value, mask); break;
      case kOptHex8:
      case kOptHex16:
      case kOptHex32:
      case kOptHexDword: value[0] = static_cast<uint32_t>(engine::ParseNextValue(line)); break;
      case kOptHex64: engine::ParseHex64(line, &value[0], &value[1]); break;
      case kOptDec8:
      case kOptDec16:
      case kOptDec32: value[0] = static_cast<uint32_t>(engine::ParseDecimal(line)); break;
      case kOptFloat: engine::ParseFloat(line, &number); break;
      default: break;
    }
  }
  // What the parser left over was not part of the value.
  if (!Eng.ErrorFlag) {
    // Trailing blanks are accepted, but any other remaining character refuses the whole text, even
    // when the value before it parsed well.
    engine::SkipBlanks(line);
    if (*line.pos != 0) Eng.ErrorFlag = kMsgBadData;
  }
  // Nothing has been stored up to here, so a refused text cannot leave a new value beside an old
  // mask or high word.
  if (Eng.ErrorFlag) return;
  if (expression) {
    // Only target is written on this path; what item.value points to keeps its contents.
    Store(item.target, width, value[0]);  // the expression's value, as wide as the variable
    return;
  }
  switch (kind) {
    case kOptMask8:
    case kOptMask16:
    case kOptMask32:
      Store(item.target, width, value[0]);
      if (item.value) Store(Pointer<void>(item.value), width, mask[0]);
      break;
    case kOptMask64: {
      if (auto* v = static_cast<uint32_t*>(item.target)) v[0] = value[0], v[1] = value[1];
      if (auto* m = Pointer<uint32_t>(item.value)) m[0] = mask[0], m[1] = mask[1];
      break;
    }
    case kOptHex64:
      Store(item.target, 4, value[0]);
      if (auto* high = Pointer<uint32_t>(item.value)) *high = value[1];
      break;
    case kOptFloat: {
      uint32_t halves[2];
      // Splits the double's bit pattern without converting it. On a little-endian machine 1.0
      // gives halves[0] = 0 and halves[1] = 0x3FF00000.
      std::memcpy(halves, &number, sizeof halves);
      Store(item.target, 4, halves[0]);
      if (auto* high = Pointer<uint32_t>(item.value)) *high = halves[1];
      break;
    }
    default: Store(item.target, width, value[0]); break;
  }
}

// The option parsers leave the number of their message in ErrorFlag.
host::MessageId MessageForFlag(uint16_t flag) {
  // Read as signed, a flag such as 0xFFFF becomes -1 and falls to the general bad-data message, as
  // does a number whose text is empty.
  const auto n = static_cast<host::MessageId>(static_cast<int16_t>(flag));
  return n > 0 && host::MessageText(n)[0] ? n : kMsgBadData;
}

}  // namespace

// The table is kept by pointer, not copied, so it must outlive the dialog. A null table forces the
// count to 0, which makes every loop over the items do nothing.
TOptDialog::TOptDialog(TWindow* parent, int resId, uint16_t helpContext, uint16_t itemCount, OptionItem* items)
    : TDialog(parent, resId), helpContext_(helpContext), items_(items), count_(items ? itemCount : 0) {
  // Incremented before use, so the first dialog gets 1.
  handle_ = ++OptionDialogs.NextHandle;
  OptionDialogs.Open.push_back(this);
  // The combo boxes' lists are reached through control objects.
  for (int i = 0; i < count_; ++i) {
    const int kind = Kind(items_[i]);
    // Several items may share one control id, one for each list entry; the Combo test keeps it to
    // a single control object for them all.
    if (InGroup(kind, kOptCombo8) && !Combo(items_[i].controlId)) new TComboBox(this, items_[i].controlId);
  }
}

// Leaving the list here keeps OptionDialogByHandle from returning a destroyed dialog.
TOptDialog::~TOptDialog() { std::erase(OptionDialogs.Open, this); }

TComboBox* TOptDialog::Combo(int id) const {
  for (TWindow* c : GetChildren())
    if (c->Attr.Id == id)
      if (auto* combo = dynamic_cast<TComboBox*>(c)) return combo;
  return nullptr;
}

void TOptDialog::SetupWindow() {
  TDialog::SetupWindow();
  FillControls(0);
  CenterDialogOnMain(*this);
}

// The result matters only for callback items, where FillControls acts on 0 and 256; other kinds
// give 1.
int TOptDialog::ShowItem(int index, int refresh) {
  const OptionItem& item = items_[index];
  const int kind = Kind(item);
  const int id = item.controlId;
  if (IsEdit(kind)) {
    SetDlgItemText(id, EditText(item).c_str());
  } else if (InGroup(kind, kOptCheck8)) {
    // Any one bit of the mask is enough: mask 6 with variable 2 shows as checked.
    CheckDlgButton(id, (Load(item.target, GroupWidth(kind, kOptCheck8)) & static_cast<uint32_t>(item.value)) != 0);
  } else if (InGroup(kind, kOptRadio8)) {
    CheckDlgButton(id, Load(item.target, GroupWidth(kind, kOptRadio8)) == static_cast<uint32_t>(item.value));
  } else if (InGroup(kind, kOptCombo8)) {
    TComboBox* combo = Combo(id);
    const char* text = item.prefix ? item.prefix : "";
    if (combo && !refresh) {
      const bool first = combo->GetCount() == 0;
      combo->AddString(text);
      if (first) combo->SetSelIndex(-1);  // a list item is chosen only by its value
    }
    // The entry is found by its text rather than by its place in the table, so the order the list
    // keeps does not matter.
    if (combo && Load(item.target, GroupWidth(kind, kOptCombo8)) == static_cast<uint32_t>(item.value)) {
      for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetString(i) == text) combo->SetSelIndex(i);
    }
  } else if (InGroup(kind, kOptUnless8)) {
    CheckDlgButton(id, Load(item.target, GroupWidth(kind, kOptUnless8)) != static_cast<uint32_t>(item.value));
  } else if (IsCallback(kind)) {
    int result = 1;
    // The result starts at 1, so a callback that fails before returning asks for neither a refill
    // nor an update of dependants.
    engine::GuardedCall([&] { result = item.callback ? item.callback(handle_, id, 0, static_cast<int>(item.value)) : 1; });
    return result;
  } else if (kind == kOptStatic && item.target) {
    SetDlgItemText(id, static_cast<const char*>(item.target));
  }
  return 1;
}

void TOptDialog::FillControls(int refresh) {
  filling_ = true;
  int refills = 0;
  for (int i = 0; i < count_; ++i) {
    const OptionItem& item = items_[i];
    const int result = ShowItem(i, refresh);
    if (item.kind & kOptAlwaysDisabled) EnableDlgItem(item.controlId, false);
    if (!IsCallback(Kind(item))) continue;
    if (result == 256) UpdateDependants(i);
    // Setting i to -1 restarts at item 0 after the loop's increment, and refresh 1 stops combo
    // entries from being added twice. Once 16 refills are used up, a further 0 is ignored and the
    // pass runs to its end.
    if (result == 0 && refills < kMaxRefills) {
      ++refills;
      refresh = 1;
      i = -1;
    }
  }
  filling_ = false;
}

// Returns 0 to stop and keep the dialog open, 1 to go on, or 2 to skip the next item.
int TOptDialog::ReadItem(int index, int buttonId) {
  const OptionItem& item = items_[index];
  const int kind = Kind(item);
  const int id = item.controlId;
  if (IsEdit(kind)) {
    const std::string text = GetDlgItemText(id);
    // A guarded call that fails without setting the flag gets one here; otherwise the item would
    // pass as accepted.
    if (!engine::GuardedCall([&] { ReadEditText(item, text); }) && !engine::Eng.ErrorFlag)
      engine::Eng.ErrorFlag = kMsgBadData;
  } else if (InGroup(kind, kOptCheck8)) {
    const int width = GroupWidth(kind, kOptCheck8);
    const uint32_t mask = static_cast<uint32_t>(item.value);
    const uint32_t var = Load(item.target, width);
    // Bits outside the mask survive: variable 5 with mask 2 becomes 7 when checked and stays 5
    // when unchecked.
    Store(item.target, width, IsDlgButtonChecked(id) ? var | mask : var & ~mask);
  } else if (InGroup(kind, kOptRadio8)) {
    // Radio buttons sharing a variable each have an item, so an unchecked one must write nothing
    // or it would overwrite the chosen value.
    if (IsDlgButtonChecked(id)) Store(item.target, GroupWidth(kind, kOptRadio8), static_cast<uint32_t>(item.value));
  } else if (InGroup(kind, kOptCombo8)) {
    if (GetDlgItemText(id) == (item.prefix ? item.prefix : ""))
      Store(item.target, GroupWidth(kind, kOptCombo8), static_cast<uint32_t>(item.value));
  } else if (InGroup(kind, kOptUnless8)) {
    // Unchecked means the variable takes the special value, so the companion item after it must
    // not overwrite that. When checked, reading goes on to the companion.
    if (!IsDlgButtonChecked(id)) {
      Store(item.target, GroupWidth(kind, kOptUnless8), static_cast<uint32_t>(item.value));
      return 2;  // the following item is not read
    }
  } else if (IsCallback(kind)) {
    // The OK button's callback runs only when OK started the read, not when ItemUsed reads all
    // controls with button 0.
    if (engine::Eng.ErrorFlag || (id == kOptOkButton && buttonId != kOptOkButton) || !item.callback) return 1;
    // Unlike on filling, the result starts at 0, so only a callback that returns nonzero lets the
    // read go on.
    int result = 0;
    if (!engine::GuardedCall([&] { result = item.callback(handle_, id, 2, static_cast<int>(item.value)); }) &&
        !engine::Eng.ErrorFlag)
      engine::Eng.ErrorFlag = kMsgBadData;
    return result == 0 ? 0 : 1;
  }
  return 1;
}

int TOptDialog::ReadControls(int buttonId) {
  engine::Eng.ErrorFlag = 0;
  engine::Hs.MessageBuffer[0] = 0;
  bool accepted = true;
  for (int i = 0; i < count_; ++i) {
    const int result = ReadItem(i, buttonId);
    // A callback may refuse without setting the error flag; the dialog then stays open with no
    // status message from here.
    if (result == 0) {
      accepted = false;
      break;
    }
    if (engine::Eng.ErrorFlag) break;  // the values read before it keep their new values
    if (result == 2) ++i;
  }
  if (engine::Eng.ErrorFlag) {
    // The parser's own text when it left one, else the text of its message.
    if (engine::Hs.MessageBuffer[0] == 0) engine::LoadMessageText(MessageForFlag(engine::Eng.ErrorFlag));
    engine::SetStatusCode(kStatusEngineText, 4);
    // Cleared only after the flag has selected the message.
    engine::Eng.ErrorFlag = 0;
    return 0;
  }
  return accepted ? 1 : 0;
}

void TOptDialog::UpdateDependants(int master) {
  const OptionItem& m = items_[master];
  bool enabled = IsDlgButtonChecked(m.controlId);
  int j = master + 1;
  if (m.kind & kOptMasterInverted) {
    enabled = !enabled;
    // An inverted radio master is followed by another item that is not its dependant, so the scan
    // starts at master + 2 instead of master + 1.
    if (InGroup(Kind(m), kOptRadio8)) ++j;
  }
  for (; j < count_ && (items_[j].kind & kOptDependant); ++j) {
    const OptionItem& d = items_[j];
    const int kind = Kind(d);
    // While the variable holds the special value, only the check box follows the master and its
    // companion is passed over. With any other value both are handled as ordinary dependants.
    if (InGroup(kind, kOptUnless8) && (d.kind & kOptKeepEnabled) &&
        Load(d.target, GroupWidth(kind, kOptUnless8)) == static_cast<uint32_t>(d.value)) {
      EnableDlgItem(d.controlId, enabled);
      ++j;  // its companion stays as it is
      continue;
    }
    if (d.kind & kOptAlwaysDisabled) {
      EnableDlgItem(d.controlId, false);
      continue;
    }
    EnableDlgItem(d.controlId, enabled);
    // An enabled but unchecked inner master ends the scan, so the items behind it are not enabled
    // by the outer master.
    if (enabled && (d.kind & kOptMaster) && !IsDlgButtonChecked(d.controlId)) break;
  }
}

void TOptDialog::ItemUsed(int index, unsigned notifyCode) {
  const OptionItem& item = items_[index];
  const int kind = Kind(item);
  auto used = [&] {
    int result = 1;
    engine::GuardedCall([&] { result = item.callback ? item.callback(handle_, item.controlId, 1, static_cast<int>(item.value)) : 1; });
    // Refresh 1 shows the variables the callback may have changed without extending the combo
    // lists.
    if (result == 0) FillControls(1);
  };
  if (kind == kOptCallback) {
    used();
  } else if (kind == kOptCallbackReadAll) {
    // Brings the variables up to date before the callback looks at them; the callback runs
    // whatever the read returned.
    ReadControls(0);
    used();
  } else if (kind == kOptCallbackOnSelect) {
    if (notifyCode == 1) used();
  } else if (InGroup(kind, kOptUnless8)) {
    // Stored at once, not on OK, because UpdateDependants below compares this variable with the
    // item's value. Checking the box stores 0, which the companion's text can replace on the next
    // read.
    Store(item.target, GroupWidth(kind, kOptUnless8), IsDlgButtonChecked(item.controlId) ? 0 : static_cast<uint32_t>(item.value));
  }
  if (item.kind & (kOptMaster | kOptMasterInverted)) UpdateDependants(index);
}

LRESULT TOptDialog::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  const int command = static_cast<int>(id);
  if (command == kOptOkButton || command == IDOK) {
    // A refused read leaves the dialog open for correction.
    if (ReadControls(kOptOkButton)) Destroy(1);
    return 0;
  }
  if (command == kOptCancelButton || command == IDCANCEL) {
    // Cancel reads no controls, but it does not undo what ItemUsed or an earlier refused read
    // already stored.
    Destroy(0);
    return 0;
  }
  if (command == kOptHelpButton) {
    ShowOptionDialogHelp(helpContext_);
    return 0;
  }
  // Filling the controls can itself raise notifications; without the filling_ test they would run
  // callbacks in the middle of a fill.
  if (!filling_ && (notifyCode == 0 || notifyCode == 1 || notifyCode == 3)) {
    for (int i = 0; i < count_; ++i) {
      if (items_[i].controlId != command) continue;
      // Only the first item with this id is used, so for a combo box with several entries the
      // first one's kind and flags decide.
      ItemUsed(i, notifyCode);
      return 0;
    }
  }
  return TDialog::EvCommand(id, control, notifyCode);
}

int RunOptionDialog(int dialogId, uint16_t helpContext, uint16_t itemCount, OptionItem* items, const char* caption) {
  engine::Eng.ErrorFlag = 0;
  engine::Hs.MessageBuffer[0] = 0;
  int result = 0;
  // The dialog is created, run and destroyed inside this call, so it has left the Open list before
  // the result is returned. Any Execute result other than 1 counts as Cancel.
  engine::RunOnGuiStack([&] {
    auto dialog = std::make_unique<TOptDialog>(WindowTable.Frame, dialogId, helpContext, itemCount, items);
    if (caption) dialog->SetCaption(caption);
    result = dialog->Execute() == 1 ? 1 : 0;
  });
  return result;
}

TOptDialog* OptionDialogByHandle(int window) {
  for (TOptDialog* d : OptionDialogs.Open)
    if (d->Handle() == window) return d;
  return nullptr;
}

void ShowOptionDialogHelp(uint16_t context) {
  OptionDialogs.LastHelpContext = context;
  ShowDialogHelp(context);
}

}  // namespace frontend
