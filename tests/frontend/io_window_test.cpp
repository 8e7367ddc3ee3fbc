// The I/O register window against the board in this process and the shipped definitions: the
// tree, the register reads the selection makes, editing in the detail pane and writing to the
// board, the entry box, the help pane, the splitter, a broken definition file and page copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/dialog_common.h"
#include "frontend/front_state.h"
#include "frontend/io_window.h"
#include "frontend/io_window_entry.h"
#include "frontend/io_window_info.h"
#include "frontend/io_window_panes.h"
#include "frontend/layout.h"
#include "host/codepage.h"
#include "host/dialogs.h"
#include "host/tick.h"
#include "iodef/io_register.h"
#include "iodef/io_reader.h"
#include "tests/iodef/iodef_fixture.h"
#include "tests/target/client_fixture.h"
#include "ui/testing.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {
namespace {

using namespace ui;
using board::IoAccess;
using iodef::IoView;

std::string Cp(const char* utf8) { return host::Utf8ToCp932(utf8); }

class IoWindowTest : public clienttest::OnBoard {
 protected:
  TApplication app{"iowindow"};
  TMDIClient* client = nullptr;
  TDecoratedMDIFrame* frame = nullptr;
  TIOWindow* w = nullptr;
  int beeps = 0;

  void SetUp() override {
    OnBoard::SetUp();
    engine::Eng.DebugAreaSize = 16;
    program::AllocSymbolTables();
    iodeftest::ResetIodefWords();
    setenv("TMP", folder_.path().c_str(), 1);
    iodeftest::WriteFile("VXOV831.IO", iodeftest::ShippedFile());
    BoardConfig.BasePio = {board::kPeripheralBase, true};
    ResetLayout();
    ResetFrontState();
    IoWin = IoWindowWords{};
    RegisterIoWindowResources();
    host::SetBeepHandler([this] { ++beeps; });
    client = new TMDIClient;
    frame = new TDecoratedMDIFrame("frame", 0, *client);
    app.SetMainWindow(frame);
    frame->Attr.W = 1000;
    frame->Attr.H = 700;
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    CloseWindow();
    host::SetBeepHandler(nullptr);
    iodeftest::ResetIodefWords();
    unsetenv("TMP");
    OnBoard::TearDown();
  }
  void Open() {
    w = new TIOWindow(*client, "I/O");
    WindowTable.Windows[kIOWindow] = w;
    ASSERT_TRUE(w->Create());
    w->MoveWindow(0, 0, 900, 420);
    ui::testing::RunFor(50);
    w->UpdateScrollBar(1);
    ui::testing::RunFor(20);
  }
  void CloseWindow() {
    if (!w) return;
    w->CanClose();
    w->Destroy();
    delete w;
    w = nullptr;
    WindowTable.Windows[kIOWindow] = nullptr;
  }
  TIOInfo& Info() { return *w->Info(); }
  static uint16_t NodeId(const char* name) {
    for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
      char text[64];
      iodef::IoNode* n = iodef::IoDefNode(id);
      if (n && iodef::IoDefString(n->name, text, sizeof text) == std::string(name)) return static_cast<uint16_t>(id);
    }
    ADD_FAILURE() << name;
    return 0;
  }
  void Select(const char* name) {
    w->SelectNode(NodeId(name));
    ui::testing::RunFor(20);
    ASSERT_EQ(IoWin.IoCurrentNodeId, NodeId(name));
  }
  std::string Row(uint32_t line) {
    char text[kRowTextSize] = {};
    w->GetRowLine(kSearchRow, line, text, sizeof text);
    return text;
  }
  std::vector<IoAccess> IoLog() {
    std::vector<IoAccess> log;
    board_->Inspect([&](board::Board& b) { log.assign(b.io().log().begin(), b.io().log().end()); });
    return log;
  }
  size_t Reads(const std::vector<IoAccess>& log, uint32_t address) {
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const IoAccess& a) { return !a.write && a.address == address; }));
  }
  // A click on cell (column, row) of the detail pane.
  void Click(int column, int row, bool right = false) {
    const TPoint p(column * Info().CellWidth() + 2, row * Info().LineHeight() + 2);
    Info().SendMessage(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
    if (!right)
      Info().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
  }
  void DoubleClickCell(int column, int row) {
    const TPoint p(column * Info().CellWidth() + 2, row * Info().LineHeight() + 2);
    Info().SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
  }
  // Chooses item `id` of the next pop-up menu.
  static void ChooseInPopup(unsigned id) {
    ui::testing::WhenPopup([id](const std::string&) { EXPECT_TRUE(ui::testing::ChoosePopupItem(id)); });
  }
  // Runs `steps` in the entry box once it is open.
  static void InBox(std::function<void(IOinputDialog&)> steps) {
    ui::testing::WhenModal([steps] {
      auto* box = dynamic_cast<IOinputDialog*>(ui::testing::OpenDialog());
      ASSERT_TRUE(box);
      steps(*box);
    });
  }
  static void TypeInto(IOinputDialog& box, const char* text, unsigned key = VK_RETURN, unsigned mods = 0) {
    box.Edit()->SetText(text);
    ui::testing::PressKey(*box.Edit(), key, mods);
  }
  std::string PaneRow(int row) { return Info().RowText(row); }
  bool Checked(unsigned id) {
    TCommandEnabler ce(id);
    w->EvCommandEnable(ce);
    return ce.GetCheck() == TCommandEnabler::Checked;
  }
};

TEST_F(IoWindowTest, GroupsOpenAndCloseByEnterAndDoubleClickAndLabelsFollowTheNameCommands) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // A fresh project: the two top-level items, the group collapsed.
  ASSERT_EQ(w->LineCount, 2u) << Row(0) << "|" << Row(1);
  EXPECT_NE(Row(1).find("+ ONCHIP"), std::string::npos) << Row(1);
  w->SavedCursorRow = 1;
  w->UpdateScrollBar(1);
  w->SendMessage(WM_CHAR, 13, 1);
  EXPECT_EQ(w->LineCount, 5u);
  EXPECT_NE(Row(1).find("- ONCHIP"), std::string::npos) << Row(1);
  w->SendMessage(WM_CHAR, 13, 1);
  EXPECT_EQ(w->LineCount, 2u);
  const int h = w->CellHeight();
  ui::testing::DoubleClick(*w, TPoint(20, h + h / 2));
  EXPECT_EQ(w->LineCount, 5u);
  ui::testing::DoubleClick(*w, TPoint(20, h / 2));  // the board's text layout item: nothing
  EXPECT_EQ(w->LineCount, 5u);

  // The tree's scroll bar stands at the tree pane's edge once the rows do not fit.
  EXPECT_FALSE(w->ScrollBar()->IsWindowVisible());
  w->MoveWindow(0, 0, 900, 4 * h);
  ui::testing::RunFor(50);
  EXPECT_TRUE(w->ScrollBar()->IsWindowVisible());
  EXPECT_FALSE(w->IsScrollBarVisible(SB_VERT) && !w->ScrollBar()->IsWindowVisible());
  EXPECT_EQ(w->ScrollBar()->GetWindowRect().right, IoTreeWidth());

  EXPECT_TRUE(Checked(kCmIoShowName));
  EXPECT_FALSE(Checked(kCmIoShowTitle));
  w->SendMessage(WM_COMMAND, kCmIoShowTitle);
  EXPECT_NE(Row(1).find(Cp("内蔵周辺装置")), std::string::npos) << Row(1);
  EXPECT_FALSE(Checked(kCmIoShowName));
  EXPECT_TRUE(Checked(kCmIoShowTitle));
  w->SendMessage(WM_COMMAND, kCmIoShowName);
  EXPECT_NE(Row(1).find("ONCHIP"), std::string::npos) << Row(1);
  EXPECT_TRUE(Checked(kCmIoShowName));
}

// The find reads every node, also those inside closed groups, and opens the groups on the way to
// the match; the next find goes on after it, and past the last match reports a miss.
TEST_F(IoWindowTest, FindSearchesClosedGroupsAndOpensTheWayToEachMatch) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(w->LineCount, 2u);
  DialogHistory.FindHistory.AddString("TMC");
  for (const char* name : {"TMCNT", "TMCMP", "TMCTL"}) {
    SCOPED_TRACE(name);
    w->SendMessage(WM_COMMAND, kCmFindNext);
    ui::testing::RunFor(20);
    EXPECT_EQ(IoWin.IoCurrentNodeId, NodeId(name));
    EXPECT_NE(Row(w->CursorLine()).find(name), std::string::npos) << Row(w->CursorLine());
  }
  EXPECT_EQ(w->LineCount, 8u);  // ONCHIP and TIMER open: 2 + 3 groups + 3 timer registers
  engine::Hs.StatusCode = 0;
  w->SendMessage(WM_COMMAND, kCmFindNext);
  EXPECT_EQ(IoWin.IoCurrentNodeId, NodeId("TMCTL"));
  EXPECT_NE(engine::Hs.StatusCode, 0);
  DialogHistory.FindHistory.Clear();
}

// Tab in the tree gives the keyboard to the detail pane (Down then moves the selected field), and
// Tab in the pane gives it back (Down then moves the tree's cursor bar).
TEST_F(IoWindowTest, TabMovesTheKeyboardBetweenTheTreeAndTheDetailPane) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("TMCTL"));
  w->SetFocus();
  ASSERT_EQ(TWindow::GetFocus(), w);
  auto pressOnFocus = [](unsigned key) {
    ui::testing::PressKey(*TWindow::GetFocus(), key);
    ui::testing::RunFor(20);
  };
  pressOnFocus(VK_TAB);
  EXPECT_EQ(IoWin.IoDetailActive, 1);
  EXPECT_EQ(TWindow::GetFocus(), &Info());
  pressOnFocus(VK_DOWN);
  EXPECT_EQ(IoView.IoCurrentRegister.selectedField, 1);
  EXPECT_EQ(IoWin.IoCurrentNodeId, NodeId("TMCTL"));
  pressOnFocus(VK_TAB);
  EXPECT_EQ(IoWin.IoDetailActive, 0);
  EXPECT_EQ(TWindow::GetFocus(), w);
  pressOnFocus(VK_UP);
  EXPECT_EQ(IoWin.IoCurrentNodeId, NodeId("TMCMP"));
}

TEST_F(IoWindowTest, TheSelectionReadsTheRegisterOnceAndRdReadsItAgain) {
  host::UseFakeClock(1000);
  ASSERT_NO_FATAL_FAILURE(Open());
  const size_t before = IoLog().size();
  ASSERT_NO_FATAL_FAILURE(Select("TMCNT"));
  auto after = IoLog();
  EXPECT_EQ(Reads(std::vector<IoAccess>(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()), 0xC000), 1u);
  w->PaintRowNow(w->CursorRow);
  w->Repaint();
  EXPECT_EQ(IoLog().size(), after.size());
  const uint32_t first = IoView.IoCurrentRegister.value;
  char text[16];
  std::snprintf(text, sizeof text, "%08X", first);
  EXPECT_NE(PaneRow(2).find(text), std::string::npos) << PaneRow(2);

  host::AdvanceFakeClock(100);
  Click(26, 2);  // RD
  const uint32_t second = IoView.IoCurrentRegister.value;
  EXPECT_GE(second - first, 100 * board::kTimerCountsPerMs);
  std::snprintf(text, sizeof text, "%08X", second);
  EXPECT_NE(PaneRow(2).find(text), std::string::npos) << PaneRow(2);

  // The receive data is read only when asked for.
  ASSERT_NO_FATAL_FAILURE(Select("SRXD"));
  const uint32_t srxd = IoView.IoCurrentRegister.address1;
  EXPECT_EQ(Reads(IoLog(), srxd), 0u);
  EXPECT_NE(PaneRow(2).find("??"), std::string::npos) << PaneRow(2);
  EXPECT_NE(PaneRow(4).find("???"), std::string::npos) << PaneRow(4);
  Click(26, 2);
  EXPECT_EQ(Reads(IoLog(), srxd), 1u);
  EXPECT_EQ(PaneRow(2).find('?'), std::string::npos) << PaneRow(2);
  EXPECT_EQ(PaneRow(4).find("???"), std::string::npos) << PaneRow(4);
}

// The pane paints only the cells that changed. The titles of TMCNT, TMCMP and TMCTL are katakana
// that share their lead byte, so moving between them changes trail bytes alone: what is painted
// must equal a full repaint of the same content.
TEST_F(IoWindowTest, APaneChangedOnlyInTrailBytesPaintsAsAFullRepaint) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("TMCNT"));
  ASSERT_NE(PaneRow(0).find(Cp("タイマカウンタ")), std::string::npos) << host::Cp932ToUtf8(PaneRow(0));
  for (unsigned key : {VK_DOWN, VK_DOWN, VK_UP, VK_UP}) {
    SCOPED_TRACE(key);
    ui::testing::PressKey(*w, key);
    ui::testing::RunFor(20);
    const ui::testing::TImage painted = ui::testing::GrabClient(Info());
    Info().Update(true);
    const ui::testing::TImage full = ui::testing::GrabClient(Info());
    ASSERT_EQ(painted.pixels.size(), full.pixels.size());
    EXPECT_TRUE(painted.pixels == full.pixels) << host::Cp932ToUtf8(PaneRow(0));
  }
}

TEST_F(IoWindowTest, FieldsValueAndAddressAreEditedThenWrittenToTheBoard) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("ICMSK"));
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  ASSERT_EQ(reg.value, 0x1Fu);
  const int k = reg.nameExcess;

  // The address box: its own text back unchanged, even with the console in decimal.
  engine::Eng.Radix = 10;
  ChooseInPopup(1);
  InBox([](IOinputDialog& box) { TypeInto(box, "0000C012"); });
  Click(12, 1);
  EXPECT_EQ(reg.address1, 0xC012u);
  EXPECT_EQ(beeps, 0);

  // MTOV (field 1) by its value pop-up: the first value name ("許可", value-name index 0).
  const iodef::IoField mtov = *iodef::IoDefField(1);
  ASSERT_EQ(mtov.firstValue, 0u);
  ChooseInPopup(1);
  Click(k + 20, mtov.row);
  EXPECT_EQ(reg.value, 0x1Eu);
  EXPECT_TRUE(Info().ValueChanged());

  // MTCM (field 2) by a double click on its bit.
  const iodef::IoField mtcm = *iodef::IoDefField(2);
  Click(3, mtcm.row);
  ASSERT_EQ(reg.selectedField, 2u);
  const int bit1 = 37 + 14 + 14 / 4;  // bit 1 of a word register
  DoubleClickCell(bit1, 2);
  EXPECT_EQ(reg.value, 0x1Cu);

  // The value field: too wide refused with a beep (Esc then leaves it); Up cancels too;
  // Ctrl+Enter confirms.
  const iodef::IoField mask = *iodef::IoDefField(0);
  ChooseInPopup(1);
  InBox([this](IOinputDialog& box) {
    TypeInto(box, "-1");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(ui::testing::OpenDialog(), &box);
    ui::testing::PressKey(*box.Edit(), VK_ESCAPE);
  });
  Click(k + 20, mask.row);
  EXPECT_EQ(reg.value, 0x1Cu);
  ChooseInPopup(1);
  InBox([](IOinputDialog& box) { TypeInto(box, "3", VK_UP); });
  Click(k + 20, mask.row);
  EXPECT_EQ(reg.value, 0x1Cu);
  ChooseInPopup(1);
  InBox([](IOinputDialog& box) { TypeInto(box, "3", VK_RETURN, MK_CONTROL); });
  Click(k + 20, mask.row);
  EXPECT_EQ(reg.value, 0x03u);

  // The whole value: above FFFF refused, then 0013; Down cancels.
  ChooseInPopup(1);
  InBox([this](IOinputDialog& box) {
    TypeInto(box, "-1");
    EXPECT_EQ(beeps, 2);
    TypeInto(box, "0013");
  });
  Click(12, 2);
  EXPECT_EQ(reg.value, 0x13u);
  ChooseInPopup(1);
  InBox([](IOinputDialog& box) { TypeInto(box, "0001", VK_DOWN); });
  Click(12, 2);
  EXPECT_EQ(reg.value, 0x13u);

  // WR: one write of the register's size at its address, the value read back.
  const size_t mark = IoLog().size();
  Click(22, 2);
  auto log = IoLog();
  std::vector<IoAccess> fresh(log.begin() + static_cast<std::ptrdiff_t>(mark), log.end());
  ASSERT_GE(fresh.size(), 2u);
  EXPECT_TRUE(fresh[0].write);
  EXPECT_EQ(fresh[0].size, 2u);
  EXPECT_EQ(fresh[0].address, 0xC012u);
  EXPECT_EQ(fresh[0].value, 0x13u);
  EXPECT_FALSE(fresh[1].write);
  EXPECT_EQ(fresh[1].address, 0xC012u);
  EXPECT_FALSE(Info().ValueChanged());
  char text[8];
  std::snprintf(text, sizeof text, "%04X", IoView.IoCurrentRegister.value & 0xFFFF);
  EXPECT_NE(PaneRow(2).find(text), std::string::npos) << PaneRow(2);
}

TEST_F(IoWindowTest, AValueTooWideForAFieldWithAFullInputMaskIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("STXD"));
  const iodef::IoField f = *iodef::IoDefField(0);
  const uint32_t before = IoView.IoCurrentRegister.value;
  ChooseInPopup(1);
  InBox([this](IOinputDialog& box) {
    TypeInto(box, "-1");
    EXPECT_EQ(beeps, 1);
    ui::testing::PressKey(*box.Edit(), VK_ESCAPE);
  });
  Click(IoView.IoCurrentRegister.nameExcess + 20, f.row);
  EXPECT_EQ(IoView.IoCurrentRegister.value, before);
}

TEST(IoInputFormat, TheFormatTextGivesRadixOffsetAndMask) {
  struct Case {
    const char* text;
    int radix, offset;
    uint32_t mask;
  } cases[] = {
      {"", 16, 0, 0xFFFFFFFF},     {"H", 16, 0, 0xFFFFFFFF},  {"d", 10, 0, 0xFFFFFFFF}, {"D:4-7", 10, 4, 0xF},
      {"H:0-4", 16, 0, 0x1F},      {"H:0-31", 16, 0, 0xFFFFFFFF}, {"D:7-4", 10, 0, 0xFFFFFFFF},
      {"D:4-32", 10, 0, 0xFFFFFFFF}, {"X:1-2", 16, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    IoInputFormat f = ParseGetFormat(c.text);
    EXPECT_EQ(f.radix, c.radix) << c.text;
    EXPECT_EQ(f.offset, c.offset) << c.text;
    EXPECT_EQ(f.mask, c.mask) << c.text;
  }
}

// A small definition file: a register with an input format D:4-7, and room for an error on line 12.
std::string SmallFile(bool broken) {
  std::string text =
      "$G : \"group\" = {\r\n"                                 // 1
      "  R : \"reg\" = {\r\n"                                  // 2
      "    address 0xC004;\r\n"                                // 3
      "    size long;\r\n"                                     // 4
      "    default 0;\r\n"                                     // 5
      "    valid 0xFFFFFFFF, 0xFFFFFFFF;\r\n"                  // 6
      "  }, {\r\n"                                             // 7
      "    value (4-7) \"F\" = put:[%3d], get:[D:4-7];\r\n"     // 8
      "    help = \"one\",\r\n"                                // 9
      "           \"two\";\r\n"                                // 10
      "  };\r\n"                                               // 11
      "  S : \"second\" = {\r\n"                               // 12
      "    address 0xC008;\r\n"
      "    size byte;\r\n"
      "  }, {\r\n"
      "    flag (0) \"B\" = 0 : \"off\", 1 : \"on\";\r\n"
      "  };\r\n"
      "};\r\n";
  if (broken) text.replace(text.find("  S : \"second\""), 2, "  ;");
  return text;
}

TEST_F(IoWindowTest, AnInputFormatTakesItsBitsAndTheHelpPaneShowsTheFieldsLines) {
  iodeftest::WriteFile("VXOV831.IO", SmallFile(false));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("R"));
  const iodef::IoField f = *iodef::IoDefField(0);
  const int k = IoView.IoCurrentRegister.nameExcess;
  ChooseInPopup(1);
  InBox([this](IOinputDialog& box) {
    TypeInto(box, "300");
    EXPECT_EQ(beeps, 1);
    TypeInto(box, "80");
  });
  Click(k + 20, f.row);
  EXPECT_EQ(IoView.IoCurrentRegister.value, 0x50u);

  // Help of the selected field from the context menu; the close box only hides the pane.
  ChooseInPopup(1);
  Click(3, f.row, true);
  TIOHelp* help = w->Help();
  ASSERT_TRUE(help && help->IsWindowVisible());
  EXPECT_EQ(help->GetCaption(), "F");
  help->UpdateWindow();
  ui::testing::RunFor(20);
  EXPECT_EQ(help->LinesDrawn, 2);
  const TRect anchor = help->GetWindowRect();
  help->MoveWindow(anchor.left + 40, anchor.top + 30, 200, 80);
  ui::testing::RunFor(20);
  const TRect moved = help->GetWindowRect();
  ChooseInPopup(1);
  Click(3, f.row, true);
  EXPECT_EQ(help->GetWindowRect().left, moved.left);  // a pane the user moved stays
  ui::testing::UserCloses(*help);
  ui::testing::RunFor(20);
  ASSERT_EQ(w->Help(), help);
  EXPECT_FALSE(help->IsWindowVisible());
  EXPECT_EQ(help->HelpPosition, 0u);
  ChooseInPopup(1);
  Click(3, f.row, true);
  EXPECT_TRUE(help->IsWindowVisible());
  EXPECT_EQ(help->GetWindowRect().left, anchor.left);  // back at the anchor
}

// A value field's entry box is as wide as the widest value the field takes in its input format,
// however short the value shown: typing is not cut short.
TEST_F(IoWindowTest, AValueFieldsEntryTakesTheWidestValueOfItsBits) {
  iodeftest::WriteFile("VXOV831.IO",
                       "R : \"reg\" = {\r\n"
                       "  address 0xC004;\r\n"
                       "  size long;\r\n"
                       "  valid 0xFFFFFFFF, 0xFFFFFFFF;\r\n"
                       "}, {\r\n"
                       "  value (4-7) \"F\" = put:[%d], get:[D:4-7];\r\n"
                       "  value (8-19) \"G\" = put:[%X], get:[H];\r\n"
                       "};\r\n");
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("R"));
  const int k = IoView.IoCurrentRegister.nameExcess;
  const struct {
    int field;
    const char* typed;
    uint32_t value;
  } cases[] = {{0, "80", 0x50}, {0, "240", 0xF0}, {1, "FFF", 0xFFF00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseInPopup(1);
    InBox([this, &c](IOinputDialog& box) {
      ui::testing::TypeText(*box.Edit(), c.typed);
      EXPECT_EQ(box.Edit()->GetText(), c.typed);
      ui::testing::PressKey(*box.Edit(), VK_RETURN);
      if (beeps > 0) ui::testing::PressKey(*box.Edit(), VK_ESCAPE);  // refused: the box stays open
    });
    Click(k + 20, iodef::IoDefField(static_cast<uint32_t>(c.field))->row);
    EXPECT_EQ(IoView.IoCurrentRegister.value & ((c.field == 0) ? 0xF0u : 0xFFF00u), c.value);
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(IoWindowTest, ABrokenDefinitionFileShowsItsLineAndAReloadShowsTheMendedTree) {
  iodeftest::WriteFile("VXOV831.IO", SmallFile(true));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(w->LineCount, 0u);
  Info().Update(true);
  EXPECT_EQ(Info().ErrorShown.rfind("VXOV831.IO:12: '}' ", 0), 0u) << Info().ErrorShown;
  EXPECT_NE(Info().ErrorShown.find(iodef::IoDefErrorText(iodef::kIoErrMissing)), std::string::npos)
      << host::Cp932ToUtf8(Info().ErrorShown);
  iodeftest::WriteFile("VXOV831.IO", SmallFile(false));
  w->SendMessage(WM_COMMAND, kCmIoReload);
  EXPECT_EQ(w->LineCount, 1u);
  Info().Update(true);
  EXPECT_EQ(Info().ErrorShown, "");
}

TEST_F(IoWindowTest, PageCopyPutsRowsWithTheCurrentValueMarked) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("TMCTL"));
  Info().CopyPage();
  std::string text;
  ASSERT_TRUE(GetClipboardText(text));
  EXPECT_NE(text.find("TMCTL"), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_NE(text.find(Cp("_保持")), std::string::npos) << host::Cp932ToUtf8(text);
  EXPECT_NE(text.find(Cp(" クリア")), std::string::npos) << host::Cp932ToUtf8(text);
  EXPECT_EQ(text.find(Cp("_クリア")), std::string::npos);
}

TEST_F(IoWindowTest, TheSplitterStopsAtItsLimitsAndTheWidthAndSelectionSurviveAReopen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(Select("TMCNT"));
  TIOSeparater& s = *w->Separater();
  const int width = w->GetClientRect().Width();
  const uint16_t start = IoTreeWidth();
  ASSERT_GT(start, 0);
  auto drag = [&](int toX) {
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    const int x = toX - s.GetWindowRect().left;
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<unsigned>(static_cast<int16_t>(x)), 5));
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<unsigned>(static_cast<int16_t>(x)), 5));
  };
  // A click without a move keeps the width.
  s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  s.SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(IoTreeWidth(), start);
  drag(-500);
  EXPECT_EQ(IoTreeWidth(), SplitterMinimumX());
  drag(width + 500);
  EXPECT_EQ(IoTreeWidth(), SplitterMaximumX(width));
  drag(300);
  EXPECT_EQ(IoTreeWidth(), 300);
  EXPECT_EQ(Info().GetWindowRect().left, 300 + kIoSplitterWidth);

  // The project file keeps both words; a new window opens with them.
  const std::string lines = FormatSettingLines(false, false, true, false);
  char tail[64];
  std::snprintf(tail, sizeof tail, ",%d,300]", IoStateWord());
  EXPECT_NE(lines.find(tail), std::string::npos) << lines;
  const uint16_t selected = NodeId("TMCNT");
  EXPECT_EQ(IoStateWord() & 0x3FFF, selected);
  CloseWindow();
  iodeftest::ResetIodefWords();
  BoardConfig.BasePio = {board::kPeripheralBase, true};
  ApplyLayoutLine(kOptWinStatusKey, ("=[0,0,0,0,0," + std::to_string(IoStateWord()) + ",300]").c_str());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(IoWin.IoCurrentNodeId, selected);
  EXPECT_EQ(IoTreeWidth(), 300);
}

// Without a width of the user's, a window opened narrow (as with another window's rectangle)
// still shows every name of the tree whole beside its scroll bar.
TEST_F(IoWindowTest, ATreeWithoutAChosenWidthShowsItsLongestNameWhole) {
  Layout.Records[kIOWindow].left = 0;
  Layout.Records[kIOWindow].right = 300;
  SetIoTreeWidth(0);
  w = new TIOWindow(*client, "I/O");
  WindowTable.Windows[kIOWindow] = w;
  ASSERT_TRUE(w->Create());
  ui::testing::RunFor(50);
  size_t widest = 0;
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
    char label[kRowTextSize];
    widest = std::max(widest, std::strlen(iodef::FormatIoNodeLabel(id, label, sizeof label, 0)));
  }
  ASSERT_GE(widest, std::string("      *TMCNT").size());
  EXPECT_GE(w->ScrollBar()->GetWindowRect().left, static_cast<int>(widest) * w->CellWidth());
  EXPECT_LE(IoTreeWidth(), SplitterMaximumX(w->GetClientRect().Width()));
}

TEST_F(IoWindowTest, ATreeWidthOfZeroOrPastTheWindowOpensWithBothPanesUsable) {
  for (int stored : {0, 5000}) {
    SCOPED_TRACE(stored);
    SetIoTreeWidth(static_cast<uint16_t>(stored));
    ASSERT_NO_FATAL_FAILURE(Open());
    const int width = w->GetClientRect().Width();
    const TRect info = Info().GetWindowRect();
    EXPECT_GE(IoTreeWidth(), SplitterMinimumX());
    EXPECT_LE(IoTreeWidth(), SplitterMaximumX(width));
    EXPECT_GT(info.Width(), 0);
    EXPECT_LT(info.left, width);
    CloseWindow();
  }
}

}  // namespace
}  // namespace frontend
