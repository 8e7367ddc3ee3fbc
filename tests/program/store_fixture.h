#pragma once
// A fresh symbol store of the smallest size (four units) for each test.
#include <gtest/gtest.h>

#include "engine/engine_words.h"
#include "program/symbol_store.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Eng.DebugAreaSize = 4;
    program::AllocSymbolTables();
  }
  void TearDown() override { program::ResetSymbolTables(); }
};
