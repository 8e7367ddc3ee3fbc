// The program model linked without target control: every read of the board answers as a board
// that is absent (all ones), register names are not known, and plain numbers still evaluate.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_words.h"
#include "program/evaluator.h"
#include "program/target_access.h"
#include "tests/program/store_fixture.h"

using namespace program;

namespace {

TEST_F(StoreTest, CommandNumbersSeeAnAbsentBoard) {
  ASSERT_FALSE(TargetAccess.ReadDword.Installed());
  struct Case {
    const char* text;
    uint32_t value;
    bool error;
  } cases[] = {
      {"1+2", 3, false},
      {"*1000", 0xFFFFFFFF, false},  // memory: all ones
      {"*1000+1", 0, false},
      {"_pc", 0, true},  // no register table
      {"_sp", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::Eng.Radix = 16;
    engine::Eng.ErrorFlag = 0;
    const char* end = nullptr;
    const uint32_t value = static_cast<uint32_t>(EvalNumber(c.text, &end));
    EXPECT_EQ(engine::Eng.ErrorFlag != 0, c.error);
    if (!c.error) {
      EXPECT_EQ(value, c.value);
    }
  }
  engine::Eng.ErrorFlag = 0;
}

}  // namespace
