// A scratch directory for a test and a short way to run an engine session in it.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "tools/engine_driver.h"

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/vxo-lang-XXXXXX";
    path_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    host::SetCurrentDirectory(path_);
  }
  ~ScratchDir() {
    host::SetCurrentDirectory(old_.string());
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << bytes;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// Types the lines (a line "#!key NAME" is not supported here; use the driver directly) and quits.
inline std::string RunLines(const std::vector<std::string>& lines, const std::string& options = "") {
  EngineDriver::Options o;
  o.engineOptions = options;
  EngineDriver driver(o);
  if (!driver.Start()) return "<start timed out>";
  for (const std::string& line : lines)
    if (!driver.TypeLine(line)) return "<timed out>" + driver.TranscriptUtf8();
  driver.Quit();
  return driver.TranscriptUtf8();
}

// The transcript after the banner and the first prompt.
inline std::string AfterBanner(const std::string& transcript) {
  size_t at = transcript.find("\n>\n>");
  return at == std::string::npos ? transcript : transcript.substr(at + 3);
}
