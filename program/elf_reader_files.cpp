// The loader's file access, shared by the object readers: four handles on one file, reads
// that drive the load progress, whole ranges read with their bounds checked (sections taken
// from a mapping of the file where it can be mapped), and the 64 KB load buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/host_services.h"
#include "host/file_view.h"
#include "host/files.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "program/section_pretouch.h"

namespace program {

LoaderFileWords LoaderFile;

namespace {

constexpr uint32_t kLoadBufferBytes = 0x10000;
struct LoadBufferWords {
  uint8_t* buffer = nullptr;  // kept for the life of the process
};
LoadBufferWords LoadBufferState;

// The open file mapped whole, for sections taken without copying them. Should the process end
// during a load, the helper that reads the sections ahead stops before the mapping goes.
struct LoaderMapping {
  host::FileView view;
  ~LoaderMapping() { StopPretouch(); }
};
host::FileView& FileMapping() {
  static LoaderMapping mapping;
  return mapping.view;
}

// A small open file, read whole when it was opened: the readers' pieces are copied from here
// rather than each read from the file.
struct SmallFileWords {
  std::vector<uint8_t> bytes;
  bool held = false;
};
SmallFileWords& SmallFile() {
  static SmallFileWords copy;
  return copy;
}

void ReadSmallFile(intptr_t file, uint64_t size) {
  SmallFileWords& copy = SmallFile();
  copy.bytes.resize(size);
  uint64_t done = 0;
  while (done < size) {
    const long n = host::ReadFileAt(file, copy.bytes.data() + done, size - done, done);
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  // A file that changed size meanwhile is read piece by piece, as one that was not copied.
  copy.held = done == size;
  if (!copy.held) copy.bytes.clear();
}

void CountProgress(uint64_t n) {
  LoaderFile.BytesRead += n;
  const uint64_t size = LoaderFile.FileSize;
  if (size == 0) return;
  int percent;
  if (size < 100) {
    percent = static_cast<int>(LoaderFile.BytesRead * 100 / size);
  } else {
    if (LoaderFile.BytesRead >= size) return;
    percent = static_cast<int>(LoaderFile.BytesRead / (size / 100));
  }
  if (LoadProgressPercent(std::min(percent, 100))) LoaderFile.Cancelled = true;
}

}  // namespace

int LoaderOpen(const char* name) {
  LoaderClose();
  // The file is opened once; the handles read it at positions of their own.
  const intptr_t file = engine::SysOpenFile(name, 0);
  if (file < 0) return kLoadNoFile;
  for (int i = 0; i < kLoaderHandles; ++i) {
    LoaderFile.Handles[i] = file;
    LoaderFile.Positions[i] = 0;
  }
  long size = engine::SysSeekFile(LoaderFile.Handles[0], 0, 2);
  engine::SysSeekFile(LoaderFile.Handles[0], 0, 0);
  LoaderFile.FileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
  LoaderFile.BytesRead = 0;
  LoaderFile.Cancelled = false;
  // A file that cannot be mapped (a device, a pipe) is read instead, and so is a small one:
  // copying it costs less than making the mapping and ending it, which stops every processor
  // the debugger ran on to forget the pages.
  if (LoaderFile.FileSize >= LoaderFile.MapFromBytes) {
    FileMapping().Map(LoaderFile.Handles[0], LoaderFile.FileSize);
  } else if (LoaderFile.FileSize > 0) {
    ReadSmallFile(LoaderFile.Handles[0], LoaderFile.FileSize);
  }
  return kLoadOk;
}

bool LoaderFileShrank() { return FileMapping().Damaged(); }

void LoaderClose() {
  StopPretouch();
  FileMapping().Unmap();
  // Freed, not kept: a section still viewed after the file closed is then caught.
  SmallFile().held = false;
  std::vector<uint8_t>().swap(SmallFile().bytes);
  if (LoaderFile.Handles[0] >= 0) engine::SysCloseFile(LoaderFile.Handles[0]);
  for (intptr_t& h : LoaderFile.Handles) h = -1;
}

void LoaderSeek(int handle, uint32_t offset, uint32_t extra) {
  if (handle < 0 || handle >= kLoaderHandles || LoaderFile.Handles[handle] < 0) return;
  LoaderFile.Positions[handle] = uint64_t{offset} + extra;
}

long LoaderRead(int handle, void* buffer, uint32_t length) {
  if (LoaderFile.Cancelled || handle < 0 || handle >= kLoaderHandles || LoaderFile.Handles[handle] < 0) return 0;
  long n;
  const SmallFileWords& copy = SmallFile();
  if (copy.held) {
    const uint64_t at = LoaderFile.Positions[handle];
    n = at >= copy.bytes.size() ? 0 : static_cast<long>(std::min<uint64_t>(length, copy.bytes.size() - at));
    if (n > 0) std::memcpy(buffer, copy.bytes.data() + at, static_cast<size_t>(n));
  } else {
    n = host::ReadFileAt(LoaderFile.Handles[handle], buffer, length, LoaderFile.Positions[handle]);
    if (n < 0) return n;
  }
  LoaderFile.Positions[handle] += static_cast<uint64_t>(n);
  if (handle == kHandleDebug || handle == kHandleContents) CountProgress(static_cast<uint64_t>(n));
  return n;
}

bool RangeInFile(uint32_t offset, uint32_t size) {
  return static_cast<uint64_t>(offset) + size <= LoaderFile.FileSize;
}

int CheckDownload(uint32_t offset, uint32_t size, uint32_t address) {
  if (!RangeInFile(offset, size)) return kLoadFormatError;
  const RangeVerdict verdict = CheckWriteRange(address, size);
  if (verdict == RangeVerdict::Writable) return kLoadOk;
  LoaderFile.Refusal = verdict;
  LoaderFile.RefusedStart = address;
  LoaderFile.RefusedLength = size;
  return kLoadRangeRefused;
}

namespace {

bool ReadRangeInto(int handle, const FileRange& range, uint8_t* out) {
  LoaderSeek(handle, range.offset);
  uint32_t done = 0;
  while (done < range.size) {
    // Pieces of the load buffer's size, so that the progress display moves.
    uint32_t piece = std::min<uint32_t>(range.size - done, kLoadBufferBytes);
    long n = LoaderRead(handle, out + done, piece);
    if (n != static_cast<long>(piece)) return false;
    done += piece;
  }
  return true;
}

}  // namespace

bool LoaderReadRange(int handle, const FileRange& range, std::vector<uint8_t>& out) {
  out.clear();
  if (!RangeInFile(range.offset, range.size)) return false;
  out.resize(range.size);
  if (ReadRangeInto(handle, range, out.data())) return true;
  out.clear();
  return false;
}

bool LoaderReadRange(int handle, const FileRange& range, SectionBytes& out) {
  out.clear();
  if (!RangeInFile(range.offset, range.size)) return false;
  // The file whole in memory, mapped or copied.
  const host::FileView& mapping = FileMapping();
  const SmallFileWords& copy = SmallFile();
  const uint8_t* whole = mapping.Mapped() ? mapping.data() : copy.held ? copy.bytes.data() : nullptr;
  const uint64_t wholeSize = mapping.Mapped() ? mapping.size() : copy.bytes.size();
  if (whole != nullptr && range.offset + uint64_t{range.size} <= wholeSize) {
    if (LoaderFile.Cancelled || handle < 0 || handle >= kLoaderHandles || LoaderFile.Handles[handle] < 0) return false;
    out.View(whole + range.offset, range.size);
    // A copied file is in memory already; a mapped one's pages are read ahead of the readers.
    if (mapping.Mapped()) PretouchSection(whole + range.offset, range.size);
    if (handle == kHandleDebug || handle == kHandleContents) CountProgress(range.size);
    return true;
  }
  if (ReadRangeInto(handle, range, out.Resize(range.size))) return true;
  out.clear();
  return false;
}

uint32_t AcquireLoadBuffer() {
  if (!LoadBufferState.buffer) LoadBufferState.buffer = static_cast<uint8_t*>(engine::AllocMem(kLoadBufferBytes));
  return kLoadBufferBytes;
}

uint8_t* LoadBuffer() {
  AcquireLoadBuffer();
  return LoadBufferState.buffer;
}

void ReleaseLoadBuffer() {}

}  // namespace program
