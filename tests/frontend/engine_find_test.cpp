// The engine's find on the whole program: F4 asks through the find dialog and the menu's find
// next searches again without it, in the console's scroll-back, the source view and the
// disassembly; a match is marked where it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frontend/program_fixture.h"

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/text_screen.h"
#include "frontend/command_ids.h"
#include "frontend/heartbeat.h"
#include "frontend/window_helpers.h"

namespace frontend {
namespace {

constexpr uint8_t kMatchAttr = 0x20;
constexpr uint16_t kNotFoundStatus = 0x8016;  // status kind 1, code 1

class EngineFind : public AppFixture {
 protected:
  int dialogs = 0;
  // Answers the next dialog that opens; without one the dialog is cancelled.
  std::function<void(ui::TDialog&)> onDialog;

  void SetUp() override {
    AppFixture::SetUp();
    CopyProject();
    for (const char* name : {"boardprog.elf", "boardprog.s"})
      std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/" + name, dir / name);
    StartBoard();
    ASSERT_NO_FATAL_FAILURE(StartApp());
    WatchDialogs();
  }
  void WatchDialogs() {
    ui::testing::WhenModal([this] {
      if (ui::TDialog* d = ui::testing::OpenDialog()) {
        ++dialogs;
        auto act = std::move(onDialog);
        onDialog = nullptr;
        if (act) act(*d);
        else d->ClickButton(ui::IDCANCEL);
      }
      WatchDialogs();
    });
  }
  // The find dialog answered with the text; its down button pressed when asked for.
  void AnswerFind(const std::string& text, bool down = false, bool* upChecked = nullptr) {
    onDialog = [=](ui::TDialog& d) {
      if (upChecked) *upChecked = d.IsDlgButtonChecked(102);
      if (down) d.ClickButton(103);
      d.SetDlgItemText(100, text.c_str());
      d.ClickButton(ui::IDOK);
    };
  }
  void Press(TOVWindow& w, unsigned vk) {
    ui::testing::PressKey(w, vk);
    ASSERT_NO_FATAL_FAILURE(Settle());
  }
  void FindNext() {
    engine::Hs.StatusCode = 0;
    WindowTable.Frame->SendMessage(ui::WM_COMMAND, kCmFindNext, 0);
    ASSERT_NO_FATAL_FAILURE(Settle());
  }
  static void ClickCell(TOVWindow& w, int column, int row) {
    ui::TPoint at(column * w.CellWidth() + 2, row * w.CellHeight() + 2);
    ui::testing::MouseDown(w, at);
    ui::testing::MouseUp(w, at);
    ui::testing::RunFor(500);
  }
  struct Mark {
    int row, column;
    std::string text;
  };
  // Every run of cells marked as a match on the text screen.
  static std::vector<Mark> Marks() {
    std::vector<Mark> marks;
    for (int row = 0; row < engine::kScreenRowsMax; ++row) {
      for (int c = 0; c < engine::Scr.ScreenColumns; ++c) {
        if (engine::GetCellAttrAt(static_cast<uint16_t>(c), static_cast<uint16_t>(row)) != kMatchAttr) continue;
        if (marks.empty() || marks.back().row != row || marks.back().column + static_cast<int>(marks.back().text.size()) != c)
          marks.push_back({row, c, ""});
        marks.back().text += static_cast<char>(engine::Scr.Cells[row * engine::kRowBytes + c * 2]);
      }
    }
    return marks;
  }
  // The text stands at the cell and is marked.
  static bool Marked(int row, int column, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      if (engine::GetCellAttrAt(static_cast<uint16_t>(c), static_cast<uint16_t>(row)) != kMatchAttr ||
          engine::Scr.Cells[row * engine::kRowBytes + c * 2] != text[i])
        return false;
    }
    return !text.empty();
  }
  static std::string ScreenRow(int row) {
    std::string text;
    for (int c = 0; c < engine::Scr.ScreenColumns; ++c) text += static_cast<char>(engine::Scr.Cells[row * engine::kRowBytes + c * 2]);
    return text;
  }
  static std::string Describe() {
    std::string all;
    for (const Mark& m : Marks()) all += std::to_string(m.row) + ":" + std::to_string(m.column) + " " + m.text + "\n";
    const engine::FindRequestBlock& b = engine::ViewSearch.Block;
    all += "block options " + std::to_string(b.Options) + " line " + std::to_string(b.StartLine) + " column " +
           std::to_string(b.StartColumn) + " continue " + std::to_string(b.ContinueLine) + " found " + std::to_string(b.Found) +
           " at " + std::to_string(b.FoundLine) + ":" + std::to_string(b.MatchColumn) + "\n";
    return all;
  }
  static std::string Rows() {
    std::string all;
    for (int r = engine::CodeTopRow(); r < engine::CodeBottomRow(); ++r) all += std::to_string(r) + " " + ScreenRow(r).substr(0, 60) + "\n";
    return all + "cursor " + std::to_string(engine::CodeView.CursorRow) + "\n";
  }
  static bool NotFoundShown() { return engine::Hs.StatusCode == kNotFoundStatus || Heartbeat.StatusShown == kNotFoundStatus; }
};

TEST_F(EngineFind, ConsoleSearchesBackwardsAndGoesOnInTheFoundLine) {
  ASSERT_NO_FATAL_FAILURE(Type("XYXY\r"));
  ASSERT_NO_FATAL_FAILURE(Type("VER\r"));
  bool upChecked = false;
  AnswerFind("XY", false, &upChecked);
  ASSERT_NO_FATAL_FAILURE(Press(*console, ui::VK_F4));
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(upChecked);  // the console's new search runs towards the start
  std::vector<Mark> marks = Marks();
  ASSERT_EQ(marks.size(), 1u) << Screen();
  const int row = marks[0].row;
  const size_t at = ScreenRow(row).find("XYXY");
  ASSERT_NE(at, std::string::npos) << Screen();
  EXPECT_EQ(marks[0].column, static_cast<int>(at));
  EXPECT_EQ(marks[0].text, "XY");

  // Find next, without the dialog: the second XY of the same line, right after the first.
  ASSERT_NO_FATAL_FAILURE(FindNext());
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(Marked(row, static_cast<int>(at) + 2, "XY")) << Screen() << Describe();
  EXPECT_FALSE(NotFoundShown());
  // Nothing before it: said on the status line.
  ASSERT_NO_FATAL_FAILURE(FindNext());
  EXPECT_TRUE(NotFoundShown());

  // Cancel marks nothing and the console goes on taking commands.
  const size_t before = Marks().size();
  ASSERT_NO_FATAL_FAILURE(Press(*console, ui::VK_F4));
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(Marks().size(), before);
  ASSERT_NO_FATAL_FAILURE(Type("VER\r"));
  EXPECT_NE(Screen().find(">VER"), std::string::npos) << Screen();
}

TEST_F(EngineFind, TheMenusFindAsksAsTheKeysDo) {
  // The menu item queues Ctrl-Q Ctrl-F: the dialog opens and the match is marked.
  ASSERT_NO_FATAL_FAILURE(Type("XYXY\r"));
  AnswerFind("YX");
  WindowTable.Frame->SendMessage(ui::WM_COMMAND, kCmFind, 0);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(dialogs, 1);
  std::vector<Mark> marks = Marks();
  ASSERT_EQ(marks.size(), 1u) << Screen();
  EXPECT_EQ(marks[0].text, "YX");
  // The console goes on taking commands as typed.
  ASSERT_NO_FATAL_FAILURE(Type("VER\r"));
  EXPECT_NE(Screen().find(">VER"), std::string::npos) << Screen();
}

TEST_F(EngineFind, SourceAndDisassemblyMoveTheCursorToTheMatch) {
  ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  auto* code = static_cast<TOVWindow*>(WindowTable.Windows[kCodeWindow]);
  ASSERT_TRUE(code);
  ClickCell(*code, 2, 1);
  ASSERT_EQ(CurrentChild(), code);
  ASSERT_EQ(engine::CodeView.Mode, engine::kViewModeSource);
  auto cursorLine = [] { return engine::CodeView.RowTable[engine::CodeView.CursorRow] & 0xFFFF; };
  const uint32_t start = cursorLine();
  ASSERT_LT(start, 4u);

  // Source lines 4, 6 and 7 hold r10; line 6 holds it twice.
  AnswerFind("r10", true);
  ASSERT_NO_FATAL_FAILURE(Press(*code, ui::VK_F4));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(cursorLine(), 4u);
  EXPECT_EQ(engine::CodeView.SourceColumn, std::string("        ld.w    0[r1], r10").find("r10") + 5);
  // The reader gives line 6 with its tab expanded.
  struct Step {
    uint32_t line;
    size_t column;
  } steps[] = {{6, std::string("        addi    1, ").size()}, {6, std::string("        addi    1, r10, ").size()},
               {7, std::string("        st.w    ").size()}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    ASSERT_NO_FATAL_FAILURE(FindNext());
    EXPECT_EQ(cursorLine(), s.line);
    EXPECT_EQ(engine::CodeView.SourceColumn, s.column + 5);
  }
  EXPECT_EQ(dialogs, 1);

  // Disassembly: the cursor goes down to the row of the instruction, marked there.
  ASSERT_NO_FATAL_FAILURE(Press(*code, ui::VK_F3));
  ASSERT_EQ(engine::CodeView.Mode, engine::kViewModeDisassembly);
  int target = 0;
  size_t at = std::string::npos;
  for (int r = engine::CodeTopRow(); r < engine::CodeBottomRow() && at == std::string::npos; ++r)
    if ((at = ScreenRow(r).find("ADDI")) != std::string::npos) target = r;
  ASSERT_NE(at, std::string::npos) << Rows();
  ASSERT_LT(engine::CodeView.CursorRow, target) << Rows();
  AnswerFind("ADDI");
  ASSERT_NO_FATAL_FAILURE(Press(*code, ui::VK_F4));
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(engine::CodeView.CursorRow, target) << Rows() << Describe();
  EXPECT_TRUE(Marked(target, static_cast<int>(at), "ADDI")) << Rows() << Describe();
}

}  // namespace
}  // namespace frontend
