// The memory window against the simulated board: the address dialog, units and radix, the data
// entry dialog writing to the board, a whole 4 GB map range, and how many rows a move reads.
#include <algorithm>
#include <cctype>
#include <functional>

#include "frontend/command_ids.h"
#include "frontend/memory_dialogs.h"
#include "frontend/memory_window.h"
#include "tests/frontend/list_window_fixture.h"
#include "ui/dialog.h"

using namespace target;

namespace frontend {
namespace {

// Counts the lines the window formats.
class CountingMemoryWindow : public TMemoryWindow {
 public:
  using TMemoryWindow::TMemoryWindow;
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override {
    ++fetched;
    return TMemoryWindow::GetRowLine(row, line, buffer, size);
  }
  int fetched = 0;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

class MemoryWindowTest : public ListWindows {
 protected:
  CountingMemoryWindow* memory = nullptr;

  void SetUp() override {
    ListWindows::SetUp();
    FrameHook.CreateWindow = [](int n, ui::TMDIClient& client, const char* title) -> TOVWindow* {
      if (n == kMemoryWindow) return new CountingMemoryWindow(client, title);
      return CreateListWindow(n, client, title);
    };
  }
  // wholeMap: the board's configuration maps the whole address space as one range.
  void StopAtMain(bool wholeMap = false) {
    if (wholeMap) {
      CopyProject();
      std::ofstream(dir / "VXODEBUG.CFG", std::ios::binary | std::ios::trunc)
          << "MAP 0,FFFFFFFF\r\nINIT_PC FE000000\r\nINIT_SP FE0F7FF0\r\nBASE_PIO C000\r\n";
      std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
      StartBoard();
      ASSERT_NO_FATAL_FAILURE(Start());
      ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
    } else {
      ASSERT_NO_FATAL_FAILURE(LoadAndStopAtMain());
    }
    ASSERT_NO_FATAL_FAILURE(Type("BP main\r"));
    ASSERT_NO_FATAL_FAILURE(Type("G\r"));
    memory = dynamic_cast<CountingMemoryWindow*>(WindowTable.Windows[kMemoryWindow]);
    ASSERT_TRUE(memory);
    Activate(*memory);
  }
  void Char(unsigned ch) { memory->SendMessage(ui::WM_CHAR, ch, 1); }
  // The address dialog as the user fills it in: A, the address and the count, OK.
  void GoTo(const char* address, const char* columns = nullptr) {
    ui::testing::WhenModal([=] {
      ui::TDialog* open = ui::testing::OpenDialog();
      ASSERT_TRUE(open);
      open->SetDlgItemText(100, address);
      if (columns) open->SetDlgItemText(101, columns);
      open->ClickButton(ui::IDOK);
      if (open->IsWindow()) open->ClickButton(ui::IDCANCEL);  // refused: the test sees the view unchanged
    });
    Char('A');
    ui::testing::RunFor(50);
  }
  std::string CursorText() { return Lower(Line(*memory, memory->CursorLine())); }
  std::string TopText() { return Lower(Line(*memory, memory->TopLine)); }
};

TEST_F(MemoryWindowTest, AddressUnitsAndDataEntryFollowTheBoard) {
  ASSERT_NO_FATAL_FAILURE(StopAtMain());
  GoTo("FE001000");
  EXPECT_EQ(CursorText().substr(0, 23), "fe001000   29 00 00 00 ") << CursorText();
  EXPECT_EQ(memory->ItemIndex, 0);

  // W keeps the top line's address and puts the cursor on the first unit.
  const std::string top = TopText().substr(0, 8);
  Key(*memory, ui::VK_RIGHT);
  Char('W');
  EXPECT_EQ(TopText().substr(0, 8), top);
  EXPECT_EQ(memory->ItemIndex, 0);
  EXPECT_EQ(memory->DumpLayout().UnitSize, 2);
  Char('B');

  // The third byte, then Down before any paint: the dialog offers the unit under the cursor.
  Key(*memory, ui::VK_RIGHT);
  Key(*memory, ui::VK_RIGHT);
  Key(*memory, ui::VK_DOWN);
  Key(*memory, ui::VK_UP);
  std::string offered, shownData, next;
  ui::testing::WhenModal([&] {
    ui::TDialog* open = ui::testing::OpenDialog();
    ASSERT_TRUE(open);
    offered = open->GetDlgItemText(100);
    shownData = open->GetDlgItemText(102);
    open->SetDlgItemText(102, "55");
    open->ClickButton(ui::IDOK);
    next = open->GetDlgItemText(100);
    EXPECT_TRUE(open->IsWindow());  // open for the next unit
    open->ClickButton(ui::IDCANCEL);
  });
  Char('E');
  EXPECT_EQ(offered, "FE001002");
  EXPECT_EQ(shownData, "00");
  EXPECT_EQ(next, "FE001003");
  EXPECT_EQ(memory->ItemIndex, 3);
  EXPECT_EQ(CursorText().substr(0, 23), "fe001000   29 00 55 00 ") << CursorText();
  ASSERT_NO_FATAL_FAILURE(Type("D FE001000\r"));
  EXPECT_NE(Lower(Screen()).find("fe001000  29 00 55 00"), std::string::npos) << Screen();
  EXPECT_EQ(memory->AddressHistory.GetStrings().front(), "FE001002");

  // Decimal is refused on floats: key 1 beeps and the radix stays; the item is grey.
  Char('S');
  beeps = 0;
  Char('1');
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(memory->DumpLayout().Radix, kRadixHex);
  EXPECT_FALSE(Enabled(kCmMemoryDecimal));
  Char('B');
  Char('1');
  EXPECT_EQ(memory->DumpLayout().Radix, kRadixDecimal);
  EXPECT_TRUE(Enabled(kCmMemoryDecimal));
  Char('H');

  // A count the unit cannot take is refused with status 1 and the dialog stays.
  const uint32_t line = memory->CursorLine();
  GoTo("FE001040", "33");
  EXPECT_EQ(memory->CursorLine(), line);
  EXPECT_EQ(memory->DumpLayout().Count, 16);
  Stop();
}

TEST_F(MemoryWindowTest, AShiftedGridStartsTheCursorRowAtTheAddress) {
  ASSERT_NO_FATAL_FAILURE(StopAtMain());
  GoTo("FE001003");
  EXPECT_EQ(CursorText().substr(0, 8), "fe001003");
  EXPECT_EQ(memory->DumpLayout().Start % 16, 3u);
  // Outside every range: status 108 and the view stays.
  const uint32_t start = memory->DumpLayout().Start;
  GoTo("500000");
  EXPECT_EQ(memory->DumpLayout().Start, start);
  Stop();
}

TEST_F(MemoryWindowTest, AWholeFourGigabyteRangeScrollsWithoutWrapping) {
  ASSERT_NO_FATAL_FAILURE(StopAtMain(true));
  GoTo("0");
  ASSERT_EQ(memory->LineCount, 1u << 28);
  const uint32_t rows = static_cast<uint32_t>(memory->Rows());
  Char(17);
  Char(3);  // Ctrl+Q Ctrl+C
  EXPECT_EQ(Lower(Line(*memory, memory->TopLine + rows - 1)).substr(0, 8), "fffffff0");
  memory->SendMessage(ui::WM_VSCROLL, ui::SB_THUMBPOSITION | (500u << 16));
  EXPECT_EQ(memory->TopLine, ((1u << 28) - rows) * 500ull / 1000);
  Char(17);
  Char(18);  // Ctrl+Q Ctrl+R
  EXPECT_EQ(memory->TopLine, 0u);

  // One byte a line: as many lines as a line count holds, none lost to a wrap.
  GoTo("0", "1");
  EXPECT_EQ(memory->LineCount, 0xFFFFFFFFu);
  Char(17);
  Char(3);
  EXPECT_EQ(Lower(Line(*memory, memory->TopLine + rows - 1)).substr(0, 8), "fffffffe");

  // A move of the cursor reads at most three rows, a scroll included.
  GoTo("FE001000", "16");
  ui::testing::RunFor(100);
  for (unsigned key : {ui::VK_DOWN, ui::VK_UP, ui::VK_RIGHT, ui::VK_LEFT}) {
    memory->fetched = 0;
    Key(*memory, key);
    EXPECT_LE(memory->fetched, 3) << key;
  }
  for (int i = 0; i < memory->Rows(); ++i) Key(*memory, ui::VK_DOWN);
  memory->fetched = 0;
  Key(*memory, ui::VK_DOWN);
  EXPECT_LE(memory->fetched, 3);
  Stop();
}

TEST_F(MemoryWindowTest, ANarrowWindowScrollsTheUnitsByAThird) {
  ASSERT_NO_FATAL_FAILURE(StopAtMain());
  GoTo("FE001000");
  const ui::TRect outer = memory->GetWindowRect(), inner = memory->GetClientRect();
  memory->MoveWindow(0, 0, 30 * memory->CellWidth() + outer.Width() - inner.Width(), outer.Height());
  ui::testing::RunFor(100);
  ASSERT_LT(memory->VisibleUnits, 16);
  const uint16_t visible = memory->VisibleUnits;
  for (int i = 0; i < visible; ++i) Key(*memory, ui::VK_RIGHT);
  EXPECT_EQ(memory->FirstUnit, std::max(1, visible / 3));
  char shown[kRowTextSize] = {};
  memory->GetRowLine(memory->CursorRow, memory->CursorLine(), shown, sizeof shown);
  EXPECT_EQ(Lower(shown).substr(0, 9), "fe001000+") << shown;
  Stop();
}

}  // namespace
}  // namespace frontend
