// The layout a new user starts with, on a 1280 x 800 screen: the shipped project file's, and the
// same built-in one when there is no project file or it places no window. Every debugger window
// shows at a readable size beside the others, the frame with its status bar fits the screen, the
// toolbar is on and the register window shows the program counter.
#include <cstdlib>

#include "tests/frontend/program_fixture.h"

#include "frontend/io_window.h"
#include "frontend/io_window_info.h"
#include "frontend/ov_window.h"
#include "frontend/project_file.h"
#include "frontend/status_bar.h"
#include "frontend/sub_window.h"
#include "frontend/toolbar.h"
#include "frontend/window_helpers.h"
#include "target/register_table.h"
#include "ui/bar_testing.h"

using namespace target;

namespace frontend {
namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 800;

struct Start {
  const char* what;
  void (*prepare)(const std::filesystem::path& projectFile, const std::string& shipped);
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.what; }

class FirstLayout : public AppFixture, public ::testing::WithParamInterface<Start> {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // An offscreen screen of the size the layout is made for (this process makes its Qt
    // application only when the program starts).
    std::ofstream(dir / "screen.json") << "{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": " << kScreenWidth
                                       << ", \"height\": " << kScreenHeight
                                       << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (dir / "screen.json").string()).c_str(), 1);
  }
};

TEST_P(FirstLayout, ShowsEveryWindowReadableAndUncoveredWithTheToolbarAndThePc) {
  std::filesystem::copy_file(Bin() + "/VXODEBUG.CFG", dir / "VXODEBUG.CFG");
  GetParam().prepare(dir / kProjectFileName, ReadFile(Source() + "/frontend/demo/VXODEBUG.OPJ"));
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(StartApp());
  ui::testing::RunFor(300);
  ASSERT_EQ(ui::GetSystemMetrics(ui::SM_CXSCREEN), kScreenWidth) << "the test needs a process of its own";
  ASSERT_EQ(ui::GetSystemMetrics(ui::SM_CYSCREEN), kScreenHeight);

  ui::TRect frame = WindowTable.Frame->GetWindowRect();
  EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= kScreenWidth && frame.bottom <= kScreenHeight)
      << frame.left << "," << frame.top << "," << frame.right << "," << frame.bottom;
  ASSERT_TRUE(StatusBarState.Bar && Bars.Toolbar);
  EXPECT_TRUE(StatusBarState.Bar->IsWindowVisible());
  EXPECT_TRUE(Bars.Toolbar->IsWindowVisible());
  WindowTable.Frame->UpdateBars();
  EXPECT_FALSE(ui::testing::BarButtons(*Bars.Toolbar).empty());

  const ui::TRect room = FrameClient()->GetClientRect();
  std::vector<std::pair<int, ui::TRect>> shown;
  for (int n = 0; n < kWindowCount; ++n) {
    if (n == kHistoryWindow || n == kInspectWindow) continue;  // hidden with the trace feature; none yet
    SCOPED_TRACE(n);
    TOVWindow* w = WindowTable.Windows[n];
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsWindowVisible() && !w->IsIconic());
    ui::TRect r = w->GetWindowRect();
    EXPECT_TRUE(r.left >= room.left && r.top >= room.top && r.right <= room.right && r.bottom <= room.bottom)
        << r.left << "," << r.top << "," << r.right << "," << r.bottom << " in " << room.right << "x" << room.bottom;
    EXPECT_GE(w->Columns(), 24);
    EXPECT_GE(w->Rows(), 3);
    for (const auto& [m, s] : shown)
      EXPECT_TRUE(r.left >= s.right || s.left >= r.right || r.top >= s.bottom || s.top >= r.bottom) << "overlaps window " << m;
    shown.emplace_back(n, r);
  }
  // The I/O detail pane holds a 32-bit register's row whole beside its scroll bar: the bits from
  // column 37, a blank after every fourth.
  constexpr int kRegisterRowColumns = 37 + 32 + 7;
  auto* io = static_cast<TIOWindow*>(WindowTable.Windows[kIOWindow]);
  ASSERT_TRUE(io && io->Info());
  const int paneCells = (io->Info()->GetClientRect().Width() - ui::GetSystemMetrics(ui::SM_CXVSCROLL)) / io->Info()->CellWidth();
  EXPECT_GE(paneCells, kRegisterRowColumns);
  // Rows R0-R31, then the program counter's.
  auto* registers = static_cast<TSubWindow*>(WindowTable.Windows[kRegisterWindow]);
  EXPECT_EQ(registers->TopLine, 0u);
  EXPECT_LT(kRegisterPc, registers->Rows());
  CloseApp();
}

INSTANTIATE_TEST_SUITE_P(
    ProjectFiles, FirstLayout,
    ::testing::Values(Start{"Shipped",
                            [](const std::filesystem::path& file, const std::string& shipped) {
                              std::ofstream(file, std::ios::binary) << shipped;
                            }},
                      Start{"NoProjectFile", [](const std::filesystem::path&, const std::string&) {}},
                      Start{"Empty", [](const std::filesystem::path& file, const std::string&) { std::ofstream{file}; }},
                      Start{"NoWindowLines",
                            [](const std::filesystem::path& file, const std::string&) {
                              std::ofstream(file, std::ios::binary) << "%SYS\r\nStatus Bar=1\r\n%OPT\r\n-COM1\r\n%END\r\n\x1a";
                            }}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frontend
