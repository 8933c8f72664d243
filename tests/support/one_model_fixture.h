// A pattern being edited under a machine model of the test's own: the model
// table is that one model (active tension 0 to 200), the edited document is
// an empty one (AddSewing fills it), and the active-tension reference values
// are 100 and 0. The model table and the edited document are put back when
// the test ends.
#pragma once

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/pattern_header.h"

namespace sq5_test {

class OneModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.activeTensionMin = 0;
    model_.activeTensionMax = 200;
    savedTable_ = g_ModelTable;
    savedCount_ = g_ModelCount;
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_EditDoc = &doc_;
    g_ActiveTensionBase = 100;
    g_ActiveTension2Base = 0;
    g_PatternModified = 0;
  }
  void TearDown() override {
    g_EditDoc = nullptr;
    g_ModelTable = savedTable_;
    g_ModelCount = savedCount_;
  }

  // An ordinary sewing of `needles` needle points 10 apart along x,
  // appended to the edited document.
  CSewing* AddSewing(int needles = 4) {
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->needleCount = needles;
    s->steps.assign(static_cast<size_t>(needles), IntPoint{10, 0});
    s->displayPoints.assign(static_cast<size_t>(needles), IntPoint{0, 0});
    doc_.sewingList.AddTail(s);
    return s;
  }

  MachineModelRecord model_{};
  CVRD42KDoc doc_;

 private:
  MachineModelRecord* savedTable_ = nullptr;
  int savedCount_ = 0;
};

}  // namespace sq5_test
