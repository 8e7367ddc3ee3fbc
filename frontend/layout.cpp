/*
 * Turns window layouts into text lines and back, with the shared Layout words in between.
 * ApplyLayoutLine picks the target by key and takes values one after another through ReadValue,
 * which moves a cursor along the text. AppendLayoutLine and FormatSettingLines write the values in
 * the order the parser expects, so a field added on one side needs the same place on the other.
 * Parsing writes into Layout as it goes and leaves other fields alone, so lines build on whatever
 * Layout held before; ResetLayout brings back the defaults.
 */
#include "frontend/layout.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "frontend/front_state.h"
#include "host/messages.h"

namespace frontend {

LayoutWords Layout = DefaultLayout();

namespace {

// One value of a layout line: a number or a bracketed list of up to 9 numbers.
struct Value {
  int count = 0;  // -1: malformed
  long numbers[9] = {};
};

// Moves p past the number only on success; a lone '-' or any other character fails with p and out
// untouched.
bool ReadNumber(const char*& p, long& out) {
  bool negative = *p == '-';
  const char* q = negative ? p + 1 : p;
  if (*q < '0' || *q > '9') return false;
  long v = 0;
  while (*q >= '0' && *q <= '9') {
    // Digits past the limit are skipped but still consumed, so v ends at 999999999999 at most and
    // the cursor still lands behind the whole number.
    if (v < 100000000000L) v = v * 10 + (*q - '0');
    ++q;
  }
  out = negative ? -v : v;
  p = q;
  return true;
}

// Skips one comma in front, then reads a bare number as count 1 or a list as its length. "[5]" and
// "5" therefore look alike to the callers, while "[]" is malformed because a list needs a number
// first.
Value ReadValue(const char*& p) {
  Value v;
  if (*p == ',') ++p;
  if (*p != '[') {
    v.count = ReadNumber(p, v.numbers[0]) ? 1 : -1;
    return v;
  }
  ++p;
  for (;;) {
    long n;
    if (!ReadNumber(p, n)) {
      v.count = -1;
      return v;
    }
    if (v.count == 9) {
      v.count = -1;  // ten or more make the list invalid
      return v;
    }
    v.numbers[v.count++] = n;
    if (*p == ',') {
      ++p;
      continue;
    }
    // Anything but a comma ends the list, so the closing bracket may be absent: "[1,2" gives count
    // 2.
    if (*p == ']') ++p;
    return v;
  }
}

// Reads the fields in file order and stops at the first one with the wrong count. Nothing in the
// record changes until the rectangle has passed its checks.
void ApplyRecord(WindowLayoutRecord& r, bool& stored, const char* p) {
  Value v = ReadValue(p);
  if (v.count != 4) return;
  // A rectangle without width or height (a hand-edited file) makes the whole line absent.
  // So is one with an edge far beyond any screen, whose width would not fit the window's words.
  constexpr long kEdgeLimit = 1L << 24;
  int32_t e[4];
  for (int i = 0; i < 4; ++i) {
    if (v.numbers[i] < -kEdgeLimit || v.numbers[i] > kEdgeLimit) return;
    e[i] = static_cast<int32_t>(v.numbers[i]);
  }
  // For example [10,20,10,90] has its right edge at 10, not beyond the left, and is refused.
  if (e[2] <= e[0] || e[3] <= e[1]) return;
  r.left = e[0];
  r.top = e[1];
  r.right = e[2];
  r.bottom = e[3];
  // Set as soon as the rectangle is in, so a line that breaks off later still counts as a stored
  // position.
  stored = true;
  if ((v = ReadValue(p)).count != 1) return;
  r.state = static_cast<uint8_t>(v.numbers[0]);
  if ((v = ReadValue(p)).count != 1) return;
  r.zorder = static_cast<uint8_t>(v.numbers[0]);
  if ((v = ReadValue(p)).count != 3) return;
  // The file holds these as signed numbers; the cast restores the bit pattern, -1 becoming
  // 0xFFFFFFFF.
  for (int i = 0; i < 3; ++i) r.colours[i] = static_cast<uint32_t>(v.numbers[i]);
  if ((v = ReadValue(p)).count != 1) return;
  r.flag = static_cast<uint8_t>(v.numbers[0]);
  if ((v = ReadValue(p)).count != 9) return;
  r.fontHeight = static_cast<int32_t>(v.numbers[0]);
  r.fontWidth = static_cast<int32_t>(v.numbers[1]);
  r.fontWeight = static_cast<int32_t>(v.numbers[2]);
  uint8_t* bytes[6] = {&r.italic, &r.outPrecision, &r.clipPrecision, &r.quality, &r.pitchAndFamily, &r.charSet};
  for (int i = 0; i < 6; ++i) *bytes[i] = static_cast<uint8_t>(v.numbers[3 + i]);
  // The face name is the unquoted rest of the line, so it may hold commas itself. At most 31 bytes
  // are copied into the cleared field, which keeps a terminating zero.
  if (*p != ',') return;
  ++p;
  size_t n = 0;
  while (p[n] && p[n] != '\r' && p[n] != '\n' && n < sizeof r.faceName - 1) ++n;
  std::memset(r.faceName, 0, sizeof r.faceName);
  std::memcpy(r.faceName, p, n);
}

// A colour word as the file writes it: a signed 32-bit number (the frame's edges kept in the
// colour words while it is maximised may be negative).
long ColourWord(uint32_t c) { return static_cast<long>(static_cast<int32_t>(c)); }

}  // namespace

LayoutWords DefaultLayout() {
  LayoutWords layout;
  for (auto& r : layout.Records) {
    r.right = 640;
    r.bottom = 400;
    r.colours[0] = ui::RGB(255, 255, 255);
    r.colours[1] = ui::RGB(0, 0, 0);
    r.colours[2] = ui::RGB(0, 0, 255);
    r.fontHeight = -16;
    r.fontWeight = 400;
    r.pitchAndFamily = ui::FIXED_PITCH;
    r.charSet = ui::SHIFTJIS_CHARSET;
  }
  WindowLayoutRecord& frame = layout.Records[kFrameRecord];
  // The frame and the client rectangle start again from zero, without the colours and font that
  // the loop gave every record.
  frame = WindowLayoutRecord{};
  frame.top = 50;
  frame.right = 1000;
  frame.bottom = 750;
  layout.Records[kClientRecord] = WindowLayoutRecord{};
  return layout;
}

void ResetLayout() { Layout = DefaultLayout(); }

void ApplyLayoutLine(int key, const char* text) {
  const char* p = text;
  if (*p == '=') ++p;
  if (key >= 0 && key < kLayoutRecordCount) {
    // The hidden history window keeps its record: a layout would bring it back.
    if (key == kHistoryWindow && Front.HistorySuppressed) return;
    ApplyRecord(Layout.Records[key], Layout.Stored[key], p);
    return;
  }
  Value v;
  switch (key) {
    case kToolBarKey: {
      // With "=5,1,2,-1,3" BarSettings becomes 5 and Toolbar 1, 2, -1, 3, -2. The loop ends at the
      // first value that is not a single number, and its limit keeps the last slot free for the
      // -2.
      if ((v = ReadValue(p)).count != 1) return;
      Layout.BarSettings = static_cast<uint8_t>(v.numbers[0]);
      int n = 0;
      while (n < kToolbarSlots - 1 && (v = ReadValue(p)).count == 1) Layout.Toolbar[n++] = static_cast<int32_t>(v.numbers[0]);
      Layout.Toolbar[n] = -2;  // entries past the 63rd are dropped
      return;
    }
    case kStatusBarKey:
      if ((v = ReadValue(p)).count == 1) Layout.StatusBarShown = static_cast<uint8_t>(v.numbers[0]);
      return;
    case kResizeStatusKey:
      if ((v = ReadValue(p)).count != 2) return;
      Layout.ResizeOption = static_cast<int32_t>(v.numbers[0]);
      Layout.SavedHintWord = static_cast<int32_t>(v.numbers[1]);
      return;
    case kOptWinStatusKey:
      if ((v = ReadValue(p)).count != 7) return;
      for (int i = 0; i < 7; ++i) Layout.OptWin[i] = static_cast<int32_t>(v.numbers[i]);
      return;
    default: return;
  }
}

void AppendLayoutLine(std::string& out, int n) {
  const WindowLayoutRecord& r = Layout.Records[n];
  const char* key = host::StringResource(kLayoutKeyString + n);
  // The numbers go into one buffer, each with the punctuation after it, and the buffer into the
  // line at once: every save writes the line of every record, and one format of two dozen
  // conversions, or a string append for each, cost more than the rest of the save.
  char numbers[24 * 24];
  // Nineteen numbers of at most 11 characters, each followed by at most two of punctuation, need
  // 247 of the 576 bytes. Nothing checks the end, so count again when adding fields.
  char* at = numbers;
  auto number = [&at](long v, const char* after) {
    char digits[24];
    const size_t length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
    std::memcpy(at, digits, length);
    at += length;
    while (*after) *at++ = *after++;
  };
  // A default window record comes out as
  // =[0,0,640,400],0,0,[16777215,0,16711680],0,[-16,0,400,0,0,0,0,1,128], with the key in front
  // and an empty face name behind.
  number(r.left, ",");
  number(r.top, ",");
  number(r.right, ",");
  number(r.bottom, "],");
  number(r.state, ",");
  number(r.zorder, ",[");
  number(ColourWord(r.colours[0]), ",");
  number(ColourWord(r.colours[1]), ",");
  number(ColourWord(r.colours[2]), "],");
  number(r.flag, ",[");
  for (long v : {long{r.fontHeight}, long{r.fontWidth}, long{r.fontWeight}, long{r.italic}, long{r.outPrecision},
                 long{r.clipPrecision}, long{r.quality}, long{r.pitchAndFamily}})
    number(v, ",");
  number(r.charSet, "],");
  if (key) out += key;
  out += "=[";
  out.append(numbers, at);
  // The length is bounded by the field, so a name that fills all 32 bytes without a zero is still
  // written correctly.
  out.append(r.faceName, strnlen(r.faceName, sizeof r.faceName));
  out += "\r\n";
}

std::string FormatLayoutLine(int n) {
  std::string line;
  AppendLayoutLine(line, n);
  return line;
}

std::string FormatSettingLines(bool toolbarShown, bool windowBarShown, bool statusShown, bool radixDecimal) {
  auto key = [](int id) {
    const char* k = host::StringResource(id);
    return std::string(k ? k : "");
  };
  // Whether a bar is shown comes from the arguments, its side from BarSettings. With BarSettings
  // 10, both bars shown give 15 and the toolbar alone gives 3; a hidden bar writes its side bit as
  // 0 too.
  int bars = (toolbarShown ? 1 + 2 * ((Layout.BarSettings >> 1) & 1) : 0) |
             (windowBarShown ? 4 + 8 * ((Layout.BarSettings >> 3) & 1) : 0);
  std::string out = key(kToolBarKey) + "=" + std::to_string(bars);
  for (int i = 0; i < kToolbarSlots && Layout.Toolbar[i] != -2; ++i) {
    out += ',';
    out += std::to_string(Layout.Toolbar[i]);
  }
  out += "\r\n";
  out += key(kStatusBarKey) + "=" + std::to_string(statusShown ? 1 : 0) + "\r\n";
  out += key(kResizeStatusKey) + "=[" + std::to_string(Layout.ResizeOption) + "," + std::to_string(Layout.SavedHintWord) + "]\r\n";
  out += key(kOptWinStatusKey) + "=[";
  for (int i = 0; i < 7; ++i) {
    // Slot 4 is written from the current radix, not from the stored word, which is left as it is.
    int v = i == 4 ? (radixDecimal ? 1 : 0) : Layout.OptWin[i];
    out += std::to_string(v) + (i < 6 ? "," : "]\r\n");
  }
  return out;
}

ui::LOGFONT LayoutFont(const WindowLayoutRecord& r) {
  ui::LOGFONT lf;
  lf.lfHeight = r.fontHeight;
  lf.lfWidth = r.fontWidth;
  lf.lfWeight = r.fontWeight;
  lf.lfItalic = r.italic;
  lf.lfOutPrecision = r.outPrecision;
  lf.lfClipPrecision = r.clipPrecision;
  lf.lfQuality = r.quality;
  // FIXED_PITCH is the lowest bit, so the font family in the upper bits survives: 0x30 becomes
  // 0x31.
  lf.lfPitchAndFamily = static_cast<uint8_t>(r.pitchAndFamily | ui::FIXED_PITCH);
  lf.lfCharSet = r.charSet;
  std::memcpy(lf.lfFaceName, r.faceName, sizeof r.faceName);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
  return lf;
}

void StoreLayoutFont(WindowLayoutRecord& r, const ui::LOGFONT& lf) {
  r.fontHeight = lf.lfHeight;
  r.fontWidth = lf.lfWidth;
  r.fontWeight = lf.lfWeight;
  r.italic = lf.lfItalic;
  r.outPrecision = lf.lfOutPrecision;
  r.clipPrecision = lf.lfClipPrecision;
  r.quality = lf.lfQuality;
  r.pitchAndFamily = static_cast<uint8_t>(lf.lfPitchAndFamily | ui::FIXED_PITCH);
  r.charSet = lf.lfCharSet;
  // Cleared first so that a shorter name leaves no bytes of the longer one before it.
  std::memset(r.faceName, 0, sizeof r.faceName);
  std::memcpy(r.faceName, lf.lfFaceName, std::min(sizeof r.faceName - 1, std::strlen(lf.lfFaceName)));
}

}  // namespace frontend
