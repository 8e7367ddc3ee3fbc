// The "@" lines of a demonstration script in the debugger on the simulated board: a window
// brought to the top, a key pressed in it, a dialog reached from the menu bar saved as a
// picture and cancelled, and a picture of the frame.
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/demo_lines.h"
#include "frontend/window_helpers.h"
#include "tests/frontend/list_window_fixture.h"

namespace frontend {
namespace {

class DemoLines : public ListWindows {
 protected:
  bool Run(const std::string& line) {
    const bool done = RunDemoLine(*WindowTable.Command, line);
    ui::testing::RunFor(100);
    return done;
  }
  static bool IsPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    return in && std::string(magic, sizeof magic) == "\x89PNG\r\n\x1a\n";
  }
};

TEST_F(DemoLines, ActivateKeyMenuAndShotDoWhatAUserDoes) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  // Lines that are no directive go to the console.
  for (const char* line : {"VER", "@", "@memoryx 100", "@shots x.png", "@activatex 2"})
    EXPECT_FALSE(RunDemoLine(*WindowTable.Command, line)) << line;

  // The window comes to the top; naming the active window again leaves it open.
  ASSERT_TRUE(Run("@activate 2"));
  EXPECT_EQ(Front.CurrentWindowNumber, kRegisterWindow);
  ASSERT_TRUE(Run("@activate 2"));
  auto* registers = dynamic_cast<TSubWindow*>(WindowByNumber(kRegisterWindow));
  ASSERT_TRUE(registers);
  EXPECT_FALSE(registers->IsIconic());

  // A key goes to the active window.
  const uint32_t row = registers->CursorLine();
  ASSERT_TRUE(Run("@key Down"));
  EXPECT_EQ(registers->CursorLine(), row + 1);

  // The dialog a menu item opens is saved and cancelled; the session goes on.
  const std::filesystem::path dialog = dir / "options.png";
  ASSERT_TRUE(Run("@menu 404 " + dialog.string()));
  EXPECT_TRUE(IsPng(dialog));
  EXPECT_EQ(ui::testing::OpenDialog(), nullptr);

  const std::filesystem::path frame = dir / "frame.png";
  ASSERT_TRUE(Run("@shot " + frame.string()));
  EXPECT_TRUE(IsPng(frame));
}

}  // namespace
}  // namespace frontend
