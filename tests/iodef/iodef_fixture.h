#pragma once
// Fixtures of the I/O definition tests: a scratch folder that holds the definition file and
// a private TMP, the reader's words reset around each test, and helpers that load a text
// as the board's definition file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "iodef/io_lexer.h"
#include "iodef/io_reader.h"
#include "iodef/io_register.h"
#include "iodef/iodef_interface.h"
#include "iodef/preprocessor.h"
#include "host/codepage.h"
#include "program/symbol_store.h"
#include "target/board_config.h"
#include "tests/target/link_fixture.h"

namespace iodeftest {

namespace fs = std::filesystem;

inline void ResetIodefWords() {
  iodef::PpCloseOutput();
  iodef::Io = iodef::IoReaderWords{};
  iodef::IoLex = iodef::IoLexWords{};
  iodef::IoStores = iodef::IoStoreWords{};
  iodef::IoView = iodef::IoViewWords{};
  iodef::IoDef = iodef::IoDefWords{};
  target::BoardConfig = target::BoardConfigWords{};
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
  // A new file each time: rewriting one in place makes the file system flush it at once.
  std::error_code ignored;
  fs::remove(name, ignored);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shipped definition file (CP932, CR LF).
inline std::string ShippedFile() {
  const char* bin = std::getenv("VXO_BIN");
  return ReadAll(std::string(bin ? bin : ".") + "/VXOV831.IO");
}

// Files in the test's folder whose names start with prefix.
inline std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path().filename().string());
  return out;
}

class IodefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Eng.DebugAreaSize = 16;
    program::AllocSymbolTables();
    ResetIodefWords();
    tmp_ = folder_.path() + "/tmp";
    fs::create_directory(tmp_);
    unsetenv("TMPDIR");
    setenv("TMP", tmp_.c_str(), 1);
    unsetenv("TEMP");
  }
  void TearDown() override {
    ResetIodefWords();
    unsetenv("TMP");
  }
  // Loads text as the board's definition file (board id 16): the visible tree lines.
  int Load(const std::string& text) {
    WriteFile("VXOV831.IO", text);
    return iodef::IoLoad();
  }
  uint16_t Error(uint16_t* value = nullptr, uint16_t* line = nullptr) { return iodef::IoGetError(value, line); }
  std::string Text(uint32_t handle) {
    char buffer[256];
    return iodef::IoFetchString(handle, buffer, sizeof buffer);
  }
  // The node of that name (0 when none).
  uint16_t NodeNamed(const std::string& name) {
    for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id)
      if (const iodef::IoNode* n = iodef::IoNodeRecord(id); n && Text(n->name) == name) return static_cast<uint16_t>(id);
    return 0;
  }
  // Every line of a help list from its position.
  std::vector<std::string> HelpLines(uint32_t position) {
    std::vector<std::string> lines;
    iodef::IoHelpStart(position);
    for (int guard = 0; guard < 1000; ++guard) {
      char buffer[200];
      const int last = iodef::IoHelpNextLine(buffer, sizeof buffer);
      lines.push_back(buffer);
      if (last) return lines;
    }
    ADD_FAILURE() << "the help list does not end";
    return lines;
  }

  linktest::ScratchFolder folder_;
  std::string tmp_;
};

}  // namespace iodeftest
