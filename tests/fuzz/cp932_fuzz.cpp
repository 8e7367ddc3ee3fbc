// The CP932 converter: the input as CP932 and as UTF-8 text, both ways, the exact forms that
// refuse what does not convert, and the name helpers (upper-casing, caseless compares, names
// read from debug information).
#include <string>
#include <string_view>

#include "host/codepage.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fromCp932 = host::Cp932ToUtf8(text);
  const std::string fromUtf8 = host::Utf8ToCp932(text);
  std::string exact, back;
  if (host::Cp932ToUtf8Exact(text, exact)) host::Utf8ToCp932Exact(exact, back);
  if (host::Utf8ToCp932Exact(text, exact)) host::Cp932ToUtf8Exact(exact, back);
  const std::string name = host::NameAsCp932(text);
  std::string upper(text.substr(0, text.find('\0')));
  host::UpperCaseName(upper.data());
  const std::string half(text.substr(0, text.size() / 2));
  const std::string nul(text);  // up to the first NUL, as names are held
  host::SameNameIgnoringCase(text, upper);
  host::CompareNamesIgnoringCase(nul.c_str(), half.c_str());
  // Every byte gives at least a '?' either way.
  if (!text.empty() && !fromCp932.empty() && !fromUtf8.empty() && !name.empty()) fuzz::NoteReached();
  return 0;
}
