// Keys, characters and mouse clicks as messages; system commands of MDI children.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/codepage.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

// Records the input, system command and activation messages that reach an MDI child, so tests can
// compare them with the keys, clicks and title bar actions they simulate. Most are noted in
// DefWindowProc, on their way to the default handling, while WM_MDIACTIVATE is noted by a handler
// found through the response table. Only picks one kind out of the shared list in order of
// arrival. The fixture waits until the window is active and then empties the list, so a test sees
// only what it caused itself.
class InputWindow : public TMDIChild {
 public:
  InputWindow(TMDIClient& c, bool doubleClicks) : TMDIChild(c, "input"), doubleClicks_(doubleClicks) {}
  std::vector<TMessage> seen;
  bool closeBecomesMinimise = false;
  bool ctrlHeld = false;  // as GetKeyState told the last key down
  LRESULT DefWindowProc(unsigned msg, WPARAM w, LPARAM l) override {
    // The high bit of GetKeyState means the key is down. It is read while the message is handled,
    // so it shows the state that belongs to this key.
    if (msg == WM_KEYDOWN) ctrlHeld = GetKeyState(VK_CONTROL) & 0x8000;
    switch (msg) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_CHAR:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_SYSCOMMAND: seen.push_back({msg, w, l}); break;
      default: break;
    }
    // The low four bits of a system command are used by the system itself, so they are masked off
    // before comparing.
    if (msg == WM_SYSCOMMAND && (w & 0xFFF0) == SC_CLOSE && closeBecomesMinimise) {
      // Posted, not sent, so the minimise arrives as a later message, after the close already in
      // the list. Returning 0 keeps the default handling from closing the window.
      PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
      return 0;
    }
    return TMDIChild::DefWindowProc(msg, w, l);
  }
  std::vector<TMessage> Only(unsigned msg) const {
    std::vector<TMessage> out;
    for (const auto& m : seen)
      if (m.msg == msg) out.push_back(m);
    return out;
  }
  // Without CS_DBLCLKS the second press of a double click comes as an ordinary button down.
  void GetWindowClass(TWindowClass& wc) override { wc.style = doubleClicks_ ? CS_DBLCLKS : 0; }
  void EvMDIActivate(HWND activated, HWND deactivated) {
    // Stored as the message itself carries it: the window losing activation in wParam, the one
    // gaining it in lParam.
    seen.push_back({WM_MDIACTIVATE, reinterpret_cast<WPARAM>(deactivated), reinterpret_cast<LPARAM>(activated)});
    TMDIChild::EvMDIActivate(activated, deactivated);
  }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];

 private:
  bool doubleClicks_;
};
const TResponseEntry InputWindow::kResponses[] = {OnMessage<WM_MDIACTIVATE, &InputWindow::EvMDIActivate>()};
// Own entries first, then the base, which still handles all other events.
bool InputWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMDIChild::Find(ev); }

struct Input : uitest::AppFixture {
  InputWindow* w = nullptr;
  void SetUp() override {
    MakeFrame();
    w = new InputWindow(*client, true);
    ASSERT_TRUE(w->Create());
    // Creation brings messages of its own; they must have arrived before the list is cleared.
    ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == w; });
    w->seen.clear();
  }
};

TEST_F(Input, KeysArriveWithVirtualKeyCodesAndCharactersAsCp932Bytes) {
  ui::testing::PressKey(*w, VK_F5);
  ui::testing::PressKey(*w, VK_PRIOR);
  ui::testing::PressKey(*w, 'Q', MK_CONTROL);
  ui::testing::PressKey(*w, VK_ESCAPE);
  ui::testing::PressKey(*w, VK_RETURN);
  ui::testing::TypeText(*w, "a漢");
  auto downs = w->Only(WM_KEYDOWN);
  ASSERT_GE(downs.size(), 5u);
  EXPECT_EQ(downs[0].wParam, VK_F5);
  EXPECT_EQ(downs[1].wParam, VK_PRIOR);
  EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(downs[3].wParam, VK_ESCAPE);
  // Five pressed keys and two typed characters, less the kanji: 6 key-ups.
  EXPECT_EQ(w->Only(WM_KEYUP).size(), 5u + 2u - 1u);  // the typed "漢" has no key of its own
  std::string kanji = host::Utf8ToCp932("漢");
  std::vector<WPARAM> chars;
  for (const auto& m : w->Only(WM_CHAR)) chars.push_back(m.wParam);
  // F5 and Page Up give no character. Ctrl+Q gives 17, the place of Q in the alphabet, and the
  // kanji comes as two messages, one per byte. The casts keep bytes above 127 from turning
  // negative.
  std::vector<WPARAM> want = {17, 27, 13, 'a', static_cast<unsigned char>(kanji[0]), static_cast<unsigned char>(kanji[1])};
  EXPECT_EQ(chars, want);
}

TEST_F(Input, AltKeysAndF10AreSystemKeysCtrlAltIsNot) {
  ui::testing::PressKey(*w, VK_F10);
  ui::testing::PressKey(*w, VK_F6, ui::testing::kAlt);
  ui::testing::PressKey(*w, 'W', MK_CONTROL | ui::testing::kAlt);
  auto sys = w->Only(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam, VK_F10);
  EXPECT_EQ(sys[1].wParam, VK_F6);
  ASSERT_EQ(w->Only(WM_KEYDOWN).size(), 1u);
  // Ctrl+Alt+W counts as an ordinary key, and it yields no character either.
  EXPECT_EQ(w->Only(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>('W'));
  EXPECT_TRUE(w->Only(WM_CHAR).empty());
}

TEST_F(Input, DoubleClickNeedsTheClassStyle) {
  ui::testing::MouseDown(*w, {17, 35}, false, MK_SHIFT);
  ui::testing::MouseUp(*w, {17, 35});
  auto downs = w->Only(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 17);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 35);
  // The state in wParam includes the button just pressed, not only Shift.
  EXPECT_EQ(downs[0].wParam, MK_LBUTTON | MK_SHIFT);
  ui::testing::DoubleClick(*w, {5, 5});
  EXPECT_EQ(w->Only(WM_LBUTTONDBLCLK).size(), 1u);

  auto* plain = new InputWindow(*client, false);
  ASSERT_TRUE(plain->Create());
  ui::testing::DoubleClick(*plain, {5, 5});
  EXPECT_TRUE(plain->Only(WM_LBUTTONDBLCLK).empty());
  // Both presses of the double click arrive as plain button downs.
  EXPECT_EQ(plain->Only(WM_LBUTTONDOWN).size(), 2u);
}

TEST_F(Input, TitleBarCloseAndMinimiseGoThroughSystemCommands) {
  w->closeBecomesMinimise = true;
  ui::testing::UserCloses(*w);
  // The close only posts the minimise, so the loop must run before the window becomes an icon.
  ui::testing::RunUntil([&] { return w->IsIconic(); }, 2000);
  EXPECT_TRUE(w->IsWindow());
  EXPECT_TRUE(w->IsIconic());
  auto sys = w->Only(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam & 0xFFF0, SC_CLOSE);
  EXPECT_EQ(sys[1].wParam & 0xFFF0, SC_MINIMIZE);

  // Brings the window back to normal and forgets the earlier commands, so that exactly one
  // maximise can be counted.
  w->ShowWindow(SW_RESTORE);
  w->seen.clear();
  ui::testing::UserSetsState(*w, ui::testing::kMaximized);
  ui::testing::RunUntil([&] { return !w->Only(WM_SYSCOMMAND).empty(); }, 2000);
  EXPECT_TRUE(w->IsZoomed());
  ASSERT_EQ(w->Only(WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(w->Only(WM_SYSCOMMAND)[0].wParam & 0xFFF0, SC_MAXIMIZE);
}

TEST_F(Input, ActivationTellsBothChildren) {
  auto* second = new InputWindow(*client, true);
  ASSERT_TRUE(second->Create());
  ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == second; });
  ASSERT_EQ(w->Only(WM_MDIACTIVATE).size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(w->Only(WM_MDIACTIVATE)[0].lParam), second);
  // The latest message is taken, since the new window's list was not cleared after it was created.
  EXPECT_EQ(reinterpret_cast<HWND>(second->Only(WM_MDIACTIVATE).back().wParam), w);
  w->BringWindowToTop();
  EXPECT_EQ(client->GetActiveMDIChild(), w);
  // A box over the frame leaves the active child as it is.
  second->seen.clear();
  // Set up before the box opens, because MessageBox does not return until it is answered.
  ui::testing::WhenModal([] { ui::testing::AnswerMessageBox(IDOK); });
  MessageBox(frame, "x", "y", MB_OK);
  EXPECT_EQ(client->GetActiveMDIChild(), w);
  EXPECT_TRUE(second->Only(WM_MDIACTIVATE).empty());
}

TEST_F(Input, CtrlTabReachesTheActiveWindowWithCtrlHeld) {
  auto* second = new InputWindow(*client, true);
  ASSERT_TRUE(second->Create());
  ASSERT_TRUE(ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == second; }));
  for (unsigned mods : {unsigned{MK_CONTROL}, unsigned{MK_CONTROL | MK_SHIFT}}) {
    SCOPED_TRACE(mods);
    second->seen.clear();
    ui::testing::PressKey(*second, VK_TAB, mods);
    ui::testing::PressKey(*second, VK_CONTROL);  // the Ctrl key let go
    ui::testing::RunFor(50);
    auto downs = second->Only(WM_KEYDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs[0].wParam, VK_TAB);
    EXPECT_TRUE(second->Only(WM_CHAR).empty());
    // The toolkit must not switch children by itself on Ctrl+Tab.
    EXPECT_EQ(client->GetActiveMDIChild(), second);  // the window decides where Ctrl+Tab goes
  }
  ui::testing::PressKey(*second, VK_TAB, MK_CONTROL);
  EXPECT_TRUE(second->ctrlHeld);
  // Tab without Ctrl must clear the flag again, which shows that the key state does not stick.
  ui::testing::PressKey(*second, VK_TAB);
  EXPECT_FALSE(second->ctrlHeld);
}

TEST_F(Input, CascadeKeepsEveryWindowUsableOneTitleBarApart) {
  std::vector<InputWindow*> all = {w, new InputWindow(*client, true), new InputWindow(*client, true)};
  for (size_t i = 1; i < all.size(); ++i) {
    // Two windows start at the same corner, 60 pixels square, so the sizes checked below can only
    // come from the cascade.
    all[i]->Attr.X = all[i]->Attr.Y = 0;
    all[i]->Attr.W = all[i]->Attr.H = 60;
    ASSERT_TRUE(all[i]->Create());
  }
  TMDIChild* active = all.back();
  ASSERT_TRUE(ui::testing::RunUntil([&] { return client->GetActiveMDIChild() == active; }));
  // A maximised child is the hard case: the cascade has to restore it before placing it.
  active->ShowWindow(SW_MAXIMIZE);
  ui::testing::RunFor(100);
  client->CascadeChildren();
  ui::testing::RunFor(50);
  TRect room = client->GetClientRect();
  std::vector<TRect> rects;
  for (InputWindow* c : all) {
    EXPECT_FALSE(c->IsZoomed());
    rects.push_back(c->GetWindowRect());
  }
  // Sorted from left to right, so the checks don't depend on which child the cascade places first.
  std::sort(rects.begin(), rects.end(), [](const TRect& a, const TRect& b) { return a.left < b.left; });
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE(i);
    // Equal left and top put each window on the diagonal from the client's corner.
    EXPECT_EQ(rects[i].left, rects[i].top);
    EXPECT_EQ(rects[i].Width(), rects[0].Width());
    EXPECT_EQ(rects[i].Height(), rects[0].Height());
    EXPECT_GE(rects[i].Width(), room.Width() / 2);
    EXPECT_GE(rects[i].Height(), room.Height() / 2);
    EXPECT_LE(rects[i].right, room.right);
    EXPECT_LE(rects[i].bottom, room.bottom);
    if (i > 0) {
      // A step of at least a caption's height leaves the title bar of the window behind in view.
      EXPECT_GE(rects[i].left - rects[i - 1].left, GetSystemMetrics(SM_CYCAPTION));
    }
  }
  EXPECT_EQ(client->GetActiveMDIChild(), active);
  EXPECT_EQ(active->GetWindowRect(), rects.back());  // the active one in front, furthest in
}

}  // namespace
