// The frame's bars: the toolbar and its settings dialog, the window bar, hints and tooltips, the
// status bar's fields; the version block and the About box; the system-call entry after loads.
#include "tests/frontend/program_fixture.h"

#include <sys/stat.h>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "frontend/about_dialog.h"
#include "frontend/command_ids.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "frontend/key_queue.h"
#include "frontend/status_bar.h"
#include "frontend/toolbar.h"
#include "frontend/toolbar_dialog.h"
#include "frontend/version_block.h"
#include "host/codepage.h"
#include "program/load_command.h"
#include "program/symbol_queries.h"
#include "target/system_calls.h"
#include "ui/bar_testing.h"
#include "ui/dialog.h"

using namespace target;

namespace frontend {
namespace {

// Literals in this file are UTF-8, while the program holds its texts in code page 932, so an
// expected Japanese text has to pass through here before it is compared byte for byte.
std::string Cp(const char* utf8) { return host::Utf8ToCp932(utf8); }

// Separators stay in the result as -1, so a comparison checks the grouping of the buttons as well
// as their order.
std::vector<int> Ids(const std::vector<ui::testing::ShownButton>& buttons) {
  std::vector<int> ids;
  for (const auto& b : buttons) ids.push_back(b.id);
  return ids;
}

// The built-in toolbar in command ids. The first test reads the same order back from the project
// file in numbers, from 406,407,-1,411 to -1,420, so a change of the default has to be made in
// both places.
const std::vector<int> kDefault = {kCmLoad, kCmReload, -1, kCmGo, kCmTrace, kCmStep, kCmReturn,
                                   kCmForceBreak, -1, kCmWatch, kCmInspect, -1, kCmHint, -1,
                                   kCmToolbarPosition};

// Calls have an order here: Project writes the project file and starts the board, and Start then
// brings up the app on that file. What a session saves is read from the file after Close.
class FrameBars : public AppFixture {
 protected:

  // The demo project with its "Tool Bar" line replaced (none: removed).
  void Project(const char* toolBarLine) {
    CopyProject();
    std::string opj = ReadFile(dir / "VXODEBUG.OPJ");
    // The copied project must hold a "Tool Bar=" line. Without one the position is npos and the
    // erase below throws std::out_of_range.
    const size_t at = opj.find("Tool Bar=");
    // The count runs through the newline, so no empty line is left: with the key at 100 and the
    // newline at 120, 21 characters go.
    opj.erase(at, opj.find('\n', at) + 1 - at);
    // The new line goes in where the old one stood, which keeps it among the same neighbours in
    // the file.
    if (toolBarLine) opj.insert(at, std::string(toolBarLine) + "\r\n");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the board starts.
    std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary) << opj;
    StartBoard();
  }
  void Start() { StartApp(); }
  void Close() {
    // Does nothing when no app is open, whether it never started or was closed before.
    if (app) CloseApp();
  }
  // The frame handles the command before SendMessage returns; the 50 ms after it let the event
  // loop carry out any layout or repaint that follows.
  void Command(unsigned id) {
    WindowTable.Frame->SendMessage(ui::WM_COMMAND, id, 0);
    ui::testing::RunFor(50);
  }
  // Reads the buttons as they are shown now. Pending events run first, then the enabled states are
  // refreshed, so a caller can poll this function and see the bar change.
  std::vector<ui::testing::ShownButton> Toolbar() {
    ui::testing::RunFor(100);
    WindowTable.Frame->UpdateBars();  // as the program does when it goes idle
    return ui::testing::BarButtons(*Bars.Toolbar);
  }
  // Waits until the command is done, so the next line is not typed into a running one. A timeout
  // ends only this function, not the test that called it, unless the caller wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Type(const char* line) {
    ui::testing::TypeText(*console, line);
    ASSERT_TRUE(ui::testing::RunUntil(AppIdle, 30000))
        << line << " status " << engine::Hs.EngineStatus << " keys " << EngineKeys().Empty() << " boxes " << BoxTexts();
  }
  // Command 402 with `action` run in its dialog while it is open.
  void WithToolbarDialog(const std::function<void(TCustomDialog&)>& action) {
    // Shows that the dialog really opened. Without this flag a command that opened nothing would
    // skip the checks in the action without a sound.
    bool ran = false;
    // This has to be set up before the command is sent, because SendMessage does not return until
    // the dialog has closed. The action must therefore end by clicking a button that closes it.
    ui::testing::WhenModal([&] {
      auto* d = dynamic_cast<TCustomDialog*>(ui::testing::OpenDialog());
      if (!d) return;
      ran = true;
      action(*d);
    });
    WindowTable.Frame->SendMessage(ui::WM_COMMAND, kCmToolbarSettings, 0);
    EXPECT_TRUE(ran);
  }
  // The cast is unchecked, so the id must belong to a list box. An id that no child has throws, as
  // a reference cannot stand for "none".
  static ui::TListBox& List(TCustomDialog& d, int id) {
    for (ui::TWindow* c : d.GetChildren())
      if (c->Attr.Id == id) return *static_cast<ui::TListBox*>(c);
    throw std::runtime_error("no list");
  }
};

TEST_F(FrameBars, WithoutAToolBarLineTheToolbarIsEmptyUntilResetAndOkAndTheDefaultIsSaved) {
  Project(nullptr);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(Toolbar().empty());
  // Reset fills the dialog's list with the default and OK hands it to the frame, so the bar read
  // below is the one that was applied.
  WithToolbarDialog([](TCustomDialog& d) {
    d.ClickButton(kToolReset);
    d.ClickButton(ui::IDOK);
  });
  std::vector<ui::testing::ShownButton> shown = Toolbar();
  EXPECT_EQ(Ids(shown), kDefault);
  // Separators have the id -1 and carry no picture, so they are passed over.
  for (const auto& b : shown)
    if (b.id > 0) {
      EXPECT_TRUE(b.hasPicture) << b.id;
    }
  // The app is closed before the file is read, so everything the session saves is on disk.
  Close();
  std::string opj = ReadFile(dir / "VXODEBUG.OPJ");
  const size_t line = opj.find("Tool Bar=");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(opj.substr(line, opj.find('\n', line) + 1 - line), "Tool Bar=0,406,407,-1,411,413,414,415,416,-1,422,423,-1,419,-1,420\r\n");
}

TEST_F(FrameBars, TheDialogsListKeysMoveAndDeleteAndAddStopsAtSixtyThreeEntries) {
  Project("Tool Bar=5,406,407");
  ASSERT_NO_FATAL_FAILURE(Start());
  // The callback stores its results in these variables and the checks on them follow once the
  // dialog is gone.
  std::vector<int32_t> entries;
  // These starting values fail the checks at the end, so a callback that never ran cannot pass as
  // a success.
  int buttonSelAfterKeys = -1, pageSel = -1, page = 0;
  WithToolbarDialog([&](TCustomDialog& d) {
    ui::TListBox& buttons = List(d, kToolButtonList);
    ui::TListBox& definition = List(d, kToolDefinitionList);
    // Both lists show whole labels; each list's label letter reaches it.
    ui::testing::RunFor(50);
    EXPECT_TRUE(ui::testing::ListShowsWholeItems(d, kToolButtonList));
    EXPECT_TRUE(ui::testing::ListShowsWholeItems(d, kToolDefinitionList));
    ui::testing::PressMnemonicInModal('T');
    EXPECT_EQ(ui::testing::FocusedItem(d), kToolDefinitionList);
    ui::testing::PressMnemonicInModal('B');
    EXPECT_EQ(ui::testing::FocusedItem(d), kToolButtonList);
    // Del in the button list deletes nothing; Ctrl+X and Ctrl+C move by one item and one page.
    ui::testing::PressKey(buttons, ui::VK_DELETE);
    // The selection starts at item 0, so one step gives 1. The page size is read before the page
    // step, which must then land on 1 + page: with 10 items to a page, on 11.
    ui::testing::PressKey(buttons, 'X', ui::MK_CONTROL);
    buttonSelAfterKeys = buttons.GetSelIndex();
    page = buttons.GetPageItems();
    ui::testing::PressKey(buttons, 'C', ui::MK_CONTROL);
    pageSel = buttons.GetSelIndex();
    EXPECT_EQ(d.Entries(), (std::vector<int32_t>{406, 407}));
    // Ctrl+G in the definition list deletes the selected entry.
    definition.SetSelIndex(0);
    // Entry 0 is 406, so 407 alone is left and the next three tries meet a list of one entry.
    ui::testing::PressKey(definition, 'G', ui::MK_CONTROL);
    EXPECT_EQ(d.Entries(), (std::vector<int32_t>{407}));
    // The last entry stays, whether Ctrl+G, Del or the Delete button asks.
    ui::testing::PressKey(definition, 'G', ui::MK_CONTROL);
    ui::testing::PressKey(definition, ui::VK_DELETE);
    d.ClickButton(kToolDelete);
    EXPECT_EQ(d.Entries(), (std::vector<int32_t>{407}));
    // Item 0 of the button list is the separator, so item 1 makes every added entry a command.
    buttons.SetSelIndex(1);
    // One entry is there already. Of the 70 clicks 62 are taken, which makes 63, and the other 8
    // change nothing.
    for (int i = 0; i < 70; ++i) d.ClickButton(kToolAdd);
    entries = d.Entries();
    d.ClickButton(ui::IDOK);
  });
  EXPECT_EQ(buttonSelAfterKeys, 1);
  EXPECT_GT(page, 1);
  EXPECT_EQ(pageSel, 1 + page);
  EXPECT_EQ(entries.size(), 63u);
  // The limit is checked at three stages: the dialog's own list, the toolbar setting taken over by
  // OK, and the buttons on the bar.
  EXPECT_EQ(CurrentToolbar().size(), 63u);
  EXPECT_EQ(Toolbar().size(), 63u);
}

TEST_F(FrameBars, TheToolbarListShowsWholeEveryCommandAddedToIt) {
  // The toolbar's list starts with one short label; every placeable command is then added.
  Project("Tool Bar=5,406");
  ASSERT_NO_FATAL_FAILURE(Start());
  bool whole = false;
  std::vector<int32_t> entries;
  WithToolbarDialog([&](TCustomDialog& d) {
    ui::TListBox& buttons = List(d, kToolButtonList);
    for (int i = 0; i < buttons.GetCount(); ++i) {
      buttons.SetSelIndex(i);
      d.ClickButton(kToolAdd);
    }
    // The list gets time to lay itself out after the last addition, and it is measured while the
    // dialog is still open.
    ui::testing::RunFor(50);
    whole = ui::testing::ListShowsWholeItems(d, kToolDefinitionList);
    entries = d.Entries();
    d.ClickButton(ui::IDCANCEL);
  });
  // One entry came from the project and one from each item of the button list. The sum must not
  // pass the 63 entries the dialog accepts, or the last additions would be dropped.
  EXPECT_EQ(entries.size(), PlaceableCommands().size() + 1);
  EXPECT_TRUE(whole);
}

TEST_F(FrameBars, TheSeparatorIsNamedInTheEnginesMessageLanguage) {
  Project("Tool Bar=5,-1,406");
  ASSERT_NO_FATAL_FAILURE(Start());
  for (uint16_t japanese : {1, 0}) {
    // The flag is changed between dialogs, and each language gets a newly opened dialog to read
    // its texts from.
    engine::Eng.JapaneseFlag = japanese;
    std::string label, hint;
    WithToolbarDialog([&](TCustomDialog& d) {
      // Entry 0 is the -1 of the project line. The list shows the name between dashes, the
      // description field shows it bare.
      label = List(d, kToolDefinitionList).GetString(0);
      hint = d.GetDlgItemText(kToolDescription);  // the button list's first item, a separator, is selected
      d.ClickButton(ui::IDCANCEL);
    });
    EXPECT_EQ(label, japanese ? Cp("- ｾﾊﾟﾚｰﾀ -") : "- Separator -");
    EXPECT_EQ(hint, japanese ? Cp("ｾﾊﾟﾚｰﾀ") : "Separator");
  }
  // The flag is global, so it is put back for the tests that run after this one.
  engine::Eng.JapaneseFlag = 1;
}

TEST_F(FrameBars, BarsMoveBetweenTopAndLeftAndTheViewCommandsHideAndShowThem) {
  Project("Tool Bar=5,406,407,-1,411,416");
  ASSERT_NO_FATAL_FAILURE(Start());
  // Both references are taken once and used after every move, so the test relies on a bar staying
  // the same window when it changes sides.
  ui::TWindow& tool = *Bars.Toolbar;
  ui::TWindow& windows = *Bars.WindowBar;
  EXPECT_EQ(ui::testing::BarArea(tool), 0);
  EXPECT_EQ(ui::testing::BarArea(windows), 0);
  EXPECT_EQ(Ids(ui::testing::BarButtons(windows)),
            (std::vector<int>{kCmWindowBarPosition, -1, ActivateWindowCommand(kCodeWindow),
                              ActivateWindowCommand(kCommandWindowNumber),
                              ActivateWindowCommand(kWatchWindow), ActivateWindowCommand(kMemoryWindow),
                              ActivateWindowCommand(kRegisterWindow), ActivateWindowCommand(kStackWindow),
                              ActivateWindowCommand(kLocalWindow), ActivateWindowCommand(kBackTraceWindow),
                              ActivateWindowCommand(kBreakWindow), ActivateWindowCommand(kMemoWindow),
                              ActivateWindowCommand(kHistoryWindow), ActivateWindowCommand(kIOWindow), -1,
                              ActivateWindowCommand(kCode1Window)}));
  // The position command is a toggle between area 0, the top, and area 1, the left. Each bar is
  // moved alone and the other one is checked to have stayed put.
  Command(kCmToolbarPosition);
  EXPECT_EQ(ui::testing::BarArea(tool), 1);
  EXPECT_TRUE(ui::testing::BarIsVertical(tool));
  EXPECT_EQ(ui::testing::BarArea(windows), 0);
  Command(kCmWindowBarPosition);
  EXPECT_EQ(ui::testing::BarArea(windows), 1);
  Command(kCmToolbarPosition);
  EXPECT_EQ(ui::testing::BarArea(tool), 0);
  EXPECT_FALSE(ui::testing::BarIsVertical(tool));
  // One number serves both as the decoration's id and as the command that hides and shows it, so
  // each bar is found and toggled by the same value.
  for (unsigned id : {32040u, 32041u, 32042u}) {
    ui::TWindow* bar = WindowTable.Frame->GetDecoration(static_cast<int>(id));
    ASSERT_NE(bar, nullptr) << id;
    EXPECT_TRUE(bar->IsWindowVisible()) << id;
    Command(id);
    EXPECT_FALSE(bar->IsWindowVisible()) << id;
    Command(id);
    EXPECT_TRUE(bar->IsWindowVisible()) << id;
  }
  Close();
  std::string opj = ReadFile(dir / "VXODEBUG.OPJ");
  // The first number went in as 5 and comes out as 13, that is with 8 added, while the ids are
  // unchanged. The toolbar is back at the top and every bar is visible again, so the window bar at
  // the left is the session's one net change.
  EXPECT_NE(opj.find("Tool Bar=13,406,407,-1,411,416\r\n"), std::string::npos) << opj;
}

TEST_F(FrameBars, HintsTooltipsAndTheStatusFields) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  Project("Tool Bar=5,406,407,-1,411,416");
  ASSERT_NO_FATAL_FAILURE(Start());
  ui::TWindow& status = *StatusBarState.Bar;
  ASSERT_TRUE(ui::testing::HoverMenuItem(*WindowTable.Frame, kCmLoad));
  EXPECT_EQ(ui::testing::StatusMessage(status), Cp("ﾃﾞﾊﾞｯｸﾞﾌｧｲﾙのﾛｰﾄﾞ"));
  EXPECT_TRUE(StatusBarState.Bar->HintShown);
  // The hint stays in the message field until it is removed, so each hover starts from an empty
  // field and cannot pass on the text of the one before.
  RemoveMenuHint();
  EXPECT_EQ(ui::testing::StatusMessage(status), "");
  ASSERT_TRUE(ui::testing::HoverButton(*Bars.Toolbar, kCmLoad));
  EXPECT_EQ(ui::testing::StatusMessage(status), Cp("ﾃﾞﾊﾞｯｸﾞﾌｧｲﾙのﾛｰﾄﾞ"));
  RemoveMenuHint();
  std::vector<ui::testing::ShownButton> shown = Toolbar();
  ASSERT_FALSE(shown.empty());
  // The tooltip is a shorter text than the hint that the same button puts in the status bar.
  EXPECT_EQ(shown[0].tooltip, Cp("ﾛｰﾄﾞ"));
  // Every command of both bars has its hint, tooltip and label.
  for (std::span<const int32_t> list : {PlaceableCommands(), DefaultToolbar()})
    for (int32_t id : list)
      if (id > 0) {
        EXPECT_NE(ui::CommandHint(id), "") << id;
        EXPECT_NE(ui::CommandTooltip(id), "") << id;
        // A command's label is the string resource 1000 above its id: command 406 has its label at
        // 1406.
        EXPECT_NE(ui::GetResourceString(static_cast<unsigned>(id) + 1000), "") << id;
        // Toolbar pictures are found by the command id itself, whereas a window bar button names
        // its bitmap in a field of its own.
        EXPECT_TRUE(ui::HasBitmapResource(id)) << id;
      }
  for (const WindowBarButton& b : WindowBarLayout())
    if (b.command > 0) {
      EXPECT_NE(ui::CommandTooltip(b.command), "") << b.command;
      EXPECT_TRUE(ui::HasBitmapResource(b.bitmap)) << b.bitmap;
    }

  // The message field's colours by kind; the value field stays black on white. (Grabbed at once:
  // the heartbeat puts the legend back.)
  auto colours = [&](int kind) {
    ShowStatusText(kind, "MESSAGE");
    ui::testing::TImage image = ui::testing::GrabWindow(status);
    // Only the set of colours counts, not where they are, so a colour of the value field is found
    // here too.
    std::set<uint32_t> seen(image.pixels.begin(), image.pixels.end());
    return seen;
  };
  // Kind 1 brings in 0xFF0000 without 0xFFFF00. Kind 2 has 0xFFFF00 and 0x0000FF without 0xFF0000.
  EXPECT_TRUE(colours(1).count(0xFF0000));
  EXPECT_FALSE(colours(1).count(0xFFFF00));
  std::set<uint32_t> second = colours(2);
  EXPECT_TRUE(second.count(0xFFFF00));
  EXPECT_TRUE(second.count(0x0000FF));
  EXPECT_FALSE(second.count(0xFF0000));
  EXPECT_FALSE(colours(0).count(0xFF0000));
  EXPECT_TRUE(colours(0).count(0xFFFFFF));  // the value field's background

  Type("L boardprog.elf\r");
  Type("BP main\r");
  Type("G\r");
  // The field is polled, not read once, as its text may follow the stop at main a little later.
  ASSERT_TRUE(ui::testing::RunUntil([] { return StatusBarState.ValueGadget->GetText() == "FE00000C"; }, 10000))
      << StatusBarState.ValueGadget->GetText();
}

TEST_F(FrameBars, WhileTheTargetRunsGoIsGreyAndForceBreakEnabled) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  Project("Tool Bar=5,411,416");
  ASSERT_NO_FATAL_FAILURE(Start());
  Type("L boardprog.elf\r");
  // The project line places 411 before 416, so button 0 is Go and button 1 is Force Break. The
  // calls of at() throw if the bar holds fewer buttons.
  auto state = [&] {
    std::vector<ui::testing::ShownButton> b = Toolbar();
    return std::make_pair(b.at(0).enabled, b.at(1).enabled);
  };
  EXPECT_EQ(state(), std::make_pair(true, false));
  // The command is posted, so this line returns at once and the polling below can watch the bar
  // while the target runs.
  WindowTable.Frame->PostMessage(ui::WM_COMMAND, kCmGo, 0);
  ASSERT_TRUE(ui::testing::RunUntil([&] { return state() == std::make_pair(false, true); }, 10000));
  WindowTable.Frame->PostMessage(ui::WM_COMMAND, kCmForceBreak, 0);
  ASSERT_TRUE(ui::testing::RunUntil([&] { return state() == std::make_pair(true, false); }, 10000));
}

TEST_F(FrameBars, EveryFullLoadRegistersTheSystemCallEntryAndLpRegistersNothingTwice) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/syscall.elf", dir / "syscall.elf");
  Project("Tool Bar=5,406");
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string registered = Cp("Sysc ON：tarvik_syscallを登録しました");
  // The second L comes after the LP, so it shows that a full load registers again and not just the
  // first time.
  for (const char* load : {"L syscall.elf\r", "LP syscall.elf\r", "L syscall.elf\r"}) {
    // The text of the load before is cleared, or it could pass for a message of this one.
    ShowStatusText(0, "");
    Type(load);
    ui::testing::RunFor(200);
    uint32_t entry = 0;
    ASSERT_EQ(program::GetSymbolValue("tarvik_syscall", entry), 1);
    EXPECT_EQ(SystemCalls.SystemCallEntry, entry) << load;
    // The second character tells the two commands apart: "LP" has a P there, "L " a space.
    const bool lp = load[1] == 'P';
    // The message must appear exactly when the load is not an LP. The entry address holds for all
    // three loads, since the LP finds the value left by the first L.
    EXPECT_EQ(StatusBarState.Bar->Message->GetText() == registered, !lp) << load << StatusBarState.Bar->Message->GetText();
  }
  // The program's output reaches the console; it then waits at its end until Esc.
  ui::testing::TypeText(*console, "G\r");
  std::string screen;
  EXPECT_TRUE(ui::testing::RunUntil([&] {
    // The screen is rebuilt on each poll. FormatLine puts its text in the shared Front.RowText and
    // returns the length, so each row is copied before the next one is formatted.
    screen.clear();
    for (int r = 0; r < console->Rows(); ++r)
      screen += std::string(Front.RowText, static_cast<size_t>(console->FormatLine(r))) + "\n";
    return screen.find("AB") != std::string::npos;
  }, 10000)) << screen;
  ui::testing::PressKey(*console, ui::VK_ESCAPE);
  EXPECT_TRUE(ui::testing::RunUntil(AppIdle, 10000));
}

// ---- the version block

TEST(VersionBlock, TheProgramCarriesItAndACopyWithoutTheSectionOrADamagedOneHasNone) {
  const std::string program = std::string(VXO_BIN_DIR) + "/vxodebug";
  // The block is read out of the program file on disk, so the program has to be built before this
  // test runs.
  OVVer ver(program.c_str());
  std::string product, version, copyright;
  EXPECT_EQ(ver.GetProductName(product), 1);
  EXPECT_EQ(ver.GetFileVersion(version), 1);
  EXPECT_EQ(ver.GetLegalCopyright(copyright), 1);
  EXPECT_EQ(product, "ORVALE-V831-PC");
  EXPECT_EQ(version, "1.00");
  EXPECT_NE(copyright.find("Copyright"), std::string::npos);

  // The process id in the name keeps test runs that go on at the same time out of each other's
  // files.
  const std::string dir = std::filesystem::temp_directory_path() / ("vxo-version-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string stripped = dir + "/stripped";
  // This needs objcopy on the path; without it the shell returns an error and the test ends here.
  ASSERT_EQ(std::system(("objcopy --remove-section .vxo.version " + program + " " + stripped).c_str()), 0);
  std::string bytes;
  {
    std::ifstream in(program, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Forty bytes end inside the ELF header, which takes 64 in a 64-bit file, so this copy starts
  // like a program and then breaks off.
  std::ofstream(dir + "/short", std::ios::binary) << bytes.substr(0, 40);
  std::ofstream(dir + "/text", std::ios::binary) << "not a program";
  for (const std::string& path : {stripped, dir + "/short", dir + "/text", dir + "/missing"}) {
    OVVer none(path.c_str());
    // The string starts out filled, so the check below shows that a failed read empties it and
    // does not leave the old text.
    std::string out = "x";
    EXPECT_EQ(none.GetProductName(out), 0) << path;
    EXPECT_EQ(out, "");
    EXPECT_EQ(none.GetFileVersion(out), 0) << path;
    EXPECT_EQ(none.GetLegalCopyright(out), 0) << path;
  }
  // The test program itself has no block.
  std::string out;
  EXPECT_EQ(OVVer().GetFileVersion(out), 0);
  std::filesystem::remove_all(dir);
}

TEST_F(FrameBars, AboutShowsTheBlocksValuesOrItsOwnTexts) {
  Project("Tool Bar=5,406");
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string program = std::string(VXO_BIN_DIR) + "/vxodebug";
  const std::string stripped = (dir / "stripped").string();
  ASSERT_EQ(std::system(("objcopy --remove-section .vxo.version " + program + " " + stripped).c_str()), 0);
  for (const std::string& file : {program, stripped}) {
    TAboutDlg about(WindowTable.Frame, file.c_str());
    std::vector<std::string> texts;
    // Set up before Execute, which does not return until the dialog is closed. The texts are read
    // while the dialog's fields still exist.
    ui::testing::WhenModal([&] {
      for (int id : {kAboutProduct, kAboutVersion, kAboutCopyright}) texts.push_back(about.GetDlgItemText(id));
      about.ClickButton(ui::IDOK);
    });
    EXPECT_EQ(about.Execute(), ui::IDOK);
    ASSERT_EQ(texts.size(), 3u);
    // With the block present, product and version come from the file. Without it the fields keep
    // the dialog's own three texts.
    if (file == program)
      EXPECT_EQ(texts[0] + "|" + texts[1], "ORVALE-V831-PC|1.00");
    else
      EXPECT_EQ(texts[0] + "|" + texts[1] + "|" + texts[2], "ORVALE|Version|Copyright");
  }
}

}  // namespace
}  // namespace frontend
