/*
 * Turns a resource filter string into toolkit name filters and runs a modal open box with them.
 * FileDialogNameFilters cuts the string at '|' into description and pattern pairs, cuts each
 * pattern list at ';' and makes its ASCII letters match either case. Execute hands the results to
 * the box and, on acceptance, writes the chosen path back into the caller's TOpenSaveData, which
 * it holds by reference.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>

#include "ui/qt/window_impl.h"

namespace ui {
namespace {

// Keeps empty parts, so the result has at least one: "" gives one empty part and "a|b|" gives "a",
// "b" and "".
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string AnyCase(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (lower != upper && static_cast<unsigned char>(c) < 0x80) {
      out += '[';
      out += lower;
      out += upper;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> FileDialogNameFilters(const std::string& cp932Filter) {
  std::vector<std::string> filters;
  std::vector<std::string> parts = Split(cp932Filter, '|');
  // Asking for i + 1 drops a description left without patterns, such as the empty part after a
  // final '|'.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    std::string patterns;
    for (const std::string& p : Split(parts[i + 1], ';')) {
      if (p.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += AnyCase(p);
    }
    filters.push_back(ToQt(parts[i]).toStdString() + " (" + patterns + ")");
  }
  return filters;
}

int TFileOpenDialog::Execute() {
  QWidget* owner = parent_ && ImplOf(parent_)->outer ? ImplOf(parent_)->outer->window() : nullptr;
  QFileDialog box(owner);
  box.setOption(QFileDialog::DontUseNativeDialog);
  box.setFileMode(QFileDialog::ExistingFile);
  box.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const std::string& f : FileDialogNameFilters(data_.Filter)) filters << QString::fromStdString(f);
  if (!filters.isEmpty()) box.setNameFilters(filters);
  if (!data_.InitialDir.empty()) box.setDirectory(ToQt(data_.InitialDir));
  box.setWindowModality(Qt::ApplicationModal);
  box.setObjectName(QStringLiteral("uiFileOpen"));
  // Filter and directory are already copied into the box, so an override that changes data_ here
  // does not affect them.
  SetupWindow();
  // Cancelling leaves data_.FileName as it was.
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return IDCANCEL;
  data_.FileName = FromQt(box.selectedFiles().front());
  return IDOK;
}

}  // namespace ui
