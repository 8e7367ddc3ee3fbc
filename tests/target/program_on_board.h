#pragma once
// A program of the fixture tool on the board in this process, looked at as the tests of the
// back-trace and the demonstration's program look at it: the line table as readelf decodes
// it, K's frames, and expressions evaluated in a frame.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/evaluator.h"
#include "tests/target/engine_on_board.h"

namespace boardtest {

struct DecodedLineRow {
  int line;
  uint32_t address;
};

// Every row of the file's line table, in readelf's order.
inline std::vector<DecodedLineRow> DecodedLineRows(const std::string& file) {
  std::vector<DecodedLineRow> rows;
  FILE* p = popen(("readelf --debug-dump=decodedline " + file).c_str(), "r");
  if (!p) return rows;
  char text[512];
  while (std::fgets(text, sizeof text, p)) {
    char name[64];
    int line = 0;
    unsigned address = 0;
    if (std::sscanf(text, "%63s %d 0x%x", name, &line, &address) == 3) rows.push_back({line, address});
  }
  pclose(p);
  return rows;
}

class ProgramOnBoard : public EngineOnBoard {
 protected:
  // K's output lines, blank ones left out.
  std::vector<std::string> K() {
    Type("K");
    std::vector<std::string> out;
    std::istringstream in(Output("K"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(line);
    return out;
  }
  // A frame's text after the source column: "name+offset(arguments)".
  static std::string FrameText(const std::string& line) { return line.size() > 30 ? line.substr(30) : line; }
  // The expression's value in the scope of the address; -1 when it does not evaluate.
  int64_t Eval(const char* text, uint32_t scope) {
    engine::Eng.ErrorFlag = 0;
    program::EvalValue v;
    const int16_t error = program::EvalExpression(v, scope, text, 0);
    engine::Eng.ErrorFlag = 0;
    return error ? -1 : static_cast<int64_t>(v.value);
  }
};

}  // namespace boardtest
