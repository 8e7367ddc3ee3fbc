// The code view's state, its window context, the view modes, the title, the scroll-bar
// publication and the refresh of what is shown.
#include "commands/code_view.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/codepage.h"
#include "program/symbol_queries.h"
#include "target/board_config.h"
#include "target/disassembler_text.h"
#include "target/target_memory.h"

using namespace target;

namespace engine {

CodeViewWords CodeView;
CodeViewHookTable CodeViewHooks;

// Scr holds the rows of the current window; while another window is current, the code view's rows
// are in its stored context.
uint16_t CodeTopRow() {
  return EngineFlags.ScreenMode == kModeCodeView ? Scr.TopRow : Scr.Contexts[kModeCodeView].TopRow;
}

uint16_t CodeBottomRow() { return CodeViewBottomRow(); }

// The mode is remembered before Enter overwrites it; Leave needs it to go back.
CodeViewContext::CodeViewContext() : saved_(EngineFlags.ScreenMode) { Enter(); }

CodeViewContext::~CodeViewContext() { Leave(); }

void CodeViewContext::Enter() {
  if (inside_) return;
  inside_ = true;
  // When the code view is already current nothing is switched, and Leave skips the switch back for
  // the same reason. This lets contexts nest.
  if (EngineFlags.ScreenMode == kModeCodeView) return;
  SwitchWindowContext(EngineFlags.ScreenMode, kModeCodeView);
  EngineFlags.ScreenMode = kModeCodeView;
}

void CodeViewContext::Leave() {
  if (!inside_) return;
  inside_ = false;
  if (saved_ == kModeCodeView) return;
  SwitchWindowContext(kModeCodeView, saved_);
  EngineFlags.ScreenMode = saved_;
}

uint32_t CodeViewFirstAddress() {
  return CodeView.Mode == kViewModeDisassembly && CodeView.Shown == 1 ? CodeView.RowTable[CodeTopRow()]
                                                                        : Listing.CodeAddress;
}

int CompareFileNames(const char* a, const char* b) { return host::CompareNamesIgnoringCase(a, b); }

void SetViewMode(int mode) {
  CodeViewWords& v = CodeView;
  if (mode == v.Mode) return;
  // The place must be saved before Mode changes and while RowTable still holds line numbers; after
  // a disassembly redraw the same entries are addresses.
  if (v.Mode == kViewModeSource) {
    v.LeftSourceLine = static_cast<uint16_t>(v.RowTable[CodeTopRow()]);
    SaveSourcePosition();
  }
  if (mode == kViewModeSource) RestoreSourcePosition();
  v.Mode = static_cast<uint16_t>(mode);
  v.PreferredMode = mode == kViewModeSource ? kViewModeSource : 0;
}

// Null or empty text gives the default title. Otherwise the text is copied without its marker
// bytes and cut to 255 characters: 'm', 0xFF, 0x03, 'x' becomes "mx".
void SetCodeTitle(const char* text) {
  char* out = CodeView.TitleText;
  if (!text || !*text) {
    std::string name = Eng.JapaneseFlag ? host::Utf8ToCp932("コード") : std::string("Code");
    std::snprintf(out, kCodeTitleSize, "%s", name.c_str());
    return;
  }
  int n = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p && n < kCodeTitleSize - 1; ++p) {
    if (*p == 0xFE) continue;
    if (*p == 0xFF) {
      // Reading p[1] stays inside the string: at worst it is the terminating NUL, which fails the
      // range test.
      if (p[1] >= 1 && p[1] <= 7) ++p;  // the attribute selector byte
      continue;
    }
    out[n++] = static_cast<char>(*p);
  }
  out[n] = 0;
}

void SetCodeTitleFromCursor() {
  // In the other modes RowTable holds no addresses to look up.
  if (CodeView.Mode != kViewModeDisassembly) return;
  uint16_t row = CodeView.Focus ? CodeView.CursorRow : CodeTopRow();
  SetCodeTitle(program::AddressToSymbol(CodeView.RowTable[row], true));
}

const char* CodeTitle() { return CodeView.TitleText; }

int PublishCodeScrollPos() {
  const CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow();
  uint32_t pos = 0;
  if (v.Mode == kViewModeSource) {
    uint32_t first = v.RowTable[top] & 0xFFFF, rows = static_cast<uint32_t>(CodeBottomRow() - top);
    uint32_t count = v.SourceLineCount;
    if (first + rows >= count) pos = 1000;
    else pos = (first ? first - 1 : 0) * 1000u / (count - rows);
  } else if (v.Mode == kViewModeDisassembly) {
    uint32_t address = v.RowTable[top];
    // Saved around the lookup, so that publishing a scroll position leaves the access error as it
    // was.
    uint16_t savedError = TargetMemory.AccessErrorKind;
    int range = IsMappedAddress(address);
    TargetMemory.AccessErrorKind = savedError;
    if (range > 0) {
      // range counts from 1, and each range takes two words of the map, low then high.
      uint32_t low = BoardConfig.MemoryMap[2 * (range - 1)], high = BoardConfig.MemoryMap[2 * (range - 1) + 1];
      if (low == 0 && high == 0) high = 0xFFFFFFFF;  // the empty map is the whole space
      uint64_t d = address - low, w = high - low;
      // Far offsets are divided by a thousandth of the range instead of being multiplied: offset
      // 0x800000 in a range of width 0xFFFFFF gives 8388608 / 16777 = 500.
      if (w != 0) pos = static_cast<uint32_t>(d >= 0x100000 ? (w / 1000 ? d / (w / 1000) : 0) : d * 1000 / w);
    }
  }
  if (pos > 1000) pos = 1000;
  SetScrollBarPos(kScrollBarCodeWindow, static_cast<int>(pos));
  return static_cast<int>(pos);
}

void RequestViewRefresh() {
  if (Co.EngineEntered) PostRequest(kReqRefreshLists);
}

void RefreshCodeView() {
  if (EngineFlags.ScreenMode != kModeConsole) return;
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow();
  if (v.Mode == kViewModeDisassembly && v.Shown == 1) {
    // Drawing starts from the listing address, so it is set back to the first row shown to keep
    // the picture in place.
    Listing.CodeAddress = v.RowTable[top];
    RedrawCodeView(v.RowKind[top - 1]);
  } else if (v.Mode == kViewModeSource && v.Shown == 2) {
    CodeViewContext context;
    char name[kSourceNameSize];
    // A local copy, so that the name passed on does not point into the state that showing a source
    // updates.
    std::memcpy(name, v.SourceFileName, sizeof name);
    ShowSourceAt(name, v.RowTable[top] & 0xFFFF, 0);
  }
}

void ResetCodeView() {
  // Only the view's state returns to its defaults; hooks installed in CodeViewHooks are not
  // touched here.
  CodeView = CodeViewWords{};
  ResetJumpHistory();
}

}  // namespace engine
