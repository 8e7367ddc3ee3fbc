// The INS windows in the debugger against the simulated board, on the compiled fixture's data:
// walking a ring of linked structures down a chain of windows, the chain's limit and how it
// closes, the radix, ranges of a 100-element array, changing a value, and expressions too long
// to extend.
#include "tests/frontend/program_fixture.h"

#include <cstring>
#include <string>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "frontend/front_state.h"
#include "frontend/ins_window.h"
#include "frontend/key_queue.h"
#include "frontend/main_window.h"
#include "frontend/window_helpers.h"
#include "host/dialogs.h"
#include "host/messages.h"
#include "program/ins_window_items.h"
#include "program/value_format.h"
#include "target/run_control.h"

using namespace target;

namespace frontend {
namespace {

char kProgramName[] = "vxodebug";
char* kArgv[] = {kProgramName, nullptr};

int beeps = 0;

bool EngineIdle() {
  return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty() && engine::Hs.EngineInput.Key == 0;
}

class InsWindowSession : public ProgramFixture {
 protected:
  std::unique_ptr<TMDIApp> app;
  TMainWindow* console = nullptr;

  void SetUp() override {
    ProgramFixture::SetUp();
    InsWindows = InsWindowWords{};
    CopyProject();
    // The fixture is a GCC program (-XG): its C names have no leading underscore.
    std::string project = ReadFile(dir / "VXODEBUG.OPJ");
    const size_t at = project.find("-COM1", project.find("%OPT"));
    ASSERT_NE(at, std::string::npos);
    project.insert(at + 5, " -XG");
    std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary) << project;
    std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/sample.elf", dir / "sample.elf");
    StartBoard();
    app = std::make_unique<TMDIApp>(1, kArgv);
    ui::InstallHostDialogs();
    host::SetBeepHandler([] { ++beeps; });
    AnswerBoxes();
    app->InitInstance();
    ASSERT_TRUE(ui::testing::RunUntil([] { return Front.FrameReady && WindowTable.Command && EngineIdle(); }, 30000))
        << BoxTexts();
    console = WindowTable.Command;
    ASSERT_NO_FATAL_FAILURE(Type("L sample.elf\r"));
  }
  void TearDown() override {
    answer = [](const ui::testing::OpenBox& box) { return box.buttons.empty() ? ui::IDOK : box.buttons[0]; };
    if (app) {
      ui::testing::UserCloses(*app->GetMainWindow());
      ui::testing::RunUntil([this] { return !app->GetMainWindow() || !app->GetMainWindow()->IsWindow(); }, 10000);
      app.reset();
    }
    host::SetBeepHandler(nullptr);
    ProgramFixture::TearDown();
  }
  void Settle() {
    ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle(); }, 30000)) << BoxTexts();
    ui::testing::RunFor(100);
  }
  void Type(const char* text) {
    ui::testing::TypeText(*console, text);
    ASSERT_NO_FATAL_FAILURE(Settle());
  }
  // INS from the console; the new window is the last of the chain.
  TInsWindow* Ins(const std::string& expression) {
    const int before = InsWindowCount();
    Type(("INS " + expression + "\r").c_str());
    EXPECT_EQ(InsWindowCount(), before + 1) << expression << "\n" << Screen() << BoxTexts();
    return Last();
  }
  std::string Screen() {
    std::string all;
    for (int r = 0; r < console->Rows(); ++r) all += std::string(Front.RowText, static_cast<size_t>(console->FormatLine(r))) + "\n";
    return all;
  }
  static TInsWindow* Last() {
    TInsWindow* w = FirstInsWindow();
    while (w && w->NextInspector) w = w->NextInspector;
    return w;
  }
  static TInsWindow* Nth(int n) {
    TInsWindow* w = FirstInsWindow();
    while (w && n-- > 0) w = w->NextInspector;
    return w;
  }
  static std::string Line(TSubWindow& w, uint32_t line) {
    char text[kRowTextSize] = {};
    w.GetRowLine(kSearchRow, line, text, sizeof text);
    return text;
  }
  static std::string Row(TSubWindow& w, int row) {
    char text[kRowTextSize] = {};
    w.GetRowLine(row, w.TopLine + static_cast<uint32_t>(row), text, sizeof text);
    return text;
  }
  static void Place(TSubWindow& w, uint32_t row) {
    w.SavedTopLine = 0;
    w.SavedCursorRow = static_cast<uint16_t>(row);
    w.UpdateScrollBar(1);
  }
  static void Char(TSubWindow& w, unsigned ch) {
    w.SendMessage(ui::WM_CHAR, ch, 1);
    ui::testing::RunFor(50);
  }
  static void Key(TSubWindow& w, unsigned vk) {
    w.SendMessage(ui::WM_KEYDOWN, vk, 1);
    ui::testing::RunFor(50);
  }
  // Runs the window's range or change dialog with the text typed and OK pressed; answers
  // whether the dialog closed.
  uint16_t status = 0;  // the status code the dialog's OK left
  bool Dialog(TInsWindow& w, unsigned ch, const char* text) {
    bool closed = false, opened = false;
    ui::testing::WhenModal([&] {
      ui::TDialog* d = ui::testing::OpenDialog();
      if (!d) return;
      opened = true;
      d->SetDlgItemText(100, text);
      engine::Hs.StatusCode = 0;
      d->ClickButton(ui::IDOK);
      status = engine::Hs.StatusCode;
      closed = !d->IsWindowVisible();
      if (!closed) d->ClickButton(ui::IDCANCEL);
    });
    Char(w, ch);
    EXPECT_TRUE(opened);
    return closed;
  }
};

TEST_F(InsWindowSession, ChainFollowsTheRingAndClosesFromTheEnd) {
  TInsWindow* first = Ins("first");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetCaption().rfind(ui::GetResourceString(1007) + "(@FE", 0), 0u) << first->GetCaption();
  EXPECT_EQ(first->LineCount, 4u);
  EXPECT_EQ(Line(*first, 0).rfind(" (struct node", 0), 0u) << Line(*first, 0);
  EXPECT_NE(Line(*first, 0).find("first = "), std::string::npos) << Line(*first, 0);
  EXPECT_NE(Line(*first, 1).find("value = 1"), std::string::npos) << Line(*first, 1);
  EXPECT_NE(Line(*first, 2).find("next = "), std::string::npos) << Line(*first, 2);
  EXPECT_NE(Line(*first, 3).find("pts = "), std::string::npos) << Line(*first, 3);

  // Enter on next opens first.next, a pointer: its header and the node it points to.
  Place(*first, 2);
  Char(*first, '\r');
  ASSERT_EQ(InsWindowCount(), 2);
  TInsWindow* next = Last();
  EXPECT_STREQ(next->ExpressionText, "first.next");
  EXPECT_EQ(next->State.Kind, program::kInspectPointer);
  EXPECT_GT(next->GetWindowRect().top, first->GetWindowRect().top);

  // Following next through the ring: node, pointer, node, ... up to 21 windows; the 22nd beeps.
  while (InsWindowCount() < kInsChainLimit) {
    TInsWindow* w = Last();
    Place(*w, w->State.Kind == program::kInspectStruct ? 2 : 1);
    const int count = InsWindowCount();
    Char(*w, '\r');
    ASSERT_EQ(InsWindowCount(), count + 1) << w->ExpressionText;
  }
  TInsWindow* last = Last();
  EXPECT_EQ(last->State.Kind, program::kInspectStruct);
  EXPECT_NE(std::string(last->ExpressionText).find("->next+0)"), std::string::npos) << last->ExpressionText;
  const int beepsBefore = beeps;
  Place(*last, 1);
  Char(*last, 'I');
  EXPECT_EQ(InsWindowCount(), kInsChainLimit);
  EXPECT_EQ(beeps, beepsBefore + 1);

  // Activating the third window closes the ones after it; slot 9 names it.
  TInsWindow* third = Nth(2);
  third->BringWindowToTop();
  ui::testing::RunFor(100);
  EXPECT_EQ(InsWindowCount(), 3);
  EXPECT_EQ(WindowTable.Windows[kInspectWindow], third);

  // Esc goes back to the command window, which opened the chain, and the chain closes.
  Char(*third, 27);
  EXPECT_EQ(InsWindowCount(), 0);
  EXPECT_EQ(WindowTable.FirstInspect, nullptr);
  EXPECT_EQ(WindowTable.Windows[kInspectWindow], nullptr);
  EXPECT_EQ(Front.CurrentWindowNumber, kCommandWindowNumber);
}

TEST_F(InsWindowSession, TheSameInsAgainShowsItsWindow) {
  // The first INS; the same INS typed while its window is open; and again after the watch
  // window and then the command window were activated (which closes the chain). Each time an
  // INS window on the expression is there, shown and on top.
  enum Before { kNothing, kConsoleFocused, kWatchThenCommand };
  for (Before before : {kNothing, kConsoleFocused, kWatchThenCommand}) {
    SCOPED_TRACE(before);
    if (before == kConsoleFocused) console->SetFocus();
    if (before == kWatchThenCommand) {
      ActivateChildWindow(0);
      ui::testing::RunFor(100);
      ASSERT_EQ(Front.CurrentWindowNumber, 0);
      ActivateChildWindow(kCommandWindowNumber);
      ui::testing::RunFor(100);
      ASSERT_EQ(InsWindowCount(), 0);
    }
    ui::testing::RunFor(100);
    ASSERT_NO_FATAL_FAILURE(Type("INS first\r"));
    TInsWindow* w = Last();
    ASSERT_TRUE(w) << Screen();
    EXPECT_STREQ(w->ExpressionText, "first");
    EXPECT_TRUE(w->IsWindowVisible());
    EXPECT_FALSE(w->IsIconic());
    EXPECT_EQ(CurrentChild(), w);
  }
}

TEST_F(InsWindowSession, RadixFlipsEveryWindowAndTheHeaderRowOpensNothing) {
  TInsWindow* first = Ins("first");
  ASSERT_TRUE(first);
  Place(*first, 3);
  Char(*first, 'i');
  ASSERT_EQ(InsWindowCount(), 2);
  TInsWindow* pts = Last();
  EXPECT_STREQ(pts->ExpressionText, "first.pts");
  EXPECT_EQ(pts->LineCount, 3u);
  // The values inside braces follow the radix: {x=10,y=20} or {x=a,y=14}.
  const uint16_t radix = InsWindows.InspectRadix;
  const std::string head = Line(*first, 0), header = Line(*pts, 0);
  Key(*pts, ui::VK_F5);
  EXPECT_EQ(InsWindows.InspectRadix, radix == 10 ? 16 : 10);
  EXPECT_NE(Line(*first, 0), head);
  EXPECT_NE(Line(*pts, 0), header);
  EXPECT_NE(Line(*pts, 0).find(radix == 10 ? "x=a," : "x=10,"), std::string::npos) << Line(*pts, 0);
  Key(*pts, ui::VK_F5);
  EXPECT_EQ(Line(*first, 0), head);
  EXPECT_EQ(Line(*pts, 0), header);

  // INS on the header row: status 2 and no window.
  first->BringWindowToTop();
  ui::testing::RunFor(100);
  ASSERT_EQ(InsWindowCount(), 1);
  first->CursorRow = 0;
  engine::Hs.StatusCode = 0;
  first->CmInspect();
  EXPECT_EQ(engine::Hs.StatusCode, 0x8015 + host::kStatusCannotInspect);
  EXPECT_EQ(InsWindowCount(), 1);
}

TEST_F(InsWindowSession, RangesOfAHundredElementArray) {
  TInsWindow* w = Ins("hundred");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->LineCount, 101u);
  EXPECT_EQ(w->Rows(), 20);
  EXPECT_NE(Line(*w, 100).find("[99] = 99"), std::string::npos) << Line(*w, 100);

  EXPECT_TRUE(Dialog(*w, 'R', "10,19"));
  EXPECT_EQ(w->LineCount, 11u);
  EXPECT_EQ(w->Rows(), 10);
  for (uint32_t n = 10; n <= 19; ++n)
    EXPECT_EQ(Line(*w, n - 9).rfind("  [" + std::to_string(n) + "] = " + std::to_string(n), 0), 0u) << Line(*w, n - 9);

  // A single element extends the range and is shown on the first data row.
  EXPECT_TRUE(Dialog(*w, 'R', "50"));
  EXPECT_EQ(w->ElementBase, 10u);
  EXPECT_EQ(w->LineCount, 50u);
  EXPECT_EQ(Row(*w, 1).rfind("  [50] = 50", 0), 0u) << Row(*w, 1);

  // A bad range or one that does not fit in 32 bits keeps the dialog open.
  EXPECT_FALSE(Dialog(*w, 'R', "19,10"));
  EXPECT_FALSE(Dialog(*w, 'R', "0,0xFFFFFFFF"));
  EXPECT_EQ(status, 0x8015 + host::kStatusCannotInspect);
  EXPECT_EQ(w->LineCount, 50u);
  EXPECT_TRUE(Dialog(*w, 'R', "2,0xFFFFFFFF"));
  EXPECT_EQ(w->LineCount, 0xFFFFFFFFu);

  // A second window on the same expression opens with the line count of the last range.
  EXPECT_TRUE(Dialog(*w, 'R', "0,48"));
  TInsWindow* again = Ins("hundred");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->LineCount, 50u);
  EXPECT_EQ(again->ElementBase, 0u);
  EXPECT_EQ(again->Rows(), 20);

  // Range on a structure beeps without a dialog.
  TInsWindow* node = Ins("first");
  const int beepsBefore = beeps;
  Char(*node, 'R');
  EXPECT_EQ(beeps, beepsBefore + 1);
}

TEST_F(InsWindowSession, ChangeWritesToTheBoardAndRefusesStructures) {
  TInsWindow* counter = Ins("counter");
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->LineCount, 1u);
  EXPECT_TRUE(Dialog(*counter, 'C', "5"));
  EXPECT_NE(Line(*counter, 0).find("counter = 5"), std::string::npos) << Line(*counter, 0);
  // A fresh read from the board.
  program::EvalValue v;
  char line[program::kInspectLineSize] = {};
  ASSERT_EQ(program::PrintVariable(0, v, line, "counter"), 1);
  EXPECT_NE(std::string(line).find("counter = 5"), std::string::npos) << line;
  EXPECT_FALSE(Dialog(*counter, 'C', "nosuch"));

  // C on a member that is itself a structure array: a beep, no dialog.
  TInsWindow* node = Ins("first");
  ASSERT_TRUE(node);
  Place(*node, 3);
  const int beepsBefore = beeps;
  node->CmChange();
  EXPECT_EQ(beeps, beepsBefore + 1);
}

TEST_F(InsWindowSession, AMemberOfAThousandCharacterExpressionDoesNotFit) {
  // The expression an INS request can carry: up to 1023 characters.
  const std::string expression = "(" + std::string(993, ' ') + "first)";
  ASSERT_EQ(expression.size(), 1000u);
  program::EvalValue v;
  char line[program::kInspectLineSize] = {};
  ASSERT_EQ(program::PrintVariable(0, v, line, expression.c_str()), 1);
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  rq.Param[0] = rq.Param[1] = 0;
  rq.Param[2] = reinterpret_cast<intptr_t>(line);
  rq.Param[3] = reinterpret_cast<intptr_t>(expression.c_str());
  OpenInspectWindow();
  rq = engine::EngineRequestBlock{};
  ASSERT_EQ(InsWindowCount(), 1);
  TInsWindow* w = Last();
  EXPECT_EQ(std::string(w->ExpressionText), expression);
  EXPECT_EQ(w->LineCount, 4u);
  Place(*w, 2);
  engine::Hs.StatusCode = 0;
  w->CmInspect();  // as Enter does; the status is read before the loop shows and clears it
  EXPECT_EQ(InsWindowCount(), 1);
  EXPECT_EQ(engine::Hs.StatusCode, 0x8015 + host::kStatusCannotInspect);
  EXPECT_EQ(std::string(w->ExpressionText), expression);

  // A change whose assignment text would not fit: status 2, refused.
  const std::string longCounter = "(" + std::string(1012, ' ') + "counter)";
  ASSERT_EQ(program::PrintVariable(0, v, line, longCounter.c_str()), 1);
  rq.Param[2] = reinterpret_cast<intptr_t>(line);
  rq.Param[3] = reinterpret_cast<intptr_t>(longCounter.c_str());
  OpenInspectWindow();
  rq = engine::EngineRequestBlock{};
  ASSERT_EQ(InsWindowCount(), 2);
  engine::Hs.StatusCode = 0;
  EXPECT_EQ(Last()->ChangeValue("12345"), 0);
  EXPECT_EQ(engine::Hs.StatusCode, 0x8015 + host::kStatusCannotInspect)
      << std::strlen(Last()->ExpressionText) << " " << Last()->CursorRow << " " << Last()->LineCount;
}

}  // namespace
}  // namespace frontend
