#pragma once
// An application with an MDI frame for tests of the window layer.
#include <gtest/gtest.h>

#include <memory>

#include "ui/testing.h"
#include "ui/ui.h"

namespace uitest {

class Recorder {
 public:
  std::vector<ui::TMessage> seen;
  int Count(unsigned msg) const {
    int n = 0;
    for (const auto& m : seen) n += m.msg == msg;
    return n;
  }
};

struct AppFixture : ::testing::Test {
  ui::TApplication app{"uitest"};
  ui::TMDIClient* client = nullptr;
  ui::TDecoratedMDIFrame* frame = nullptr;

  // Menu 100: File, Edit, Window, Help (groups 1, 1, 0, 0, 1, 1); menu 200: one Object popup.
  void MakeFrame() {
    ui::RegisterMenuResource(100, {{"File", 0, {{"Exit", ui::CM_EXIT}}},
                                   {"Edit", 0, {{"Copy", 410}, {"Paste", 409}}},
                                   {"Window", 0, {{"Tile", ui::CM_TILECHILDREN}}},
                                   {"Help", 0, {{"About", 530}}}});
    ui::RegisterMenuResource(200, {{"Code", 0, {{"View", 445}, {"Lock", 451}}}});
    client = new ui::TMDIClient;
    frame = new ui::TDecoratedMDIFrame("Frame", 100, *client);
    frame->SetMenuDescr(ui::TMenuDescr(100, 1, 1, 0, 0, 1, 1));
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(ui::SW_SHOW);
    ui::testing::RunFor(20);
  }
};

}  // namespace uitest
