/*
 * Turns a numeric error or stop code into display text in two steps: MapStopCode folds run-control
 * stop codes onto the text numbering, then VxeErrorTextUtf8 picks the entry from the Japanese or
 * English table. The lookup does no mapping itself, so a caller holding a raw stop code must map
 * it first. The texts are constant literals, so the returned pointers stay valid and must not be
 * freed.
 */
#include "target/vxe_error_texts.h"

const char* const kVxeCommandKeywords[4] = {"LOGOFF", "LOGON", "ERROFF", "ERRON"};

namespace {

// Entry i is the text of code i + 1, in the same order as kEnglishTexts; an insertion in the
// middle would shift later codes onto wrong texts.
const char* const kJapaneseTexts[kVxeErrorTextCount] = {
    "通信異常が発生しました",
    "受信タイムアウトが起きました",
    "送信タイムアウトが起きました",
    "ORVALE(VXEシリーズ)ドライバ(VxoDev)が\n開始していません",
    "ORVALE(VXEシリーズ)ドライバ(VxoDev)が\n見つかりません",
    "ORVALE(VXEシリーズ)ドライバ(VxoDev)に\n接続できません",
    "PCIデバイスのポートが取得できません",
    "PCIデバイスが見つかりません",
    "PCIデバイスにｱｸｾｽできません",
    "PCIデバイスの環境設定ができません",
    "ISAデバイスのポートが異常です",
    "LPTデバイスがECPモードではありません",
    "LPTデバイスが見つかりません",
    "モニタプログラムに接続できません",
    "VXEボードの種類が違います",
    "モニタROMが異常です",
    "ブレークポイントが設定できません",
    "ステップ実行ができません",
    "CPUがハングアップしました",
    "通信シーケンスに異常が発生しました",
    "ハードウェア・ブレーク",
    "強制ブレーク",
    "ソフトウェア・ブレーク",
    "エクセプション・トラップ発生",
    "未定義エクセプション発生",
    "SysCallトラップ発生",
};

const char* const kEnglishTexts[kVxeErrorTextCount] = {
    "Communication error.",
    "Receive timeout",
    "Transmit timeout",
    "ORVALE(VXE series)driver (VxoDev) is not started.",
    "Cannot find ORVALE(VXE series)driver (VxoDev).",
    "Cannot connect to ORVALE(VXE series)driver (VxoDev).",
    "Cannot get port of PCI device.",
    "Cannot find PCI device.",
    "Cannot access PCI device.",
    "Cannot configurate PCI device.",
    "Port of ISA device is illegal.",
    "No ECP mode on LPT device",
    "Cannot find LPT device",
    "Cannot connect to VXO monitor",
    "Different kind VXE baurd",
    "Checksum is not correct",
    "Cannot set breakpoint",
    "Cannot step function",
    "CPU hungup",
    "Communication sequence failed",
    "H/W Break",
    "Force Break",
    "S/W Break",
    "Exception trap detected",
    "Unknown Exception detected",
    "SysCall trap detected",
};

}  // namespace

const char* VxeErrorTextUtf8(int code, bool japanese) {
  if (code < 1 || code > kVxeErrorTextCount) return nullptr;
  return japanese ? kJapaneseTexts[code - 1] : kEnglishTexts[code - 1];
}

// Codes 176 and 177 cross over: 176 becomes 25 and 177 becomes 24. A value without a case, such as
// 175, passes through and then has no text.
int MapStopCode(int code) {
  switch (code) {
    case 172: return 21;
    case 173:
    case 179: return 22;
    case 174: return 23;
    case 176: return 25;
    case 177: return 24;
    default: return code;
  }
}
