// A pattern being edited under a machine model of the test's own: the model
// table is that one model (active tension 0 to 200), the edited document is
// an empty one (AddSewing fills it), and the active-tension reference values
// are 100 and 0 (AddCommand hangs commands on its needle points). Every
// state is reset before and after the test.
#pragma once

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "tests/support/reset_all_state.h"

namespace sq5_test {

class OneModelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    model_.activeTensionMin = 0;
    model_.activeTensionMax = 200;
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_EditDoc = &doc_;
    g_ActiveTensionBase = 100;
    g_ActiveTension2Base = 0;
    g_PatternModified = 0;
  }
  void TearDown() override { ResetAllState(); }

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

  // A command at needle `needle` of owner (owner null: the pattern-level
  // chain), appended to that point's chain.
  CMachine* AddCommand(CSewing* owner, int needle, uint8_t kind, int value) {
    CMachine* c = NewMachine();
    c->kind = kind;
    c->parameter1 = value;
    c->owner = owner;
    c->needleIndex = needle;
    CMachine* tail = nullptr;
    if (owner == nullptr) {
      for (CMachine* m : doc_.commandList)
        if (m->owner == nullptr) tail = m;
    } else {
      for (size_t k = 0; k < owner->chainHeads.size(); ++k)
        if (owner->chainNeedleIndexes[k] == needle) tail = owner->chainHeads[k];
      if (tail == nullptr) {
        owner->chainHeads.push_back(c);
        owner->chainNeedleIndexes.push_back(needle);
      }
    }
    if (tail != nullptr) {
      while (tail->next != nullptr) tail = tail->next;
      tail->next = c;
      c->prev = tail;
    }
    doc_.commandList.AddTail(c);
    return c;
  }

  MachineModelRecord model_{};
  CVRD42KDoc doc_;
};

}  // namespace sq5_test
