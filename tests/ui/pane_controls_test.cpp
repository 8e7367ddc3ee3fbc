// The controls the I/O window's panes are built from: a scroll-bar control that reports to its
// parent and can stand in for the window's own bar, pop-up menus built at run time, a top-level
// pane whose close box can be refused, and the captionless entry box whose edit stops at its
// width.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

class Host : public TMDIChild {
 public:
  explicit Host(TMDIClient& c) : TMDIChild(c, "host") { Attr.Style |= WS_VSCROLL; }
  std::vector<std::pair<unsigned, HWND>> scrolls;
  void EvVScroll(unsigned code, unsigned, HWND control) { scrolls.push_back({code, control}); }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
const TResponseEntry Host::kResponses[] = {OnMessage<WM_VSCROLL, &Host::EvVScroll>()};
bool Host::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMDIChild::Find(ev); }

class Pane : public TWindow {
 public:
  explicit Pane(TWindow* parent) : TWindow(parent, "pane") { Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU; }
  bool refuse = true;
  int asked = 0;
  bool CanClose() override {
    ++asked;
    if (refuse) ShowWindow(SW_HIDE);
    return !refuse;
  }
};

struct PaneControls : uitest::AppFixture {
  Host* host = nullptr;
  void SetUp() override {
    MakeFrame();
    host = new Host(*client);
    ASSERT_TRUE(host->Create());
    host->MoveWindow(0, 0, 400, 300);
    ui::testing::RunFor(20);
  }
};

TEST_F(PaneControls, AScrollBarControlReportsToItsParentAndStandsInForTheWindowsBar) {
  auto* bar = new TScrollBar(host, 100, 10, 0, 16, 200);
  ASSERT_TRUE(bar->Create());
  host->UseScrollBarControl(bar);
  host->SetScrollRange(SB_VERT, 0, 1000);
  host->SetScrollPos(SB_VERT, 250);
  EXPECT_EQ(bar->GetPosition(), 250);
  host->ShowScrollBar(SB_VERT, false);
  EXPECT_FALSE(bar->IsWindowVisible());
  host->ShowScrollBar(SB_VERT, true);
  EXPECT_TRUE(bar->IsWindowVisible());
  ui::testing::MouseDown(*bar, TPoint(8, 130));  // a click below the thumb: a page down
  ui::testing::MouseUp(*bar, TPoint(8, 130));
  ASSERT_FALSE(host->scrolls.empty());
  EXPECT_EQ(host->scrolls.front().first, static_cast<unsigned>(SB_PAGEDOWN));
  EXPECT_EQ(host->scrolls.front().second, bar);
}

TEST_F(PaneControls, APopupMenuAnswersTheItemChosenOrZero) {
  TPopupMenu menu;
  menu.AppendMenu(MF_STRING, 1, "one");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_GRAYED, 2, "two");
  menu.AppendMenu(MF_CHECKED, 3, "three");
  std::vector<ui::testing::PopupItem> items;
  ui::testing::WhenPopup([&](const std::string&) {
    items = ui::testing::OpenPopupItems();
    EXPECT_FALSE(ui::testing::ChoosePopupItem(2));
    EXPECT_TRUE(ui::testing::ChoosePopupItem(3));
  });
  EXPECT_EQ(menu.TrackPopupMenuReturn(10, 10), 3u);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_FALSE(items[1].enabled);
  EXPECT_TRUE(items[2].checked);
  ui::testing::WhenPopup([](const std::string&) {});  // closed without a choice
  EXPECT_EQ(menu.TrackPopupMenuReturn(10, 10), 0u);
}

TEST_F(PaneControls, ATopLevelPanesCloseBoxAsksCanClose) {
  auto* pane = new Pane(host);
  ASSERT_TRUE(pane->Create());
  pane->ShowWindow(SW_SHOW);
  ui::testing::UserCloses(*pane);
  EXPECT_EQ(pane->asked, 1);
  EXPECT_TRUE(pane->IsWindow());
  EXPECT_FALSE(pane->IsWindowVisible());
  pane->ShowWindow(SW_SHOW);
  pane->refuse = false;
  ui::testing::UserCloses(*pane);
  EXPECT_FALSE(pane->IsWindow());
  ui::testing::RunFor(20);  // the closed pane goes for good
}

class Box : public TDialog {
 public:
  Box(TWindow* parent) : TDialog(parent, 990) { edit = new TEdit(this, 1, 40); }
  void SetupWindow() override {
    TDialog::SetupWindow();
    MoveWindow(100, 100, 60, 24);
  }
  TEdit* edit;
};

TEST_F(PaneControls, AFixedEditStopsTypingWhenTheTextFillsIt) {
  RegisterDialogResource(990, {nullptr, {{ControlKind::FixedEdit, 1, "", 0, 0}}, true});
  Box box(host);
  std::string typed;
  ui::testing::WhenModal([&] {
    ui::testing::TypeText(*box.edit, "123456789012345678901234567890");
    typed = box.edit->GetText();
    ui::testing::PressKey(*box.edit, VK_ESCAPE);
  });
  const int result = box.Execute();
  EXPECT_EQ(result, IDCANCEL) << typed;
  EXPECT_GT(typed.size(), 2u);
  EXPECT_LT(typed.size(), 10u);  // 60 pixels hold a few characters, not thirty
}

}  // namespace
