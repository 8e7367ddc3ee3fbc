// RD name[,address | offset]: a raw binary file written at an address, or an S-record file
// written where its records say (moved by the offset). Each record is checked whole before
// any of its bytes reaches the target.
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "program/console_progress.h"
#include "program/image_files.h"
#include "program/source_files.h"
#include "target/console_cformat.h"
#include "target/target_memory.h"

namespace program {

namespace {

using enum host::MessageId;

// Loads a file into target memory, block by block for raw binary and record by record for
// S-records. CmdReadImage opens the file, settles its form and the address or offset, runs one of
// the two readers and reports the outcome. The handle, read buffer, running checksum and progress
// counters are shared through ImageFiles, which has to be reset before each transfer. Data written
// before an error or a cancel stays in the target.
constexpr int kEndOfFile = -1;
constexpr int kBadDigit = -1;

// Hands out one byte at a time and refills the buffer when it is used up. A failed read counts as
// the end of the file.
int ReadImageChar() {
  ImageFileWords& f = ImageFiles;
  if (f.ReadPos == f.ReadFill) {
    const long got = engine::SysReadFile(f.File, f.ReadBuffer, static_cast<long>(sizeof f.ReadBuffer));
    if (got <= 0) return kEndOfFile;
    f.ReadFill = static_cast<uint32_t>(got);
    f.ReadPos = 0;
  }
  ++f.FilePosition;
  return f.ReadBuffer[f.ReadPos++];
}

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kBadDigit;
}

// Two hexadecimal digits, added to the checksum; kBadDigit for anything else.
int ReadImageHexByte() {
  // The end of the file is no hexadecimal digit either, so a record cut short comes back as
  // kBadDigit.
  const int high = HexValue(ReadImageChar());
  if (high < 0) return kBadDigit;
  const int low = HexValue(ReadImageChar());
  if (low < 0) return kBadDigit;
  const int value = high << 4 | low;
  ImageFiles.Checksum = static_cast<uint8_t>(ImageFiles.Checksum + value);
  return value;
}

bool WriteToTarget(const uint8_t* bytes, uint32_t address, uint32_t length) {
  if (length == 0) return true;
  // Failure of the block write shows only in this flag, so an older error has to be cleared first.
  engine::Eng.ErrorFlag = 0;
  WriteTargetBlock(bytes, address, static_cast<uint16_t>(length));
  return engine::Eng.ErrorFlag == 0;
}

void ShowProgress() { ConsoleProgressPercent(PercentOf(ImageFiles.FilePosition, ImageFiles.FileSize)); }

}  // namespace

ImageStatus ReadBinaryImage(uint32_t address, uint32_t* last) {
  ImageFileWords& f = ImageFiles;
  uint8_t block[kImageReadBufferSize];
  for (;;) {
    // Looked at between blocks, so a block already started is written whole.
    if (ImageTransferCancelled()) {
      *last = address - 1;
      return ImageStatus::Cancelled;
    }
    const long got = engine::SysReadFile(f.File, block, static_cast<long>(sizeof block));
    if (got <= 0) break;
    // This reader bypasses ReadImageChar, so it has to advance the progress position itself.
    f.FilePosition += static_cast<uint64_t>(got);
    ShowProgress();
    if (!WriteToTarget(block, address, static_cast<uint32_t>(got))) {
      *last = address - 1;
      return ImageStatus::RecordError;
    }
    // Always one past the last byte written: 1024 bytes loaded at 0x1000 leave 0x1400 here, and
    // 0x13FF is reported.
    address += static_cast<uint32_t>(got);
  }
  *last = address - 1;
  return ImageStatus::Ok;
}

ImageStatus ReadSRecordImage(uint32_t offset, uint32_t* first, uint32_t* last) {
  ImageFileWords& f = ImageFiles;
  *first = *last = 0;
  bool anyData = false;
  uint32_t lastWritten = 0;
  uint8_t data[256];
  for (;;) {
    int c;
    // Skips line ends and any other text between records.
    do {
      c = ReadImageChar();
      // Only a record of type 7, 8 or 9 ends the load properly; running out of file is an error
      // even when all the data was written.
      if (c == kEndOfFile) return ImageStatus::FormatError;
    } while (c != 'S' && c != 's');
    ShowProgress();
    if (ImageTransferCancelled()) return ImageStatus::Cancelled;
    const int typeChar = ReadImageChar();
    if (typeChar < '0' || typeChar > '9') return ImageStatus::RecordError;
    const int type = typeChar - '0';
    const int addressBytes = SRecordAddressBytes(type);
    if (addressBytes == 0) return ImageStatus::FormatError;
    // The sum covers the count, address and data bytes, but not the 'S' and the type digit.
    f.Checksum = 0;
    const int count = ReadImageHexByte();
    if (count < 0) return ImageStatus::RecordError;
    uint32_t address = 0;
    for (int i = 0; i < addressBytes; ++i) {
      const int b = ReadImageHexByte();
      if (b < 0) return ImageStatus::RecordError;
      address = address << 8 | static_cast<uint32_t>(b);
    }
    // The count includes the address and the checksum byte: a count of 0x13 (19) with a two-byte
    // address leaves 16 data bytes. The count is at most 255, so data cannot overflow.
    const int length = count - addressBytes - 1;
    if (length < 0) return ImageStatus::RecordError;
    for (int i = 0; i < length; ++i) {
      const int b = ReadImageHexByte();
      if (b < 0) return ImageStatus::RecordError;
      data[i] = static_cast<uint8_t>(b);
    }
    // Saved first, because reading the checksum byte adds it to the running sum as well.
    const uint8_t sum = f.Checksum;
    const int checksum = ReadImageHexByte();
    // Sum and checksum must add up to 0xFF in their low byte, as 0x3C and 0xC3 do.
    if (checksum < 0 || static_cast<uint8_t>(sum + checksum) != 0xFF) return ImageStatus::RecordError;
    // Types 0 and 5 are checked like the others but write nothing.
    if (type >= 1 && type <= 3) {
      // The address of the first data record in file order, which need not be the lowest.
      if (!anyData) *first = address + offset;
      anyData = true;
      if (!WriteToTarget(data, address + offset, static_cast<uint32_t>(length))) return ImageStatus::RecordError;
      lastWritten = address + static_cast<uint32_t>(length) - 1;
    } else if (type >= 7) {
      *last = lastWritten + offset;
      return ImageStatus::Ok;
    }
  }
}

}  // namespace program

namespace engine {

void CmdReadImage() {
  using namespace program;
  using enum host::MessageId;
  FileCommandHook(3);
  engine::CloseSourceFiles();
  Eng.ErrorFlag = 0;
  char name[kLineSize];
  bool sRecords = ParseImageFileName(name, sizeof name);
  ImageFileWords& f = ImageFiles;
  // Clears the buffer and counters of an earlier transfer; it has to come before the new handle is
  // stored.
  f = ImageFileWords{};
  f.File = SysOpenFile(name, 0);
  if (f.File <= 0) {
    f.File = 0;
    CommandError(kMsgNoFile);
  }
  // Closes the file before raising the error, so the handle is not left open.
  auto fail = [&](int message) {
    SysCloseFile(f.File);
    f.File = 0;
    CommandError(message);
  };
  char*& p = Eng.ParsePointer;
  bool hasValue = false;
  uint32_t value = 0;
  if (*p == ',') {
    value = static_cast<uint32_t>(ParseNextValue());
    if (Eng.ErrorFlag) fail(kMsgBadAddress);
    hasValue = true;
  }
  SkipBlanks();
  if (*p) fail(kMsgBadFormat);
  // Seeking to the end yields the size for the percentage; the next seek returns to the start.
  const long size = SysSeekFile(f.File, 0, 2);
  f.FileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
  SysSeekFile(f.File, 0, 0);
  if (!sRecords) {
    uint8_t head[kImageReadBufferSize];
    // Read into a local buffer, so ReadBuffer stays empty and a rewind is enough to let either
    // reader begin at the first byte.
    const long got = SysReadFile(f.File, head, static_cast<long>(sizeof head));
    sRecords = got > 0 && LooksLikeSRecords(head, static_cast<size_t>(got));
    SysSeekFile(f.File, 0, 0);
    // Raw binary carries no address, so one must be given; for S-records the value is an optional
    // offset.
    if (!sRecords && !hasValue) fail(kMsgBadFormat);
  }
  PutString("\nRead ");
  PutString(name);
  PutString("\n");
  // The result is dropped on purpose: an Esc pressed before the transfer must not cancel it.
  ImageTransferCancelled();
  ConsoleProgressReset();
  uint32_t first = value, last = 0;
  const ImageStatus status = sRecords ? ReadSRecordImage(hasValue ? value : 0, &first, &last) : ReadBinaryImage(value, &last);
  // Runs after every outcome, since a failed or cancelled load may already have changed memory.
  AfterTargetWriteHook();
  SysCloseFile(f.File);
  f.File = 0;
  switch (status) {
    case ImageStatus::FormatError: ReportError(kMsgBadFileFormat); break;
    case ImageStatus::Ok: PrintFormatted("\rComplete: %08lx-%08lx", static_cast<unsigned long>(first), static_cast<unsigned long>(last)); break;
    case ImageStatus::Cancelled: PutString("\rCancel                         "); break;
    default: ReportError(kMsgChecksumError); break;
  }
}

}  // namespace engine
