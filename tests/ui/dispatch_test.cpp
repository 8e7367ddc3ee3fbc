// Response tables, the command route and command enablers, menus merged by group.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

// Checks how window messages and menu commands find their handler, and how menus and tool bars
// show which commands are available. Each test class pairs a static response table with a Find
// that searches that table; the window classes then hand on to their base class's Find, so derived
// entries win. The first tests send messages straight to windows and compare what the handlers
// recorded. The later ones share a fixture with an application, a frame and an MDI client, where a
// command goes to the active child before the application. An enabler travels the same route to
// ask whether anyone answers a command.
class BaseWindow : public TWindow {
 public:
  BaseWindow() : TWindow(nullptr) {}
  std::vector<std::string> calls;
  virtual void EvSize(unsigned type, const TSize& size) {
    calls.push_back("base size " + std::to_string(type) + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
  }
  void EvTimer(unsigned id) { calls.push_back("base timer " + std::to_string(id)); }
  void CmCopy() { calls.push_back("base copy"); }
  bool Find(TEventInfo& ev) override;
  // Reached when no table entry matches, so the record shows unanswered messages too; an
  // unanswered WM_KEYDOWN (256) leaves "default 256".
  LRESULT DefWindowProc(unsigned msg, WPARAM w, LPARAM l) override {
    calls.push_back("default " + std::to_string(msg));
    return TWindow::DefWindowProc(msg, w, l);
  }
  static const TResponseEntry kResponses[];
};
// EvSize is entered as a pointer to a virtual member, so calling through it runs the override of
// the actual object. EvTimer is not virtual: a derived class that wants the timer needs an entry
// of its own.
const TResponseEntry BaseWindow::kResponses[] = {
    OnMessage<WM_SIZE, &BaseWindow::EvSize>(),
    OnMessage<WM_TIMER, &BaseWindow::EvTimer>(),
    OnCommand<410, &BaseWindow::CmCopy>(),
};
// The search stops at the first table that matches; the base class is asked only when this table
// has no entry.
bool BaseWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

class DerivedWindow : public BaseWindow {
 public:
  void EvSize(unsigned type, const TSize&) override { calls.push_back("derived size " + std::to_string(type)); }
  void EvTimer(unsigned id) {
    calls.push_back("derived timer " + std::to_string(id));
    BaseWindow::EvTimer(id);
  }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
// WM_SIZE is left out on purpose of the test: it has to be found in the base's table and still end
// in DerivedWindow::EvSize.
const TResponseEntry DerivedWindow::kResponses[] = {
    OnMessage<WM_TIMER, &DerivedWindow::EvTimer>(),
};
bool DerivedWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || BaseWindow::Find(ev); }

TEST(ResponseTable, DerivedTableFirstVirtualHandlersAndDefault) {
  TApplication app("t");
  BaseWindow base;
  // The low word of the long parameter is the width and the high word the height, and
  // SIZE_MAXIMIZED is 2, which gives "base size 2 640x480".
  base.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
  EXPECT_EQ(base.calls.back(), "base size 2 640x480");

  DerivedWindow derived;
  derived.SendMessage(WM_SIZE, SIZE_RESTORED, 0);  // base's entry, derived's override
  derived.SendMessage(WM_TIMER, 7, 0);             // derived's own entry, which calls the base
  derived.SendMessage(WM_KEYDOWN, VK_F5, 0);       // nobody's: the default
  derived.SendMessage(WM_COMMAND, 410, 0);         // command of the base's table
  std::vector<std::string> want = {"derived size 0", "derived timer 7", "base timer 7",
                                   "default " + std::to_string(WM_KEYDOWN), "base copy"};
  // The whole record is compared, so a handler that ran twice or an extra default call fails the
  // test as well as a wrong order.
  EXPECT_EQ(derived.calls, want);
}

// The table entry holds the address of this variable, not its value, because the message number is
// known only after registration at run time. It must therefore have static storage.
unsigned helpMsg = 0;

struct HelpWindow : TWindow {
  HelpWindow() : TWindow(nullptr) {}
  int hits = 0;
  // Returning l + 1 tells a handled message from an unhandled one: 41 comes back as 42, while the
  // default gives 0.
  LRESULT EvHelp(WPARAM, LPARAM l) {
    ++hits;
    return l + 1;
  }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
const TResponseEntry HelpWindow::kResponses[] = {OnRegisteredMessage<&helpMsg, &HelpWindow::EvHelp>()};
bool HelpWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

TEST(ResponseTable, RegisteredMessageMatchesItsRunTimeNumber) {
  TApplication app("t");
  HelpWindow w;
  EXPECT_EQ(w.SendMessage(kFirstRegisteredMessage, 0, 41), 0);  // not registered yet
  helpMsg = RegisterWindowMessage("commdlg_help");
  // Registering the same name again must yield the same number, and another name a different one.
  EXPECT_EQ(RegisterWindowMessage("commdlg_help"), helpMsg);
  EXPECT_NE(RegisterWindowMessage("other"), helpMsg);
  EXPECT_EQ(w.SendMessage(helpMsg, 0, 41), 42);
  EXPECT_EQ(w.SendMessage(helpMsg + 1, 0, 41), 0);
  EXPECT_EQ(w.hits, 1);
}

TEST(Messages, PostedMessagesArriveLaterInOrderAndNotAfterTheWindowIsGone) {
  struct W : TWindow {
    W() : TWindow(nullptr) {}
    std::vector<WPARAM> got;
    // Only WM_USER is recorded, so messages that arrive through creating the window do not disturb
    // the expected list.
    LRESULT DefWindowProc(unsigned msg, WPARAM w, LPARAM) override {
      if (msg == WM_USER) got.push_back(w);
      return 0;
    }
  };
  TApplication app("t");
  W w;
  auto* doomed = new W;
  ASSERT_TRUE(w.Create());
  ASSERT_TRUE(doomed->Create());
  w.PostMessage(WM_USER, 1);
  doomed->PostMessage(WM_USER, 9);
  w.PostMessage(WM_USER, 2);
  // Sent, not posted: the handler runs within the call, so 0 is recorded ahead of the 1 and 2
  // already waiting in the queue.
  w.SendMessage(WM_USER, 0);
  // Message 9 is still queued for this window. It has to be dropped, since delivering it would
  // reach a destroyed object.
  delete doomed;
  EXPECT_EQ(w.got, std::vector<WPARAM>{0});
  ui::testing::RunUntil([&] { return w.got.size() == 3; }, 2000);
  EXPECT_EQ(w.got, (std::vector<WPARAM>{0, 1, 2}));
}

// ---- commands through the frame

class App : public TApplication {
 public:
  App() : TApplication("cmd") {}
  int loads = 0;
  bool canGo = false;
  void CmLoad() { ++loads; }
  void CeGo(TCommandEnabler& ce) {
    ce.Enable(canGo);
    ce.SetCheck(canGo ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
  }
  void CmGo() {}
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
const TResponseEntry App::kResponses[] = {
    OnCommand<406, &App::CmLoad>(),
    OnCommand<411, &App::CmGo>(),
    OnEnabler<411, &App::CeGo>(),
};
// The application is the last stop of the route, so its search ends with its own table.
bool App::Find(TEventInfo& ev) { return ev.Search(kResponses); }

class CodeChild : public TMDIChild {
 public:
  explicit CodeChild(TMDIClient& c) : TMDIChild(c, "code") {}
  int views = 0, loads = 0;
  bool viewable = false;
  void CmView() { ++views; }
  void CeView(TCommandEnabler& ce) { ce.Enable(viewable); }
  void CmLoad() { ++loads; }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
// 406 is also in the application's table, which lets a test see who gets it first; 445 is answered
// here alone.
const TResponseEntry CodeChild::kResponses[] = {
    OnCommand<445, &CodeChild::CmView>(),
    OnEnabler<445, &CodeChild::CeView>(),
    OnCommand<406, &CodeChild::CmLoad>(),
};
bool CodeChild::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMDIChild::Find(ev); }

// The members are constructed in order of declaration, so the application exists before the client
// and the frame, and the client before the frame that takes it.
struct CommandRoute : ::testing::Test {
  App app;
  TMDIClient* client = new TMDIClient;
  TDecoratedMDIFrame* frame = new TDecoratedMDIFrame("F", 0, *client);
  void SetUp() override {
    RegisterMenuResource(100, {{"File", 0, {{"Load", 406}, {"Go", 411}, {"Quit", 999}}},
                               {"Edit", 0, {{"Copy", 410}}},
                               {"Window", 0, {{"Tile", CM_TILECHILDREN}}},
                               {"Help", 0, {{"About", 530}}}});
    RegisterMenuResource(200, {{"Code", 0, {{"View", 445}, {"Load", 406}}}});
    // The six counts after the resource number say how many of the menu's popups fall in each
    // group. Here File, Edit, Window and Help fill groups 1, 2, 5 and 6, leaving 3 and 4 free for
    // a child's menu.
    frame->SetMenuDescr(TMenuDescr(100, 1, 1, 0, 0, 1, 1));
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(SW_SHOW);
  }
  // Asks through the frame, as a menu would, without running the command.
  bool Enabled(unsigned id) {
    TCommandEnabler ce(id);
    frame->EvCommandEnable(ce);
    return ce.IsEnabled();
  }
};

TEST_F(CommandRoute, ActiveChildFirstThenApplication) {
  frame->SendMessage(WM_COMMAND, 406);
  EXPECT_EQ(app.loads, 1);
  auto* child = new CodeChild(*client);
  child->SetMenuDescr(TMenuDescr(200, 0, 0, 0, 1, 0, 0));
  ASSERT_TRUE(child->Create());
  // The child becomes active while messages are processed; commands sent earlier could still go
  // past it to the application.
  ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == child; });
  frame->SendMessage(WM_COMMAND, 406);
  frame->SendMessage(WM_COMMAND, 445);
  EXPECT_EQ(child->loads, 1);
  EXPECT_EQ(child->views, 1);
  EXPECT_EQ(app.loads, 1);
}

TEST_F(CommandRoute, EnablersDecideUnansweredCommandsAreDisabled) {
  EXPECT_TRUE(Enabled(406));   // a handler without an enabler
  EXPECT_FALSE(Enabled(411));  // the enabler says no
  app.canGo = true;
  EXPECT_TRUE(Enabled(411));
  EXPECT_FALSE(Enabled(999));  // nobody answers it
  EXPECT_FALSE(Enabled(445));  // only a code window answers it
  auto* child = new CodeChild(*client);
  ASSERT_TRUE(child->Create());
  ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == child; });
  // Still disabled, but for another reason than before: the child now answers 445 and its enabler
  // refuses while viewable is false.
  EXPECT_FALSE(Enabled(445));
  child->viewable = true;
  EXPECT_TRUE(Enabled(445));
}

TEST_F(CommandRoute, PopupRunsEnablersAndChildMenuMergesIntoItsGroup) {
  EXPECT_EQ(ui::testing::MenuBarTitles(*frame), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  auto* child = new CodeChild(*client);
  // The single popup is counted in group 4, so "Code" lands between Edit (group 2) and Window
  // (group 5).
  child->SetMenuDescr(TMenuDescr(200, 0, 0, 0, 1, 0, 0));
  ASSERT_TRUE(child->Create());
  ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == child; });
  EXPECT_EQ(ui::testing::MenuBarTitles(*frame), (std::vector<std::string>{"File", "Edit", "Code", "Window", "Help"}));

  TMenu bar(frame->GetMenu());
  HMENU file = bar.GetSubMenu(0);
  app.canGo = true;
  // Opening a popup sends this message with the popup's handle; the enablers run then, so canGo
  // has to be set beforehand.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  TMenu fileMenu(file);
  EXPECT_TRUE(fileMenu.IsEnabled(406));
  EXPECT_TRUE(fileMenu.IsEnabled(411));
  EXPECT_TRUE(fileMenu.IsChecked(411));
  EXPECT_FALSE(fileMenu.IsEnabled(999));

  child->Destroy();
  delete child;
  // Gives the frame time to process messages before the bar is expected back without "Code".
  ui::testing::RunFor(20);
  EXPECT_EQ(ui::testing::MenuBarTitles(*frame), (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
}

TEST_F(CommandRoute, MenuItemChosenBecomesACommandOfTheFrame) {
  TMenu bar(frame->GetMenu());
  TMenu fileMenu(bar.GetSubMenu(0));
  ASSERT_EQ(fileMenu.GetMenuItemID(0), 406u);
  // The text changes but the command number stays 406, so the renamed item must still reach
  // CmLoad.
  EXPECT_TRUE(fileMenu.ModifyMenu(406, MF_BYCOMMAND, 406, "\x83\x8D\x81\x5B\x83\x68"));  // ロード
  EXPECT_EQ(fileMenu.GetMenuString(0, MF_BYPOSITION), "\x83\x8D\x81\x5B\x83\x68");
  ui::testing::ActivateMenuItem(*frame, 406);
  ui::testing::RunUntil([&] { return app.loads == 1; }, 2000);
  EXPECT_EQ(app.loads, 1);
}

TEST_F(CommandRoute, BarCommandShowsAndHidesItsBar) {
  auto* bar = new TControlBar;
  // The bar's own number doubles as the command that shows or hides it; the frame answers it, with
  // a check mark while the bar is visible.
  bar->Attr.Id = 32041;
  bar->Insert(*new TButtonGadget(406, 406));
  bar->Insert(*new TSeparatorGadget);
  bar->Insert(*new TButtonGadget(411, 411));
  frame->Insert(*bar, TDecoratedMDIFrame::Top);
  ui::testing::RunFor(20);
  EXPECT_TRUE(bar->IsWindowVisible());
  TCommandEnabler ce(32041);
  frame->EvCommandEnable(ce);
  EXPECT_EQ(ce.GetCheck(), TCommandEnabler::Checked);
  frame->SendMessage(WM_COMMAND, 32041);
  EXPECT_FALSE(bar->IsWindowVisible());
  frame->SendMessage(WM_COMMAND, 32041);
  EXPECT_TRUE(bar->IsWindowVisible());

  // Buttons take their state from the enablers during idle time: 406 has a handler and no enabler,
  // while 411 is refused because canGo is still false.
  app.IdleAction(0);
  EXPECT_TRUE(static_cast<TButtonGadget*>(bar->GadgetWithId(406))->IsEnabled());
  EXPECT_FALSE(static_cast<TButtonGadget*>(bar->GadgetWithId(411))->IsEnabled());
}

}  // namespace
