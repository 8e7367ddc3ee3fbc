// The edit control on a text file: CP932 with CR LF on disk, one step per line end and per
// double-byte character inside, text CP932 cannot hold refused, a read-only file left as it was,
// and keys that a handler takes kept from the control.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/codepage.h"
#include "host/dialogs.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

// Runs the edit control on a real memo.txt in a scratch directory and checks the text, the bytes
// on disk, the beeps and the message boxes. The fixture moves into that directory, so the bare
// file name works, and replaces the beep and box handlers with ones that count or record. Open
// writes the starting bytes, creates the control and gives it the focus; tests then type, paste,
// search or write, and Bytes reads the file back unchanged. Expected CP932 strings are made from
// UTF-8 by the helper here.
std::string Cp(const char* utf8) { return host::Utf8ToCp932(utf8); }

// An edit that takes the character 'x' and the key F5 itself.
class TakingEdit : public TEditFile {
 public:
  using TEditFile::TEditFile;
  int taken = 0;
  // Returning without DefaultProcessing is what keeps the character from the control; any other
  // key must be passed on or it would not be typed.
  void EvChar(unsigned key, unsigned, unsigned) {
    if (key == 'x')
      ++taken;
    else
      DefaultProcessing();
  }
  void EvKeyDown(unsigned key, unsigned, unsigned) {
    if (key == VK_F5)
      ++taken;
    else
      DefaultProcessing();
  }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
const TResponseEntry TakingEdit::kResponses[] = {
    OnMessage<WM_CHAR, &TakingEdit::EvChar>(),
    OnMessage<WM_KEYDOWN, &TakingEdit::EvKeyDown>(),
};
// The own table is searched first, so these handlers win over those of TEditFile; what they don't
// list falls through to the base.
bool TakingEdit::Find(TEventInfo& ev) { return ev.Search(kResponses) || TEditFile::Find(ev); }

struct EditFile : uitest::AppFixture {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vxo-edit-" + std::to_string(::getpid()));
  std::filesystem::path old = std::filesystem::current_path();
  TMDIChild* host = nullptr;
  int beeps = 0;
  std::vector<std::string> boxes;  // UTF-8

  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    host::SetBeepHandler([this] { ++beeps; });
    // Answers OK without opening a box, so a failing write or search cannot block the test.
    ui::SetMessageBoxHandler([this](const char* text, const char*, unsigned) {
      boxes.push_back(host::Cp932ToUtf8(text));
      return IDOK;
    });
    MakeFrame();
    host = new TMDIChild(*client, "host");
    ASSERT_TRUE(host->Create());
    host->MoveWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    // Both handlers capture this fixture, so they must be cleared before it goes away.
    host::SetBeepHandler(nullptr);
    ui::SetMessageBoxHandler(nullptr);
    // Leaves the directory before it is removed below.
    std::filesystem::current_path(old);
    // The read-only test leaves the file at 0444, so the owner's rights are added back; the error
    // code form keeps a missing file from throwing.
    std::filesystem::permissions(dir / "memo.txt", std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(dir);
  }
  template <class E = TEditFile>
  E* Open(const char* bytes) {
    // Null writes no file, while "" makes an empty one. Binary mode keeps CR LF as given.
    if (bytes) std::ofstream("memo.txt", std::ios::binary) << bytes;
    auto* edit = new E(host, 1, "", 0, 0, 400, 300, "memo.txt");
    EXPECT_TRUE(edit->Create());
    edit->SetFocus();
    ui::testing::RunFor(20);
    return edit;
  }
  static std::string Bytes() {
    std::ifstream in("memo.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::error_code ignored;
};

TEST_F(EditFile, ReadsCp932CrLfCountsOneStepPerLineEndAndCharacterAndWritesCrLf) {
  TEditFile* edit = Open(Cp("ab\r\n日本\r\nxyz").c_str());
  EXPECT_EQ(edit->GetNumLines(), 3);
  EXPECT_EQ(edit->GetLine(1), Cp("日本"));
  EXPECT_EQ(edit->GetLineLength(1), 2);
  EXPECT_EQ(edit->GetLineIndex(2), 6);  // "ab", its line end, two characters, their line end
  EXPECT_EQ(edit->GetLineFromPos(5), 1);
  // Each of the three lines takes three steps: "ab" and its end, two characters and their end,
  // then "xyz". In bytes it would be 13.
  EXPECT_EQ(edit->GetTextLength(), 9);
  EXPECT_FALSE(edit->IsModified());

  edit->SetSelection(9, 9);
  // Typed at position 9, the end of the text; the single CR is Enter and reaches the disk as CR
  // LF.
  ui::testing::TypeText(*edit, "\r語");
  EXPECT_TRUE(edit->IsModified());
  ASSERT_TRUE(edit->Write());
  EXPECT_EQ(Bytes(), Cp("ab\r\n日本\r\nxyz\r\n語"));
  EXPECT_FALSE(edit->IsModified());
  EXPECT_TRUE(boxes.empty());

  // A missing file is an empty text.
  std::filesystem::remove("memo.txt");
  ASSERT_TRUE(edit->Read());
  EXPECT_EQ(edit->GetText(), "");
}

TEST_F(EditFile, TextCp932CannotHoldIsRefusedWithABeepWhenTypedOrPasted) {
  TEditFile* edit = Open("");
  ui::testing::TypeText(*edit, "aé€b");
  EXPECT_EQ(edit->GetText(), "ab");
  // One beep for each of "é" and "€"; the letters around them still go in.
  EXPECT_EQ(beeps, 2);
  ui::testing::SetClipboardUtf8("c€d");
  edit->Paste();
  // A paste is refused as a whole: neither "c" nor "d" goes in, and it beeps once.
  EXPECT_EQ(edit->GetText(), "ab");
  EXPECT_EQ(beeps, 3);
  ui::testing::SetClipboardUtf8("貼る");
  edit->SendMessage(WM_COMMAND, CM_EDITPASTE);
  EXPECT_EQ(edit->GetText(), Cp("ab貼る"));
  EXPECT_EQ(beeps, 3);
}

TEST_F(EditFile, AReadOnlyFileKeepsItsBytesAndTheFailureIsShown) {
  TEditFile* edit = Open("old\r\n");
  ui::testing::TypeText(*edit, "new");
  ASSERT_EQ(::chmod("memo.txt", 0444), 0);
  EXPECT_FALSE(edit->Write());
  EXPECT_EQ(Bytes(), "old\r\n");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ファイル memo.txt を書くことができません。");
  EXPECT_TRUE(edit->IsModified());
  // Nothing but the file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(EditFile, AKeyAHandlerTakesNeverReachesTheTextAndSearchSaysWhatItMissed) {
  auto* edit = Open<TakingEdit>("");
  ui::testing::TypeText(*edit, "axb");
  ui::testing::PressKey(*edit, VK_F5);
  EXPECT_EQ(edit->GetText(), "ab");
  // One for the "x" and one for F5.
  EXPECT_EQ(edit->taken, 2);

  edit->SetSelection(0, 0);
  edit->SetSearchData("b", TEditFile::kSearchDown | TEditFile::kSearchMatchCase);
  EXPECT_TRUE(edit->DoSearch());
  int start = 0, end = 0;
  edit->GetSelection(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
  edit->SetSearchData("B", TEditFile::kSearchDown | TEditFile::kSearchMatchCase);
  // The text has only a small "b" and case must match, so this search fails and shows the one box.
  EXPECT_FALSE(edit->DoSearch());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "\"B\" が見つかりません。");
}

}  // namespace
