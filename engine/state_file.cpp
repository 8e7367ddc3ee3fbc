// The state file VXODEBUG.DAT and the memo file probe.
#include "engine/state_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/command_history.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "host/files.h"

namespace engine {

namespace {

const char kStateFileName[] = "VXODEBUG.DAT";
const char kMemoFileName[] = "Memo.OV";

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void ClearKeyTexts() {
  for (char*& text : KeyInput.FunctionKeyTexts) text = nullptr;
}

void FailedState() {
  HistoryClear();
  ClearKeyTexts();
}

// The memo window's file must exist; when it can be neither opened nor created the front end
// is told so.
void ProbeMemoFile() {
  intptr_t handle = SysOpenFile(kMemoFileName, 0);
  if (handle < 0) handle = SysCreateFile(kMemoFileName);
  if (handle < 0) {
    Hs.MemoFileUnavailable = 1;
    return;
  }
  SysCloseFile(handle);
}

// The next NUL-ended text of the texts part; false when its NUL lies beyond the bytes.
bool NextText(const uint8_t*& p, const uint8_t* end, const char*& text) {
  const void* nul = std::memchr(p, 0, static_cast<size_t>(end - p));
  if (!nul) return false;
  text = reinterpret_cast<const char*>(p);
  p = static_cast<const uint8_t*>(nul) + 1;
  return true;
}

// Appends a text and its NUL when it fits the texts part with room left for the NULs of the
// texts after it; otherwise an empty text.
void AppendText(uint8_t* texts, uint32_t& used, const char* text, uint32_t textsAfter) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length && used + length + 1 + textsAfter <= kStateTextsBytes) {
    std::memcpy(texts + used, text, length);
    used += static_cast<uint32_t>(length);
  }
  texts[used++] = 0;
}

}  // namespace

bool SetFunctionKeyText(int key, const char* text) {
  if (key < 0 || key >= kFunctionKeyTexts) return false;
  KeyInput.FunctionKeyTexts[key] = nullptr;
  if (!text || !*text) return true;
  const uint32_t length = static_cast<uint32_t>(strnlen(text, kStateTextsBytes - 1));
  char copy[kStateTextsBytes];
  std::memcpy(copy, text, length);
  copy[length] = 0;
  const uint32_t handle = ProgramCalls.StoreText(length + 1, copy);
  uint32_t stored = 0;
  const uint8_t* bytes = handle ? ProgramCalls.StoredTextBytes(handle, stored) : nullptr;
  if (!bytes || stored != length + 1) return false;
  KeyInput.FunctionKeyTexts[key] = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  return true;
}

void BuildStateImage(StateImage& image) {
  uint8_t* b = image.Bytes;
  PutWord(b, History.Head);
  PutWord(b + 2, History.Tail);
  PutWord(b + 4, History.Valid);
  std::memcpy(b + kStateHeaderBytes, History.Ring, kHistoryBytes);
  uint8_t* texts = b + kStateTextsOffset;
  uint32_t used = 0;
  const uint32_t total = kFunctionKeyTexts + kStateDefineTexts;
  uint32_t index = 0;
  for (const char* text : KeyInput.FunctionKeyTexts) AppendText(texts, used, text, total - ++index);
  bool ended = false;
  size_t defineCount = 0;
  const uint32_t* defines = ProgramCalls.DefineTexts(defineCount);
  for (size_t i = 0; i < defineCount; ++i) {
    const uint32_t handle = defines[i];
    char text[kStateTextsBytes] = {};
    if (handle == 0) ended = true;
    if (!ended) ProgramCalls.FetchText(handle, text, sizeof text);
    AppendText(texts, used, text, total - ++index);
  }
  image.Length = kStateTextsOffset + used;
}

bool TakeStateImage(const uint8_t* bytes, uint32_t length) {
  if (length < kStateTextsOffset + 1) {
    FailedState();
    return false;
  }
  const uint16_t head = Word(bytes), tail = Word(bytes + 2), valid = Word(bytes + 4);
  // A ring whose positions lie outside it is damaged.
  if (head >= kHistoryBytes || tail >= kHistoryBytes || valid > 1) {
    FailedState();
    return false;
  }
  History.Head = head;
  History.Tail = tail;
  History.Valid = valid;
  History.Recall = head;
  std::memcpy(History.Ring, bytes + kStateHeaderBytes, kHistoryBytes);

  const uint8_t* p = bytes + kStateTextsOffset;
  const uint8_t* end = bytes + (length < kStateImageBytes ? length : kStateImageBytes);
  const char* text = nullptr;
  // Function-key texts; when the store fills, the rest of the group is passed over.
  bool full = false;
  for (int i = 0; i < kFunctionKeyTexts; ++i) {
    if (!NextText(p, end, text)) {
      FailedState();
      return false;
    }
    if (full) {
      KeyInput.FunctionKeyTexts[i] = nullptr;
    } else if (!SetFunctionKeyText(i, text)) {
      full = true;
    }
  }
  full = false;
  size_t defineCount = 0;
  uint32_t* defines = ProgramCalls.DefineTexts(defineCount);
  for (size_t i = 0; i < defineCount; ++i) {
    uint32_t& handle = defines[i];
    if (!NextText(p, end, text)) {
      FailedState();
      return false;
    }
    if (full || !*text) {
      handle = 0;
      continue;
    }
    handle = ProgramCalls.StoreName(text);
    if (handle == 0) full = true;
  }
  return true;
}

void LoadStateFile() {
  ProbeMemoFile();
  const intptr_t handle = SysOpenFile(kStateFileName, 0);
  if (handle < 0) return;
  const long size = SysSeekFile(handle, 0, 2);
  if (size < static_cast<long>(kStateFileMinimum)) {
    SysCloseFile(handle);
    SysDeleteFile(kStateFileName);
    return;
  }
  SysSeekFile(handle, 0, 0);
  ProgramCalls.CloseSourceFiles();
  StateImage image;
  uint32_t length = 0;
  for (;;) {
    const long got = SysReadFile(handle, image.Bytes + length, static_cast<long>(kStateImageBytes - length));
    if (got <= 0) break;
    length += static_cast<uint32_t>(got);
    if (length == kStateImageBytes) break;
  }
  SysCloseFile(handle);
  TakeStateImage(image.Bytes, length);
}

void SaveStateFile() {
  ProgramCalls.CloseSourceFiles();
  // A file that exists but cannot be written keeps its bytes.
  const intptr_t existing = SysOpenFile(kStateFileName, 0);
  if (existing >= 0) {
    SysCloseFile(existing);
    const intptr_t writable = SysOpenFile(kStateFileName, 1);
    if (writable < 0) return;
    SysCloseFile(writable);
  }
  StateImage image;
  BuildStateImage(image);
  const std::string_view bytes(reinterpret_cast<const char*>(image.Bytes), image.Length);
  // A file that holds these bytes already is left alone: every load saves the state, and a
  // replacing write waits for the disk.
  if (std::string held; existing >= 0 && host::ReadWholeFile(kStateFileName, held) && held == bytes) return;
  host::WriteFileReplacing(kStateFileName, bytes);
}

void CaptureState(StateImage& image) { BuildStateImage(image); }

void ForgetStoreTexts() {
  ClearKeyTexts();
  size_t defineCount = 0;
  uint32_t* defines = ProgramCalls.DefineTexts(defineCount);
  for (size_t i = 0; i < defineCount; ++i) defines[i] = 0;
}

void RestoreState(const StateImage& image) {
  ForgetStoreTexts();
  ProbeMemoFile();
  TakeStateImage(image.Bytes, image.Length);
}

}  // namespace engine
