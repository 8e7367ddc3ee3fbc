// TD, TG and TS at the console: without trace data (the link's trace calls deliver none), with
// the trace facility absent, and paging through the records of a trace double.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/key_input.h"
#include "engine/text_screen.h"
#include "target/trace_access.h"
#include "target/trace_history.h"
#include "tests/board/v830_asm.h"
#include "tests/target/board_session.h"
#include "tests/target/trace_double.h"

using namespace target;

namespace {

using boardsession::BoardSession;

const char kNoTraceData[] = "\n No Trace Data\nトレースデータがありません";
const char kCommandError[] = "\n コマンド エラー";
const char kBadAddress[] = "\n アドレス指定が誤りです";

class TraceCommands : public BoardSession {
 protected:
  void TearDown() override {
    BoardSession::TearDown();
    ResetTrace();
  }
  int Page() const { return engine::Scr.ConsoleRows > 4 ? engine::Scr.ConsoleRows - 3 : 1; }
  // A line typed at TD's ":" prompt and what followed its echo.
  std::string Sub(const std::string& line) {
    const size_t before = Transcript().size();
    Type(line);
    std::string text = Transcript().substr(before);
    return text.rfind(line, 0) == 0 ? text.substr(line.size()) : "<echo missing>" + text;
  }
};

TEST_F(TraceCommands, WithoutDataTdReportsItAndTgWhileStoppedDoesNothing) {
  EXPECT_EQ(Run("TD"), kNoTraceData);
  EXPECT_EQ(Trace.State, kTraceStoppedByDebugger);
  Trace.State = kTraceCaptureOn;
  EXPECT_EQ(Run("TG"), "");
  EXPECT_EQ(Trace.State, kTraceCaptureOn);
  EXPECT_EQ(Run("TS"), "");
  EXPECT_EQ(Trace.State, kTraceStoppedByDebugger);
}

TEST_F(TraceCommands, AbsentFacilityGivesTheCommandErrorForEach) {
  Trace.FacilityAbsent = 1;
  for (const char* line : {"TD", "TG", "TS"}) EXPECT_EQ(Run(line), kCommandError) << line;
}

TEST_F(TraceCommands, PagesMovesAndRangesOverADouble) {
  tracedouble::FillSample();
  tracedouble::Install();
  EXPECT_EQ(Run("TD"), "\n Trace Data  = 500 to 70500\n:");
  EXPECT_EQ(tracedouble::Memory.traceOn, 0);  // capture switched off

  // The byte dump: count / 2 bytes with their nibbles swapped, at most 16.
  std::string page = Sub("D");
  EXPECT_EQ(page.rfind("\n    500  04 40 41 \n    570  04 ", 0), 0u) << page;
  EXPECT_NE(page.find("\n    710  200 60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F \n"), std::string::npos) << page;
  EXPECT_EQ(Trace.Current, 500 + 70 * (Page() - 1) + 1);

  // Moves: to the start, pages forwards and back, the last page, a cycle.
  Type("B");
  EXPECT_EQ(Trace.Current, 500);
  Type("P 3");
  EXPECT_EQ(Trace.Current, 500 + 70 * (3 * Page() - 1) + 1);
  Type("-P");
  EXPECT_EQ(Trace.Current, 500 + 70 * 2 * Page());
  Type("-B");
  EXPECT_EQ(Trace.Current, 70500 - 70 * (Page() - 1));
  Type("N 640");
  EXPECT_EQ(Trace.Current, 640);

  // A cycle far from the cached window refills it from 200 cycles before.
  tracedouble::Memory.opens.clear();
  page = Sub("60000,60100");
  EXPECT_EQ(page, "\n  60000  04 00 01 \n  60070  04 60 61 \n:");
  ASSERT_FALSE(tracedouble::Memory.opens.empty());
  EXPECT_EQ(tracedouble::Memory.opens.front(), 59800);
  EXPECT_EQ(Sub("100,600"), std::string(kBadAddress) + "\n:");
  EXPECT_EQ(Sub("600,70600"), std::string(kBadAddress) + "\n:");
  EXPECT_EQ(Sub("Z"), std::string(kCommandError) + "\n:");

  // The instruction form: a frame per line, the cycle in front of the first; records of one
  // cycle delivered twice are one frame of two.
  Type("N 570");
  page = Sub("L");
  ASSERT_EQ(page.rfind("\n    570  ", 0), 0u) << page;
  size_t at = 0;
  std::vector<std::string> lines;
  while ((at = page.find('\n', at)) != std::string::npos) {
    size_t end = page.find('\n', at + 1);
    lines.push_back(page.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    at = at + 1;
  }
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1].rfind("         ", 0), 0u) << page;
  EXPECT_EQ(lines[2].rfind("         ", 0), 0u) << page;
  EXPECT_EQ(lines[3].rfind("    640  ", 0), 0u) << page;
  EXPECT_EQ(lines[4].rfind("         ", 0), 0u) << page;
  EXPECT_EQ(lines[5].rfind("    710  ", 0), 0u) << page;
  EXPECT_EQ(Sub("."), "\n>");
}

// G switches capture on when asked to; TS and TG switch it while the target runs; the stop
// switches it off.
TEST_F(TraceCommands, CaptureFollowsGoTsTgAndTheStop) {
  constexpr uint32_t kLoop = 0xFE000100;
  v830asm::Program loop(kLoop);
  loop.addi5(1, 10).b_to(v830asm::kT, kLoop);
  Poke(kLoop, loop.bytes());
  tracedouble::Memory = {};
  tracedouble::Install();
  Trace.CaptureOnGo = 1;
  Type("_pc=FE000100");
  Type("G");
  driver_->RunFor(100);
  ASSERT_EQ(target::Run.RunState, kRunRunning);
  EXPECT_EQ(tracedouble::Memory.traceOn, 1);
  Type("TS");
  EXPECT_EQ(Trace.State, kTraceStoppedByDebugger);
  EXPECT_EQ(tracedouble::Memory.traceOn, 0);
  Type("TG");
  EXPECT_EQ(Trace.State, kTraceCaptureOn);
  EXPECT_EQ(tracedouble::Memory.traceOn, 1);
  Type("ESC");
  for (int waited = 0; waited < 15000 && (target::Run.RunState != kRunIdle || target::Run.TargetStarted); waited += 10) driver_->RunFor(10);
  EXPECT_EQ(target::Run.RunState, kRunIdle);
  EXPECT_EQ(tracedouble::Memory.traceOn, 0);
}

// Down at the console's end after TD goes on with the trace line by line (a record of three
// instructions gives three lines), until the trace ends; after a D it goes on with the dump.
TEST_F(TraceCommands, DownAtTheConsolesEndContinuesTheTraceListing) {
  tracedouble::FillSample();
  tracedouble::Install();
  Trace.DisplayForm = kTraceFormDump;
  Type("TD");
  Type("500");
  Type(".");
  Key(0, engine::kKeyDown);
  Key(0, engine::kKeyDown);
  std::string screen = driver_->ConsoleScreenUtf8();
  const size_t end = screen.rfind(":.");
  ASSERT_NE(end, std::string::npos) << screen;
  EXPECT_NE(screen.find("\n    570  04 ", end), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n    640  04 ", end), std::string::npos) << screen;

  Trace.DisplayForm = kTraceFormInstruction;
  Type("TD");
  Type("500");
  Type(".");
  for (int i = 0; i < 4; ++i) Key(0, engine::kKeyDown);
  screen = driver_->ConsoleScreenUtf8();
  const size_t at = screen.rfind("\n    570  ");
  ASSERT_NE(at, std::string::npos) << screen;
  std::vector<std::string> lines;
  for (size_t from = at + 1, end; (end = screen.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(screen.substr(from, end - from));
  ASSERT_GE(lines.size(), 4u) << screen;
  EXPECT_EQ(lines[1].rfind("         ", 0), 0u) << screen;
  EXPECT_EQ(lines[2].rfind("         ", 0), 0u) << screen;
  EXPECT_EQ(lines[3].rfind("    640  ", 0), 0u) << screen;

  // At the trace's last record Down prints nothing more.
  Type("TD");
  Type("70500");
  Type(".");
  const std::string before = driver_->ConsoleScreenUtf8();
  Key(0, engine::kKeyDown);
  EXPECT_EQ(driver_->ConsoleScreenUtf8(), before);

  // A dump after the trace listing: Down goes on with the dump.
  Type("D 3000");
  Key(0, engine::kKeyDown);
  EXPECT_TRUE(Contains(driver_->ConsoleScreenUtf8(), "\n00003010  ")) << driver_->ConsoleScreenUtf8();
}

TEST(TraceAccess, RecordsStepAcrossTheWindowBothWays) {
  tracedouble::FillDense(2000);
  tracedouble::Install();
  TraceDisplayRecord r;
  Trace.First = 0;
  EXPECT_EQ(GetTraceRecord(1000, 0, &r), 1000);
  EXPECT_EQ(tracedouble::Memory.opens.back(), 800);
  EXPECT_EQ(GetTraceRecord(1000, 450, &r), 1450);
  EXPECT_EQ(GetTraceRecord(1450, -1200, &r), 250);
  EXPECT_EQ(GetTraceRecord(100, -150, &r), kTraceEmptyCycle);
  EXPECT_EQ(GetTraceRecord(1999, 1, &r), kTraceEmptyCycle);
  EXPECT_EQ(GetTraceRecord(2500, 0, &r), kTraceEmptyCycle);
  ResetTrace();
}

// The history window's reads: frames without records count 0 lines, a read backwards finds
// the frame before, frames past the line-count table are the end.
TEST(TraceAccess, HistoryFramesAreCountedAndEndAtTheTable) {
  tracedouble::FillSample();
  tracedouble::Install();
  auto record = std::make_unique<HistoryFrameRecord>();
  std::vector<int16_t> counts(kTraceLineCountEntries, -1);
  record->displayMode = kTraceFormDump;
  EXPECT_EQ(PrepareTraceHistory(record.get()), 70000 + 64);
  EXPECT_EQ(tracedouble::Memory.traceOn, 0);
  ReadTraceLine(record.get());
  EXPECT_EQ(record->lineCount, 1);
  EXPECT_STREQ(record->text, "  cycle  cnt data");
  record->lineCounts = counts.data();
  record->frame = 1;
  ReadTraceLine(record.get());
  EXPECT_EQ(record->frame, 70);
  EXPECT_EQ(record->lineCount, 1);
  EXPECT_EQ(std::string(record->text).rfind("    570  04 ", 0), 0u) << record->text;
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[69], 0);
  EXPECT_EQ(counts[70], 1);
  record->frame = 139;
  record->displayMode = kTraceFormDump | kHistoryBackwards;
  ReadTraceLine(record.get());
  EXPECT_EQ(record->frame, 70);

  // 300,000 frames: the table holds 262,144 of them.
  tracedouble::FillDense(300000);
  record->displayMode = kTraceFormDump;
  EXPECT_EQ(PrepareTraceHistory(record.get()), 299999 + 64);
  record->frame = kTraceLineCountEntries - 1;
  ReadTraceLine(record.get());
  EXPECT_EQ(record->frame, kTraceLineCountEntries - 1);
  EXPECT_EQ(counts[kTraceLineCountEntries - 1], 1);
  record->frame = kTraceLineCountEntries;
  ReadTraceLine(record.get());
  EXPECT_EQ(record->frame, -1);
  ResetTrace();
}

TEST_F(TraceCommands, AHistoryFrameOfThreeInstructionsHasThreeLines) {
  tracedouble::FillSample();
  tracedouble::Install();
  auto record = std::make_unique<HistoryFrameRecord>();
  std::vector<int16_t> counts(kTraceLineCountEntries, -1);
  record->lineCounts = counts.data();
  record->displayMode = kTraceFormInstruction;
  ASSERT_EQ(PrepareTraceHistory(record.get()), 70000 + 64);
  record->frame = 70;
  ReadTraceLine(record.get());
  EXPECT_EQ(record->lineCount, 3);
  EXPECT_EQ(counts[70], 3);
  const char* second = record->text + std::strlen(record->text) + 1;
  const char* third = second + std::strlen(second) + 1;
  EXPECT_EQ(std::string(record->text).rfind("    570  ", 0), 0u);
  EXPECT_EQ(std::string(second).rfind("         ", 0), 0u);
  EXPECT_EQ(std::string(third).rfind("         ", 0), 0u);
  EXPECT_NE(third[0], 0);

  // A frame of more lines than its text holds keeps those that fit, and counts only them.
  TraceDisplayRecord big{};
  big.cycle = 900;
  big.address = 0x1000;
  big.repeat = 5000;
  char text[1000];
  const int lines = FormatTraceRecord(&big, kTraceFormInstruction, text, sizeof text);
  EXPECT_GT(lines, 2);
  EXPECT_LT(lines, 100);
  size_t used = 0;
  for (int i = 0; i < lines; ++i) used += std::strlen(text + used) + 1;
  EXPECT_LE(used, sizeof text);
}

}  // namespace
