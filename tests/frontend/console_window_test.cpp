#include "tests/frontend/program_fixture.h"

#include <cstring>
#include <string>

#include "engine/host_services.h"
#include "frontend/front_state.h"
#include "frontend/key_queue.h"
#include "frontend/main_window.h"

namespace frontend {
namespace {

constexpr const char* kBanner = "ORVALE-V831 Source Level Debugger  Version 1.00";

bool EngineIdle() { return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty(); }

class ConsoleWindow : public AppFixture {
 protected:

  void Start() {
    CopyProject();
    // A console of the full client height: the rows these tests count stay on it.
    std::string opj = ReadFile(dir / "VXODEBUG.OPJ");
    size_t at = opj.find("Command Window=[");
    ASSERT_NE(at, std::string::npos);
    opj.replace(at, opj.find(']', at) + 1 - at, "Command Window=[0,0,900,560]");
    std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary) << opj;
    StartBoard();
    StartApp();
  }
  void Type(const char* text) {
    ui::testing::TypeText(*console, text);
    ASSERT_TRUE(ui::testing::RunUntil(EngineIdle, 30000));
    ui::testing::RunFor(100);
  }
  std::vector<int> RowsWith(const std::string& text) {
    std::vector<int> found;
    auto rows = ConsoleRows();
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].find(text) != std::string::npos) found.push_back(static_cast<int>(r));
    return found;
  }
};

// The pixels of a row of text as the console's font and colours draw it.
ui::testing::TImage Reference(TMainWindow& console, const char* text) {
  int n = static_cast<int>(std::strlen(text));
  ui::TWindow scratch(nullptr);
  scratch.Attr.X = 0;
  scratch.Attr.Y = 0;
  scratch.Attr.W = n * console.CellWidth();
  scratch.Attr.H = console.CellHeight();
  EXPECT_TRUE(scratch.Create());
  ui::testing::RunFor(50);
  {
    ui::TClientDC dc(scratch);
    dc.SelectObject(*console.Font());
    dc.SetBkColor(ui::TColor(console.Record().colours[0]));
    dc.SetTextColor(ui::TColor(console.Record().colours[1]));
    std::vector<int> dx(static_cast<size_t>(n), console.CellWidth());
    dc.ExtTextOut(0, 0, ui::ETO_OPAQUE, nullptr, text, n, dx.data());
  }
  return ui::testing::GrabClient(scratch);
}

TEST_F(ConsoleWindow, TypedCommandRunsAndItsOutputIsPainted) {
  Start();
  ASSERT_EQ(RowsWith(kBanner).size(), 1u);
  Type("VER\r");
  auto banners = RowsWith(kBanner);
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(RowsWith(">VER").size(), 1u);

  ui::testing::TImage shown = ui::testing::GrabClient(*console);
  ui::testing::TImage want = Reference(*console, kBanner);
  ASSERT_GT(want.width, 0);
  int y0 = banners[1] * console->CellHeight();
  int differing = 0, ink = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      differing += shown.At(x, y0 + y) != want.At(x, y);
      ink += want.At(x, y) != ui::TColor(console->Record().colours[0]);
    }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(differing, 0);
}

// Rows scrolled in batches leave each row's pixels as its text draws them.
TEST_F(ConsoleWindow, ScrolledRowsShowTheirText) {
  Start();
  std::string lines;
  for (int i = 0; i < 80; ++i) lines += "PF 'row " + std::to_string(i) + "'\r\n";
  std::ofstream(dir / "many.mcr", std::ios::binary) << lines;
  Type("< many.mcr\r");
  Type("VER\r");
  ASSERT_FALSE(RowsWith("row 79").empty());
  ASSERT_EQ(RowsWith(kBanner).size(), 1u);  // the first banner has scrolled away
  ui::testing::TImage shown = ui::testing::GrabClient(*console);
  auto rows = ConsoleRows();
  int checked = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string text = rows[r];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) continue;
    ui::testing::TImage want = Reference(*console, text.c_str());
    int y0 = static_cast<int>(r) * console->CellHeight(), differing = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) differing += shown.At(x, y0 + y) != want.At(x, y);
    // A row drawn in pieces may differ in a few edge pixels from one drawn whole; a row out
    // of place differs in most of its ink.
    EXPECT_LE(differing, want.width * want.height / 50) << "row " << r << ": " << text;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST_F(ConsoleWindow, KeysTypedWhileAnEngineBoxIsOpenArriveInOrderAfterIt) {
  Start();
  std::ofstream(dir / "VXODEBUG.CFG") << "MAP ZZZ\n";
  answer = [this](const ui::testing::OpenBox& box) {
    // The engine waits for this box: these keys have to wait too, and keep their order.
    ui::testing::TypeText(*console, "VER\r");
    return box.defaultButton ? box.defaultButton : ui::IDOK;
  };
  Type("INIT\r");
  ASSERT_TRUE(ui::testing::RunUntil([this] { return !boxes.empty() && EngineIdle(); }, 30000));
  ui::testing::RunFor(200);
  ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
  EXPECT_EQ(boxes[0].caption, "ORVALE ERROR");
  EXPECT_TRUE(boxes[0].exclamation);
  EXPECT_EQ(RowsWith(">VER").size(), 1u);
  EXPECT_EQ(RowsWith(kBanner).size(), 2u);
}

}  // namespace
}  // namespace frontend
