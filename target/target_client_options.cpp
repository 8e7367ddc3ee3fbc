// The connection options and the connect at start-up.
#include <cctype>
#include <string>

#include "commdrv/serial_device.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/startup.h"
#include "host/codepage.h"
#include "host/dialogs.h"
#include "target/monitor_link_state.h"
#include "target/target_client.h"

namespace target {

namespace {

using engine::Eng;

constexpr int kChannelIsa = 9;
constexpr int kChannelPci = 10;
constexpr int kChannelLpt = 11;

struct ChannelChoice {
  int comDev = 1;
  int parameter = 96;
};

int Upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

void Fail() { Eng.ErrorFlag = 1; }

void ReadRate(engine::CommandLine& line, ChannelChoice& choice) {
  intptr_t rate = engine::ParseDecimal(line);
  if (Eng.ErrorFlag) return;
  intptr_t parameter = engine::SerialRateParameter(rate);
  if (parameter < 0) Fail();
  else choice.parameter = static_cast<int>(parameter);
}

// -COM<d>[:<n>] and -COMD<d>[:<n>]; the channel changes only when the digit is good.
void ReadCom(engine::CommandLine& line, ChannelChoice& choice) {
  char*& p = line.pos;
  if (Upper(*p) == 'D') ++p;
  if (*p < '1' || *p > '8') return Fail();
  choice.comDev = *p - '0';
  ++p;
  engine::SkipBlanks(line);
  if (*p == ':') {
    ++p;
    ReadRate(line, choice);
  }
}

// -ISA:<hhh>: three hexadecimal digits give the card's port.
void ReadIsa(engine::CommandLine& line, ChannelChoice& choice) {
  char*& p = line.pos;
  engine::SkipBlanks(line);
  if (*p != ':') return Fail();
  ++p;
  engine::SkipBlanks(line);
  int port = 0;
  for (int i = 0; i < 3; ++i) {
    int digit = engine::HexDigitValue(static_cast<unsigned char>(*p));
    if (digit < 0) return Fail();
    port = port * 16 + digit;
    ++p;
  }
  choice.comDev = kChannelIsa;
  choice.parameter = port;
}

void ReadLpt(engine::CommandLine& line, ChannelChoice& choice) {
  char*& p = line.pos;
  if (*p < '1' || *p > '3') return Fail();
  choice.comDev = kChannelLpt;
  choice.parameter = *p - '0';
  ++p;
}

// The file name that follows -LOG belongs to the engine's key recording.
void SkipLogFileName(engine::CommandLine& line) {
  engine::SkipBlanks(line);
  char*& p = line.pos;
  if (*p == '-') return;
  while (static_cast<unsigned char>(*p) > ' ') ++p;
}

// Another option of the engine: passed over up to the next '-'.
void SkipToNextOption(engine::CommandLine& line) {
  char*& p = line.pos;
  while (*p != 0 && *p != '-') ++p;
}

void ReadOneOption(engine::CommandLine& line, ChannelChoice& choice) {
  int letter = Upper(*line.pos);
  ++line.pos;
  switch (letter) {
    case 'B':
      if (engine::MatchKeyword(line, "PS") == 0) ReadRate(line, choice);
      else SkipToNextOption(line);
      break;
    case 'C':
      if (engine::MatchKeyword(line, "OM") == 0) ReadCom(line, choice);
      else Fail();
      break;
    case 'I':
      if (engine::MatchKeyword(line, "SA") == 0) ReadIsa(line, choice);
      else Fail();
      break;
    case 'L':
      if (engine::MatchKeyword(line, "OG") == 0) {
        MonitorLink.log.logSwitch = 1;
        SkipLogFileName(line);
      } else if (engine::MatchKeyword(line, "PT") == 0) {
        ReadLpt(line, choice);
      } else {
        Fail();
      }
      break;
    case 'P':
      if (engine::MatchKeyword(line, "CI") == 0) {
        choice.comDev = kChannelPci;
        choice.parameter = 0;
      } else {
        Fail();
      }
      break;
    default: SkipToNextOption(line); break;
  }
}

void ShowExitBox(const char* text) {
  host::BoxRequest box;
  box.caption = "ORVALE ERROR";
  box.text = std::string(text) + "\nExit ORVALE";
  box.icon = host::BoxIcon::Stop;
  host::ShowMessageBox(box);
}

constexpr int kPortOpenFailed = 1;
constexpr int kNoMonitorAnswered = 14;

// The line under the error text of a failed start-up open on a serial channel: when the port
// would not open, the device and why; when no monitor answered on it, the device tried. The
// device's name is the system's (UTF-8); the box's text is CP932.
std::string OpenFailureDetail(int code) {
  const int comDev = MonitorLink.comDev;
  if (comDev < 1 || comDev >= kChannelIsa) return "";
  if (code == kPortOpenFailed) return commdrv::DescribeSerialOpenFailure(comDev);
  if (code == kNoMonitorAnswered) return commdrv::SerialDeviceLabel(comDev);
  return "";
}

}  // namespace

int ParseConnectionOptions(const char* optionText) {
  std::string work = optionText != nullptr ? optionText : "";
  engine::CommandLine line(work.data());
  Eng.ErrorFlag = 0;
  ChannelChoice choice;
  for (;;) {
    engine::SkipBlanks(line);
    if (*line.pos != '-') break;
    ++line.pos;
    ReadOneOption(line, choice);
    if (Eng.ErrorFlag) {
      Eng.ErrorFlag = 1;
      break;
    }
  }
  VxeSetChannel(choice.comDev, choice.parameter);
  return Eng.ErrorFlag;
}

int ConnectTarget() {
  VxeOpenParam param{};
  param.language = 1;
  ParseConnectionOptions(engine::Shared.SharedText);
  TargetClient.Handle = VxeOpen(&param);
  if (TargetClient.Handle == 0) {
    char text[100] = {};
    VxeGetErrorString(0, param.errorCode, text, sizeof text);
    std::string shown = text;
    const std::string detail = OpenFailureDetail(param.errorCode);
    if (!detail.empty()) shown += "\n" + host::Utf8ToCp932(detail);
    ShowExitBox(shown.c_str());
    return 1;
  }
  uint32_t code = VxeInit(TargetClient.Handle);
  Eng.ErrorFlag = static_cast<uint16_t>(code);
  if (code != 0) {
    VxeGetErrorString(TargetClient.Handle, static_cast<int>(code), TargetClient.TargetErrorText,
                      kTargetErrorTextSize);
    ShowExitBox(TargetClient.TargetErrorText);
    return 1;
  }
  return 0;
}

}  // namespace target
