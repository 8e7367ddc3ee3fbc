// Option dialogs described by tables: how each kind of item shows its variable and reads it
// back, a refused value keeping the dialog open with the engine's message, Cancel, the
// immediate store of kinds 22-24, masters and their dependants, and callback items.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "frontend/option_dialog.h"
#include "host/messages.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {
namespace {

using namespace ui;
using ui::testing::OpenDialog;

constexpr int kTestDialog = 950;

// The numbering from 201 matters beyond this table: the callback test expects its log lines to
// start with "201", which is the value of kHex7.
enum : uint16_t {
  kHex7 = 201, kHex8, kDec, kMask, kFloat, kCheck, kRadio1, kRadio2, kCombo, kUnless, kUnlessValue, kStaticText,
  kDword,
};

// Starting values for the variables the items point at, picked so that a wrong width, half or bit
// shows in the text. low and high are the two halves of one 64-bit number, which must come out as
// 0123456789ABCDEF, and flags starts with bit 0 set so that a check box for bit 2 can be seen to
// leave it alone.
struct Variables {
  uint32_t hex7 = 0x1234;
  uint32_t low = 0x89ABCDEF, high = 0x01234567;
  uint16_t dec = 300;
  // A mask byte of FF marks digits that are known and 00 marks digits shown as X, so 0x12000034
  // under 0xFF0000FF reads "12XXXX34".
  uint32_t mask32Value = 0x12000034, mask32 = 0xFF0000FF;
  uint32_t floatLow = 0, floatHigh = 0x3FF80000;  // 1.5
  uint16_t flags = 0x0001;
  uint8_t radio = 2;
  uint32_t combo = 20;
  uint8_t unless = 5;
  uint8_t unlessValue = 0x7F;
  uint32_t dword = 0xCAFE;
};

// Holds the application, the variables and the item table together for one test. The items keep
// raw pointers into the variables, so whatever they point at has to live until the dialog has
// returned; a test may replace the whole table before it calls Run.
struct OptionDialogTest : ::testing::Test {
  TApplication app{"options"};
  Variables v;
  std::vector<OptionItem> items;

  void SetUp() override {
    using K = ControlKind;
    // The resource supplies a control for each id the item tables use. The OK, Cancel and Help
    // buttons carry the ids the option dialog itself reacts to, and have no items of their own.
    RegisterDialogResource(kTestDialog, {"options", {{K::Edit, kHex7, "", 0, 0},       {K::Edit, kHex8, "", 0, 1},
                                                     {K::Edit, kDec, "", 1, 0},        {K::Edit, kMask, "", 1, 1},
                                                     {K::Edit, kFloat, "", 2, 0},      {K::CheckBox, kCheck, "c", 2, 1},
                                                     {K::RadioButton, kRadio1, "1", 3, 0}, {K::RadioButton, kRadio2, "2", 3, 1},
                                                     {K::ComboBox, kCombo, "", 4, 0},  {K::CheckBox, kUnless, "u", 4, 1},
                                                     {K::Edit, kUnlessValue, "", 5, 0}, {K::Static, kStaticText, "", 5, 1},
                                                     {K::Edit, kDword, "", 6, 0},
                                                     {K::DefButton, kOptOkButton, "OK", 7, 0},
                                                     {K::Button, kOptCancelButton, "Cancel", 7, 1},
                                                     {K::Button, kOptHelpButton, "Help", 7, 2}}});
    // The meaning of value depends on the kind: a digit count for kHex7, a pointer to the second
    // word for the 64-bit, mask and float items, a bit for the check box, and the number that
    // stands for this choice for radio buttons and combo rows. The two kCombo rows share one
    // control and each adds one entry to it. kUnless and kUnlessValue share one variable: the box
    // is unchecked while it equals 5.
    items = {
        {.controlId = kHex7, .kind = kOptHex32, .target = &v.hex7, .value = 2},
        {.controlId = kHex8, .prefix = "", .kind = kOptHex64, .target = &v.low, .value = reinterpret_cast<intptr_t>(&v.high)},
        {.controlId = kDec, .kind = kOptDec16, .target = &v.dec},
        {.controlId = kMask, .kind = kOptMask32, .target = &v.mask32Value, .value = reinterpret_cast<intptr_t>(&v.mask32)},
        {.controlId = kFloat, .kind = kOptFloat, .target = &v.floatLow, .value = reinterpret_cast<intptr_t>(&v.floatHigh)},
        {.controlId = kCheck, .kind = kOptCheck16, .target = &v.flags, .value = 4},
        {.controlId = kRadio1, .kind = kOptRadio8, .target = &v.radio, .value = 1},
        {.controlId = kRadio2, .kind = kOptRadio8, .target = &v.radio, .value = 2},
        {.controlId = kCombo, .prefix = "ten", .kind = kOptCombo32, .target = &v.combo, .value = 10},
        {.controlId = kCombo, .prefix = "twenty", .kind = kOptCombo32, .target = &v.combo, .value = 20},
        {.controlId = kUnless, .kind = kOptUnless8, .target = &v.unless, .value = 5},
        {.controlId = kUnlessValue, .prefix = "", .kind = kOptHex8, .target = &v.unless},
        {.controlId = kStaticText, .kind = kOptStatic, .target = const_cast<char*>("static text")},
        {.controlId = kDword, .prefix = "=", .kind = kOptHexDword, .target = &v.dword},
    };
  }

  // Runs the dialog; act sees it open. The dialog's result.
  int Run(std::function<void(TDialog&)> act) {
    // The hook has to be set before RunOptionDialog, which does not return until the dialog
    // closes. For the same reason act must end by clicking OK or Cancel. The result is 1 after OK
    // and 0 after Cancel, and 77 is the help context that the Help button later reports.
    ui::testing::WhenModal([act] {
      if (TDialog* d = OpenDialog()) act(*d);
    });
    return RunOptionDialog(kTestDialog, 77, static_cast<uint16_t>(items.size()), items.data());
  }
};

// One pass in both directions. The lambda first copies what the controls show, then changes them
// and clicks OK; the checks run after Run has returned, when the dialog is gone and the variables
// hold what was read back.
TEST_F(OptionDialogTest, EachKindShowsItsVariableAndOkReadsTheControlsBack) {
  std::map<int, std::string> shown;
  bool checks[4] = {};
  std::string combo, staticText;
  const int result = Run([&](TDialog& d) {
    for (int id : {kHex7, kHex8, kDec, kMask, kFloat, kUnlessValue, kDword}) shown[id] = d.GetDlgItemText(id);
    checks[0] = d.IsDlgButtonChecked(kCheck);
    checks[1] = d.IsDlgButtonChecked(kRadio1);
    checks[2] = d.IsDlgButtonChecked(kRadio2);
    checks[3] = d.IsDlgButtonChecked(kUnless);
    combo = d.GetDlgItemText(kCombo);
    staticText = d.GetDlgItemText(kStaticText);
    d.SetDlgItemText(kHex7, "ABCDEF01");
    d.SetDlgItemText(kHex8, "fedcba9876543210");
    d.SetDlgItemText(kDec, "1234");
    d.SetDlgItemText(kMask, "1X2");
    d.SetDlgItemText(kFloat, "-2.25");
    d.CheckDlgButton(kCheck, true);
    // The old radio button is cleared by hand before the other is set, so that just one of the
    // pair is checked when OK reads them; both items write to the same variable.
    d.CheckDlgButton(kRadio2, false);
    d.CheckDlgButton(kRadio1, true);
    d.SetDlgItemText(kCombo, "ten");
    d.SetDlgItemText(kDword, "P:10+20");
    d.ClickButton(kOptOkButton);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown[kHex7], "34");  // value 2: the low byte of the 32-bit variable
  EXPECT_EQ(shown[kHex8], "0123456789ABCDEF");
  EXPECT_EQ(shown[kDec], "300");
  EXPECT_EQ(shown[kMask], "12XXXX34");
  EXPECT_EQ(shown[kFloat].substr(0, 8), "1.500000") << shown[kFloat];
  EXPECT_EQ(shown[kDword], "=0000CAFE");
  EXPECT_EQ(staticText, "static text");
  EXPECT_FALSE(checks[0]);
  EXPECT_FALSE(checks[1]);
  EXPECT_TRUE(checks[2]);
  EXPECT_FALSE(checks[3]);  // the variable equals the value
  EXPECT_EQ(combo, "twenty");

  // The edit showed two digits only, but reading takes the whole text: eight digits fill all 32
  // bits.
  EXPECT_EQ(v.hex7, 0xABCDEF01u);
  EXPECT_EQ(v.low, 0x76543210u);
  EXPECT_EQ(v.high, 0xFEDCBA98u);
  EXPECT_EQ(v.dec, 1234);
  // "1X2" puts 0 in the value where the X stands, giving 0x102, and clears just that digit of the
  // mask, giving FFFFFF0F. Digits left out in front count as known zeros.
  EXPECT_EQ(v.mask32Value, 0x102u);
  EXPECT_EQ(v.mask32, 0xFFFFFF0Fu);
  double d = 0;
  // The low word comes first, which matches the layout of a double on a little-endian host.
  const uint32_t halves[2] = {v.floatLow, v.floatHigh};
  std::memcpy(&d, halves, sizeof d);
  EXPECT_EQ(d, -2.25);
  // Checking the box sets bit 2 and keeps bit 0: 1 | 4 = 5.
  EXPECT_EQ(v.flags, 0x0005);
  EXPECT_EQ(v.radio, 1);
  EXPECT_EQ(v.combo, 10u);
  EXPECT_EQ(v.unless, 5);  // unchecked: the value, and its edit is not read
  // The edit accepts an expression with hexadecimal numbers: 10+20 is 0x10 + 0x20 = 0x30, and the
  // "P:" in front does not change the result.
  EXPECT_EQ(v.dword, 0x30u);
}

// Several refusals are tried in one open dialog. Each round spoils one edit, clicks OK, and
// records whether the same dialog is still open and which message the engine was given.
TEST_F(OptionDialogTest, ARefusedValueKeepsTheDialogOpenWithTheEnginesMessage) {
  struct Try {
    int id;
    const char* text;
  } refused[] = {{kHex7, "12G4"}, {kHex8, "12G4"}, {kDec, "12x"}, {kMask, "1Z"}, {kFloat, "1.5q"},
                 {kHex7, "123456789012345678901234567890123"}};  // longer than the 32 an edit takes
  std::vector<std::string> statuses;
  std::vector<bool> open;
  const Variables before;
  const int result = Run([&](TDialog& d) {
    for (const Try& t : refused) {
      const std::string old = d.GetDlgItemText(t.id);
      d.SetDlgItemText(t.id, t.text);
      // Cleared in each round, so a message left by the previous refusal cannot pass for a new
      // one.
      engine::Hs.StatusCode = 0;
      d.ClickButton(kOptOkButton);
      open.push_back(OpenDialog() == &d);
      statuses.push_back(engine::Hs.StatusCode == 0x1000 ? std::string(engine::Hs.MessageBuffer) : std::string("none"));
      // The good text goes back in, otherwise this edit would be refused again in the next round
      // and hide the value under test.
      d.SetDlgItemText(t.id, old.c_str());
    }
    d.ClickButton(kOptCancelButton);
  });
  EXPECT_EQ(result, 0);
  for (size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_TRUE(open[i]) << refused[i].text;
    EXPECT_EQ(statuses[i], host::MessageText(host::kMsgBadData)) << refused[i].text;
  }
  // A refusal reports its message but must not leave the engine's error flag raised.
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);
  // The values read before a refused one keep their new values: the first edit's text "34".
  EXPECT_EQ(v.hex7, 0x34u);
  // Rounds that get past the mask edit read "12XXXX34" back, which yields the same mask again.
  EXPECT_EQ(v.mask32, before.mask32);
}

// The immediate store goes straight to the variable, so Cancel has nothing to undo: unless goes
// from 5 to 0 on the click, while the text typed into kHex7 is dropped. Help must leave the dialog
// open, since Cancel is still clicked after it.
TEST_F(OptionDialogTest, CancelKeepsTheVariablesButKinds22To24StoreAtOnce) {
  const int result = Run([&](TDialog& d) {
    d.SetDlgItemText(kHex7, "99");
    d.ClickButton(kUnless);  // now checked: stores 0 at once
    d.ClickButton(kOptHelpButton);
    d.ClickButton(kOptCancelButton);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(v.hex7, 0x1234u);
  EXPECT_EQ(v.unless, 0);
  EXPECT_EQ(OptionDialogs.LastHelpContext, 77);
}

// The dependants of a master are the items that follow it with the dependant flag; kFloat lacks
// the flag, ends the run and stays enabled throughout. The nested box is unchecked because its
// variable equals its value, 0.
TEST_F(OptionDialogTest, AMasterEnablesItsDependantsUpToAnUncheckedNestedMaster) {
  uint16_t master = 0;
  uint8_t nested = 0;
  uint32_t a = 0, b = 0, always = 0;
  items = {
      {.controlId = kCheck, .kind = static_cast<uint16_t>(kOptCheck16 | kOptMaster), .target = &master, .value = 1},
      {.controlId = kHex7, .kind = static_cast<uint16_t>(kOptHex32 | kOptDependant), .target = &a},
      {.controlId = kUnless, .kind = static_cast<uint16_t>(kOptUnless8 | kOptDependant | kOptMaster), .target = &nested, .value = 0},
      {.controlId = kDec, .kind = static_cast<uint16_t>(kOptHex32 | kOptDependant), .target = &b},
      {.controlId = kMask, .kind = static_cast<uint16_t>(kOptHex32 | kOptDependant | kOptAlwaysDisabled), .target = &always},
      {.controlId = kFloat, .kind = kOptHex32, .target = &b},
  };
  // Each row holds the enabled state of kHex7, kUnless, kDec, kMask and kFloat, in that order.
  std::vector<std::vector<bool>> states;
  auto snapshot = [&](TDialog& d) {
    states.push_back({d.IsDlgItemEnabled(kHex7), d.IsDlgItemEnabled(kUnless), d.IsDlgItemEnabled(kDec),
                      d.IsDlgItemEnabled(kMask), d.IsDlgItemEnabled(kFloat)});
  };
  // Filling alone does not apply the master, so the dependants start enabled although it is
  // unchecked. Two clicks are therefore needed to reach the unchecked state by a click. The third
  // click enables kHex7 and kUnless, then stops, so kDec stays off from the second click.
  Run([&](TDialog& d) {
    snapshot(d);            // filled: only the always-disabled one is off
    d.ClickButton(kCheck);  // checked
    d.ClickButton(kCheck);  // unchecked: every dependant off, up to the first item that is none
    snapshot(d);
    d.ClickButton(kCheck);  // checked: the walk stops at the unchecked nested master
    snapshot(d);
    d.ClickButton(kOptCancelButton);
  });
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0], (std::vector<bool>{true, true, true, false, true}));
  EXPECT_EQ(states[1], (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(states[2], (std::vector<bool>{true, true, false, false, true}));
}

// An answer of 1 accepts the step and 0 rejects it: a rejected read keeps the dialog open, a
// rejected fill starts the filling again.
struct CallbackLog {
  std::vector<std::string> calls;
  int fillAnswer = 1, readAnswer = 1;
};
// Global because the callback is a plain function and cannot capture anything. It outlives a test,
// so it is reset before each run that counts calls.
CallbackLog callbackLog;

// Logs every call as item:operation:argument, where the argument is the item's value. Operation 0
// fills the control and operation 2 reads it on OK; others are answered with 1.
int LoggingCallback(int window, int item, int operation, int argument) {
  callbackLog.calls.push_back(std::to_string(item) + ":" + std::to_string(operation) + ":" + std::to_string(argument));
  if (operation == 0) {
    if (TOptDialog* d = OptionDialogByHandle(window)) d->SetDlgItemText(item, "from callback");
    return callbackLog.fillAnswer;
  }
  return operation == 2 ? callbackLog.readAnswer : 1;
}

// The first OK is answered with 0 and the second with 1, which gives one fill and two reads in the
// log and a result of 1.
TEST_F(OptionDialogTest, CallbackItemsFillReadAndAFillThatAlwaysRestartsEnds) {
  items = {{.controlId = kHex7, .kind = kOptCallback, .callback = LoggingCallback, .value = 42}};
  callbackLog = {};
  callbackLog.readAnswer = 0;
  std::string shown;
  int result = Run([&](TDialog& d) {
    shown = d.GetDlgItemText(kHex7);
    d.ClickButton(kOptOkButton);  // answered 0: stays open
    callbackLog.readAnswer = 1;
    d.ClickButton(kOptOkButton);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown, "from callback");
  EXPECT_EQ(callbackLog.calls, (std::vector<std::string>{"201:0:42", "201:2:42", "201:2:42"}));

  // A callback answering 0 to every fill asks to fill again each time: bounded.
  callbackLog = {};
  // Without a bound on the restarts the dialog would never finish filling and the test would hang.
  // The limits check that it did try again, gave up, and still could be cancelled.
  callbackLog.fillAnswer = 0;
  result = Run([&](TDialog& d) { d.ClickButton(kOptCancelButton); });
  EXPECT_EQ(result, 0);
  EXPECT_GT(callbackLog.calls.size(), 1u);
  EXPECT_LT(callbackLog.calls.size(), 100u);
}

}  // namespace
}  // namespace frontend
