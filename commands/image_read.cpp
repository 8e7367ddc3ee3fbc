// RD name[,address | offset]: a raw binary file written at an address, or an S-record file
// written where its records say (moved by the offset). The whole file is read and checked
// first: every record, the top of the address space and the memory map; only a file that
// passes reaches the target, in blocks whose first bytes are read back.
#include <algorithm>
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "commands/console_progress.h"
#include "program/download_range.h"
#include "commands/image_files.h"
#include "program/source_files.h"
#include "engine/console_printf.h"
#include "target/target_client.h"
#include "target/target_memory.h"

using namespace target;

namespace program {

namespace {

using enum host::MessageId;

// Bytes read from the file are 0 to 255, so a negative value cannot be mistaken for content, and
// callers can test for either marker with < 0.
constexpr int kEndOfFile = -1;
constexpr int kBadDigit = -1;

// Hands out the file one byte at a time from ReadBuffer and refills it when ReadPos catches up
// with ReadFill. The state lives in ImageFiles, so both must be zero and the file at its start
// before the first call.
int ReadImageChar() {
  ImageFileWords& f = ImageFiles;
  if (f.ReadPos == f.ReadFill) {
    const long got = engine::SysReadFile(f.File, f.ReadBuffer, static_cast<long>(sizeof f.ReadBuffer));
    // The end of the file and a failed read give the same result. ReadPos and ReadFill stay equal,
    // so a further call asks the file again.
    if (got <= 0) return kEndOfFile;
    f.ReadFill = static_cast<uint32_t>(got);
    f.ReadPos = 0;
  }
  ++f.FilePosition;
  return f.ReadBuffer[f.ReadPos++];
}

// kEndOfFile lies in none of the three ranges and comes out as kBadDigit, so a record cut short by
// the end of the file fails like one with a wrong character.
int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kBadDigit;
}

// Two hexadecimal digits, added to the checksum; kBadDigit for anything else.
int ReadImageHexByte() {
  const int high = HexValue(ReadImageChar());
  if (high < 0) return kBadDigit;
  const int low = HexValue(ReadImageChar());
  if (low < 0) return kBadDigit;
  // '3' then 'F' gives 3 << 4 | 15 = 0x3F. The running sum keeps its low eight bits, which is all
  // the record's checksum covers.
  const int value = high << 4 | low;
  ImageFiles.Checksum = static_cast<uint8_t>(ImageFiles.Checksum + value);
  return value;
}

// Writes a block and reads its first bytes back: a write that did not stick (ROM, memory the
// map claims but the board lacks) is found without reading the whole image twice.
ImageStatus WriteImageBlock(const uint8_t* bytes, uint32_t address, uint32_t length) {
  // Cleared first so that the flag tested below tells of this block and not of an earlier error.
  engine::Eng.ErrorFlag = 0;
  // A write or read the target refused has shown its error (the link's text): nothing more.
  WriteTargetBlock(bytes, address, static_cast<uint16_t>(length));
  if (engine::Eng.ErrorFlag || TargetLinkFailed()) return ImageStatus::TargetError;
  uint8_t back[kImageReadBackBytes];
  // A last block can be shorter than the sample: after a write of 5 bytes, 5 are read back and
  // compared, which keeps memcmp inside bytes.
  const uint32_t sample = std::min(length, kImageReadBackBytes);
  ReadTargetBlock(back, address, static_cast<uint16_t>(sample));
  if (engine::Eng.ErrorFlag || TargetLinkFailed()) return ImageStatus::TargetError;
  if (std::memcmp(back, bytes, sample) != 0) {
    // This is the start of the block, not the address of the byte that differs.
    ImageFiles.VerifyAddress = address;
    return ImageStatus::VerifyError;
  }
  return ImageStatus::Ok;
}

// Keeps the range for CmdReadImage, which needs it for the message once the status has come up
// through the readers, and returns the status so that a caller can refuse in one step.
ImageStatus Refuse(ImageStatus status, uint32_t start, uint64_t length) {
  ImageFiles.RefusedStart = start;
  ImageFiles.RefusedLength = length;
  return status;
}

// The length has 64 bits because a range over the whole address space holds 0x100000000 bytes, one
// more than 32 bits can express.
ImageStatus CheckRange(uint32_t start, uint64_t length) {
  switch (CheckWriteRange(start, length)) {
    case RangeVerdict::PastTop: return Refuse(ImageStatus::PastTop, start, length);
    case RangeVerdict::OutsideMap: return Refuse(ImageStatus::OutsideMap, start, length);
    default: return ImageStatus::Ok;
  }
}

// One S-record into data (its data bytes); the record's type, address and data length.
ImageStatus ReadSRecord(int& type, uint32_t& address, int& length, uint8_t* data) {
  // The caller has already consumed the 'S', so the next character must be the type digit. The end
  // of the file fails this test too.
  const int typeChar = ReadImageChar();
  if (typeChar < '0' || typeChar > '9') return ImageStatus::RecordError;
  type = typeChar - '0';
  const int addressBytes = SRecordAddressBytes(type);
  if (addressBytes == 0) return ImageStatus::FormatError;
  // The sum starts with the count byte; the 'S' and the type digit are not part of it.
  ImageFiles.Checksum = 0;
  const int count = ReadImageHexByte();
  if (count < 0) return ImageStatus::RecordError;
  address = 0;
  for (int i = 0; i < addressBytes; ++i) {
    const int b = ReadImageHexByte();
    if (b < 0) return ImageStatus::RecordError;
    // The high byte comes first: 12 then 34 gives 0x1234. Shorter address forms leave the upper
    // bits zero.
    address = address << 8 | static_cast<uint32_t>(b);
  }
  // The count covers address, data and checksum: an S3 record with count 0x25 (37) has 37 - 4 - 1
  // = 32 data bytes. A count too small for its own address goes negative and is refused. As the
  // count is one byte, the length stays below the 256 bytes the caller provides.
  length = count - addressBytes - 1;
  if (length < 0) return ImageStatus::RecordError;
  for (int i = 0; i < length; ++i) {
    const int b = ReadImageHexByte();
    if (b < 0) return ImageStatus::RecordError;
    data[i] = static_cast<uint8_t>(b);
  }
  // Saved before the next read, which adds the checksum byte to ImageFiles.Checksum as well. For
  // S70500000000FA the sum is 05, and 05 + FA = FF.
  const uint8_t sum = ImageFiles.Checksum;
  const int checksum = ReadImageHexByte();
  if (checksum < 0 || static_cast<uint8_t>(sum + checksum) != 0xFF) return ImageStatus::RecordError;
  return ImageStatus::Ok;
}

}  // namespace

// Reads straight into block, bypassing ReadBuffer, and so has to advance FilePosition itself.
// After a cancel or an error the blocks already written stay in the target, and last names the end
// of the last one that verified.
ImageStatus ReadBinaryImage(uint32_t address, uint32_t* last) {
  ImageFileWords& f = ImageFiles;
  *last = address - 1;
  ConsoleProgressPercent(0);
  if (ImageStatus s = CheckRange(address, f.FileSize); s != ImageStatus::Ok) return s;
  uint8_t block[kImageDownloadBlock];
  for (;;) {
    if (ImageTransferCancelled()) return ImageStatus::Cancelled;
    ConsoleProgressPercent(PercentOf(f.FilePosition, f.FileSize));
    // Never more than the size that was checked, should the file grow meanwhile.
    const uint64_t left = f.FileSize - f.FilePosition;
    const long want = static_cast<long>(std::min<uint64_t>(sizeof block, left));
    // With nothing left, want is 0 and the loop ends without a read.
    const long got = want > 0 ? engine::SysReadFile(f.File, block, want) : 0;
    if (got <= 0) break;
    f.FilePosition += static_cast<uint64_t>(got);
    if (ImageStatus s = WriteImageBlock(block, address, static_cast<uint32_t>(got)); s != ImageStatus::Ok) return s;
    // For a range that ends at FFFFFFFF this wraps to 0, and address - 1 is then FFFFFFFF again.
    address += static_cast<uint32_t>(got);
    *last = address - 1;
  }
  return ImageStatus::Ok;
}

// Collects the records without touching target memory. Whatever stands between records, such as
// line ends, is skipped by the search for the next 'S'.
ImageStatus ParseSRecordImage(uint32_t offset, ImageSpans& image, uint32_t* first, uint32_t* last) {
  *first = *last = 0;
  image = ImageSpans{};
  bool anyData = false;
  uint32_t lastWritten = 0;
  uint32_t dataRecords = 0;
  bool countMatched = false;  // the last record was a count record that matched
  uint8_t data[256];
  for (;;) {
    int c;
    do {
      c = ReadImageChar();
      // A file without an end record is complete when it ends with a matching count.
      if (c == kEndOfFile) {
        if (!countMatched) return ImageStatus::FormatError;
        *last = lastWritten + offset;
        return ImageStatus::Ok;
      }
    } while (c != 'S' && c != 's');
    if (ImageTransferCancelled()) return ImageStatus::Cancelled;
    int type = 0, length = 0;
    uint32_t address = 0;
    if (ImageStatus s = ReadSRecord(type, address, length, data); s != ImageStatus::Ok) return s;
    // Any further record withdraws the match, so a count ends the file only when no record follows
    // it.
    countMatched = false;
    if (type >= 1 && type <= 3) {
      // The sum wraps at 32 bits, so an offset can also move data down: 0x1000 + 0xFFFFFF00 =
      // 0x0F00.
      const uint32_t target = address + offset;
      if (!anyData) *first = target;
      anyData = true;
      ++dataRecords;
      lastWritten = address + static_cast<uint32_t>(length) - 1;
      // A record without data is counted for the S5 or S6 total but makes no run.
      if (length == 0) continue;
      ImageSpan* run = image.spans.empty() ? nullptr : &image.spans.back();
      // 32 bytes at 0x1000 and a record at 0x1020 become one run. The 64-bit sum keeps a run that
      // ends at FFFFFFFF from being joined by a record at address 0.
      if (run && static_cast<uint64_t>(run->address) + run->length == target) {
        run->length += static_cast<uint32_t>(length);
      } else {
        // The size is taken before the insert below, so it is the index of this record's first
        // byte.
        image.spans.push_back({target, static_cast<uint64_t>(length), image.bytes.size()});
      }
      image.bytes.insert(image.bytes.end(), data, data + length);
    } else if (type == 5 || type == 6) {
      // A count record carries its number in the address field. A mismatch is no error in itself:
      // an end record after it still completes the file.
      countMatched = address == dataRecords;
    } else if (type >= 7) {
      *last = lastWritten + offset;
      return ImageStatus::Ok;
    }
  }
}

// Stops at the first refused run, whose range is then the one reported.
ImageStatus CheckImageSpans(const ImageSpans& image) {
  for (const ImageSpan& span : image.spans) {
    if (ImageStatus s = CheckRange(span.address, span.length); s != ImageStatus::Ok) return s;
  }
  return ImageStatus::Ok;
}

// Runs are written in the file's order, so where two overlap the later record wins. A block does
// not cross from one run to the next: a run of 5000 bytes goes out as 4096 and 904.
ImageStatus WriteImageSpans(const ImageSpans& image) {
  const uint64_t total = image.bytes.size();
  uint64_t done = 0;
  for (const ImageSpan& span : image.spans) {
    for (uint64_t at = 0; at < span.length;) {
      if (ImageTransferCancelled()) return ImageStatus::Cancelled;
      ConsoleProgressPercent(PercentOf(done, total));
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kImageDownloadBlock, span.length - at));
      const uint32_t address = span.address + static_cast<uint32_t>(at);
      if (ImageStatus s = WriteImageBlock(image.bytes.data() + span.at + at, address, n); s != ImageStatus::Ok) return s;
      at += n;
      done += n;
    }
  }
  return ImageStatus::Ok;
}

// The order matters: the first two steps can refuse the file while the target is still unchanged.
ImageStatus ReadSRecordImage(uint32_t offset, uint32_t* first, uint32_t* last) {
  ConsoleProgressPercent(0);
  ImageSpans image;
  if (ImageStatus s = ParseSRecordImage(offset, image, first, last); s != ImageStatus::Ok) return s;
  if (ImageStatus s = CheckImageSpans(image); s != ImageStatus::Ok) return s;
  return WriteImageSpans(image);
}

}  // namespace program

namespace engine {

void CmdReadImage(CommandLine& line) {
  using namespace program;
  using enum host::MessageId;
  FileCommandHook(3);
  engine::CloseSourceFiles();
  Eng.ErrorFlag = 0;
  char name[kLineSize];
  bool sRecords = ParseImageFileName(line, name, sizeof name);
  ImageFileWords& f = ImageFiles;
  // Clears the buffer state, the position and the refusals of the previous RD; it must come before
  // File is set.
  f = ImageFileWords{};
  f.File = SysOpenFile(name, 0);
  if (f.File <= 0) {
    f.File = 0;
    CommandError(kMsgNoFile);
  }
  // Closes the file before raising the error, since the code after each call counts on
  // CommandError not returning.
  auto fail = [&](host::MessageId message) {
    SysCloseFile(f.File);
    f.File = 0;
    CommandError(message);
  };
  char*& p = line.pos;
  bool hasValue = false;
  uint32_t value = 0;
  if (*p == ',') {
    value = static_cast<uint32_t>(ParseNextValue(line));
    if (Eng.ErrorFlag) fail(kMsgBadAddress);
    hasValue = true;
  }
  SkipBlanks(line);
  if (*p) fail(kMsgBadFormat);
  // The position after a seek to the end is the size; the second seek returns to the start for the
  // readers.
  const long size = SysSeekFile(f.File, 0, 2);
  f.FileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
  SysSeekFile(f.File, 0, 0);
  if (!sRecords) {
    // Without an S-record extension the content decides. The file is rewound afterwards, or the
    // readers would miss these first bytes. Raw binary has no address of its own, so one must have
    // been typed.
    uint8_t head[kImageReadBufferSize];
    const long got = SysReadFile(f.File, head, static_cast<long>(sizeof head));
    sRecords = got > 0 && LooksLikeSRecords(head, static_cast<size_t>(got));
    SysSeekFile(f.File, 0, 0);
    if (!sRecords && !hasValue) fail(kMsgBadFormat);
  }
  PutString("\nRead ");
  PutString(name);
  PutString("\n");
  // The result is dropped on purpose: this uses up an Esc pressed earlier, which would otherwise
  // cancel the transfer at once.
  ImageTransferCancelled();
  ConsoleProgressReset();
  uint32_t first = value, last = 0;
  const ImageStatus status = sRecords ? ReadSRecordImage(hasValue ? value : 0, &first, &last) : ReadBinaryImage(value, &last);
  // Runs for every outcome, because a cancelled or failed transfer may already have changed target
  // memory.
  AfterTargetWriteHook();
  SysCloseFile(f.File);
  f.File = 0;
  switch (status) {
    case ImageStatus::FormatError: line.Fail(kMsgBadFileFormat); break;
    case ImageStatus::Ok: engine::ConsolePrintf("\rComplete: %08lx-%08lx", first, last); break;
    case ImageStatus::Cancelled: PutString("\rCancel                         "); break;
    case ImageStatus::PastTop: ReportRefusedRange(RangeVerdict::PastTop, f.RefusedStart, f.RefusedLength); break;
    case ImageStatus::OutsideMap: ReportRefusedRange(RangeVerdict::OutsideMap, f.RefusedStart, f.RefusedLength); break;
    case ImageStatus::VerifyError:
      line.Fail(kMsgVerifyError);
      engine::ConsolePrintf(" %08lx", f.VerifyAddress);
      break;
    case ImageStatus::TargetError: break;  // the target's error is on the console
    default: line.Fail(kMsgChecksumError); break;
  }
}

}  // namespace engine
