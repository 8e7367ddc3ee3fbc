#pragma once
// Back end of message boxes and the warning beep. A front end plugs in its own; without
// one, boxes and beeps are written to standard error and every box answers OK.
#include <functional>
#include <string>

namespace host {

enum class BoxIcon { None, Information, Exclamation, Question, Stop };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct BoxRequest {
  std::string caption;  // CP932
  std::string text;     // CP932
  BoxIcon icon = BoxIcon::None;
  BoxButtons buttons = BoxButtons::Ok;
  int defaultButton = 0;  // 0 first, 1 second, 2 third
};

using MessageBoxHandler = std::function<BoxAnswer(const BoxRequest&)>;
using BeepHandler = std::function<void()>;

void SetMessageBoxHandler(MessageBoxHandler handler);
void SetBeepHandler(BeepHandler handler);

BoxAnswer ShowMessageBox(const BoxRequest& box);
void SoundBeep();

}  // namespace host
