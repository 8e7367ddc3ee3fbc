// WR name,start,end[,offset]: a range of target memory written to a raw binary file, or to
// an S-record file of S3 lines of 32 bytes (the last line holds only what is left) and the
// end line. The range is checked against the memory map first; the file is written beside
// the old one and takes its name only when every byte reached it.
#include <algorithm>
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "host/files.h"
#include "host/messages.h"
#include "commands/console_progress.h"
#include "program/download_range.h"
#include "commands/image_files.h"
#include "target/address_range.h"
#include "engine/console_printf.h"
#include "target/target_memory.h"

using namespace target;

namespace program {

namespace {

using enum host::MessageId;

constexpr uint32_t kBinaryBlock = 512;
constexpr uint32_t kSRecordBlock = 1024;

// The first failure is remembered in WriteFailed and later bytes are dropped, so the text writers
// need no result of their own and the callers look at the flag once a block.
void WriteImageBytes(const void* bytes, uint32_t length) {
  ImageFileWords& f = ImageFiles;
  if (f.WriteFailed || length == 0) return;
  if (!f.Output || !f.Output->Write(bytes, length)) f.WriteFailed = true;
}

// The fill is reset even when the write failed, which guarantees WriteImageChar room in the
// buffer.
void FlushImageBuffer() {
  ImageFileWords& f = ImageFiles;
  WriteImageBytes(f.WriteBuffer, f.WriteFill);
  f.WriteFill = 0;
}

void WriteImageChar(char c) {
  ImageFileWords& f = ImageFiles;
  if (f.WriteFill == sizeof f.WriteBuffer) FlushImageBuffer();
  f.WriteBuffer[f.WriteFill++] = static_cast<uint8_t>(c);
}

void WriteImageText(const char* text) {
  while (*text) WriteImageChar(*text++);
}

// Adds the byte's value to the checksum, not its two characters: 0x3F is written as "3F" and adds
// 63.
void WriteImageHexByte(uint8_t value, uint8_t& checksum) {
  WriteImageChar("0123456789ABCDEF"[value >> 4]);
  WriteImageChar("0123456789ABCDEF"[value & 0xF]);
  checksum = static_cast<uint8_t>(checksum + value);
}

// Writes the high byte first, 0x12345678 as "12345678". The shift must be signed, as the loop ends
// when it reaches -8.
void WriteImageAddress4(uint32_t address, uint8_t& checksum) {
  for (int shift = 24; shift >= 0; shift -= 8) WriteImageHexByte(static_cast<uint8_t>(address >> shift), checksum);
}

// The count byte covers four address bytes, the data and the checksum, so a full line of 32 has 37
// = 0x25. The last byte is the complement of the sum, which makes the total end in FF as
// ReadSRecord demands. One byte 41 at 0x1000 sums to 06 + 10 + 41 = 57 and gives S3060000100041A8.
void WriteSRecordLine(uint32_t address, const uint8_t* data, uint32_t length) {
  uint8_t checksum = 0;
  WriteImageText("S3");
  WriteImageHexByte(static_cast<uint8_t>(length + 5), checksum);
  WriteImageAddress4(address, checksum);
  for (uint32_t i = 0; i < length; ++i) WriteImageHexByte(data[i], checksum);
  // The checksum byte is not part of its own sum, but the helper needs somewhere to add it.
  uint8_t ignored = 0;
  WriteImageHexByte(static_cast<uint8_t>(~checksum), ignored);
  WriteImageText("\r\n");
}

// The flag is cleared first so that an older error is not taken for this read's. The length is
// passed on as 16 bits, which both block sizes fit.
bool ReadFromTarget(uint8_t* bytes, uint32_t address, uint32_t length) {
  engine::Eng.ErrorFlag = 0;
  ReadTargetBlock(bytes, address, static_cast<uint16_t>(length));
  return engine::Eng.ErrorFlag == 0;
}

void StartTransfer() {
  engine::PutChar('\n');
  // Uses up an Esc from before the transfer, so that only a new one cancels it.
  ImageTransferCancelled();
  ConsoleProgressReset();
}

}  // namespace

// Sends blocks to the file directly, without WriteBuffer, so nothing is left to flush at the end.
ImageStatus WriteBinaryImage(uint32_t start, uint32_t end) {
  StartTransfer();
  // The range 0 to FFFFFFFF has 0x100000000 bytes, which would be 0 in 32 bits and end the loop
  // before it began.
  const uint64_t total = static_cast<uint64_t>(end) - start + 1;
  uint8_t block[kBinaryBlock];
  for (uint64_t done = 0; done < total;) {
    if (ImageTransferCancelled()) return ImageStatus::Cancelled;
    ConsoleProgressPercent(PercentOf(done, total));
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kBinaryBlock, total - done));
    if (!ReadFromTarget(block, start + static_cast<uint32_t>(done), n)) return ImageStatus::TargetError;
    WriteImageBytes(block, n);
    // Checked after each block so that a full disk ends the command without reading the rest of
    // the range.
    if (ImageFiles.WriteFailed) return ImageStatus::WriteError;
    done += n;
  }
  return ImageStatus::Ok;
}

// The offset is subtracted, the reverse of what RD does: memory at 0x8000 with offset 0x7000 is
// recorded at 0x1000, and RD with the same offset puts it back at 0x8000.
ImageStatus WriteSRecordImage(uint32_t start, uint32_t end, uint32_t offset) {
  StartTransfer();
  const uint64_t total = static_cast<uint64_t>(end) - start + 1;
  uint8_t block[kSRecordBlock];
  for (uint64_t done = 0; done < total;) {
    if (ImageTransferCancelled()) return ImageStatus::Cancelled;
    ConsoleProgressPercent(PercentOf(done, total));
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kSRecordBlock, total - done));
    const uint32_t address = start + static_cast<uint32_t>(done);
    if (!ReadFromTarget(block, address, n)) return ImageStatus::TargetError;
    // A full block makes 32 lines. A final block of 100 bytes makes lines of 32, 32, 32 and 4.
    for (uint32_t at = 0; at < n; at += kSRecordLineBytes)
      WriteSRecordLine(address + at - offset, block + at, std::min(kSRecordLineBytes, n - at));
    if (ImageFiles.WriteFailed) return ImageStatus::WriteError;
    done += n;
  }
  WriteImageText("S70500000000FA\r\n");
  // The end line and the last lines are still in the buffer; without this flush a failure to write
  // them would not show in the status below.
  FlushImageBuffer();
  return ImageFiles.WriteFailed ? ImageStatus::WriteError : ImageStatus::Ok;
}

}  // namespace program

namespace engine {

void CmdWriteImage(CommandLine& line) {
  using namespace program;
  using enum host::MessageId;
  Eng.ErrorFlag = 0;
  char name[kLineSize];
  const bool sRecords = ParseImageFileName(line, name, sizeof name);
  char*& p = line.pos;
  // The parsing from here on relies on CommandError not returning, as the position is moved past
  // the comma right after this test.
  if (*p != ',') CommandError(kMsgBadCommandFormat);
  ++p;
  const uint32_t start = static_cast<uint32_t>(ParseAddress(line));
  if (Eng.ErrorFlag || *p != ',') CommandError(kMsgBadCommandFormat);
  const uint32_t end = static_cast<uint32_t>(ParseNextAddress(line));
  uint32_t offset = 0;
  if (!Eng.ErrorFlag && *p == ',') offset = static_cast<uint32_t>(ParseNextValue(line));
  SkipBlanks(line);
  // The end address is inclusive and must lie above the start; anything left on the line is
  // refused before a file is created.
  if (Eng.ErrorFlag || end <= start || *p) CommandError(kMsgBadCommandFormat);
  const uint64_t length = static_cast<uint64_t>(end) - start + 1;
  // S-records name each line's address: moved by the offset they must not pass FFFFFFFF.
  if (sRecords && !RangeFitsAddressSpace(start - offset, length)) CommandError(kMsgBadAddress);
  if (const RangeVerdict verdict = CheckWriteRange(start, length); verdict != RangeVerdict::Writable) {
    ReportRefusedRange(verdict, start, length);
    return;
  }
  PutString("\nWrite ");
  PutString(name);
  ImageTransferCancelled();
  ImageFileWords& f = ImageFiles;
  // Also clears WriteFailed and WriteFill, which an earlier WR may have left set.
  f = ImageFileWords{};
  host::ReplacingFile file;
  // A read-only file is left alone, as creating it anew would have been refused.
  if (host::IsReadOnlyFile(name) || !file.Open(name)) CommandError(kMsgCannotCreate);
  f.Output = &file;
  // Output points to a local object. The destructor clears it on every way out of the function,
  // and runs before file is destroyed because forget is declared later.
  struct ForgetOutput {
    ~ForgetOutput() { ImageFiles.Output = nullptr; }
  } forget;
  ImageStatus status = sRecords ? WriteSRecordImage(start, end, offset) : WriteBinaryImage(start, end);
  FlushImageBuffer();
  // Commit is attempted only if the transfer and every write succeeded, the last flush included.
  if (status == ImageStatus::Ok && (f.WriteFailed || !file.Commit())) status = ImageStatus::WriteError;
  // Anything but a complete file keeps the old one.
  file.Abandon();
  switch (status) {
    case ImageStatus::Ok: engine::ConsolePrintf("\rComplete: %08lx-%08lx", start, end); break;
    case ImageStatus::Cancelled: PutString("\rCancel                         "); break;
    case ImageStatus::WriteError: line.Fail(kMsgDiskFull); break;
    default: line.Fail(kMsgLastTargetError); break;
  }
}

}  // namespace engine
