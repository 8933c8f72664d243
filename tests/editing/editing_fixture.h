// The fixture of the editing tests: a fresh editor state, one document as
// the edited layer with real undo snapshots in a temporary work folder, a
// scripted tool host and a one-model table (0.1 mm resolution, 2 mm normal
// pitch, 12.7 mm largest stitch, dialogs off).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/undo.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/sewing_attributes.h"
#include "kernel/needle_drops.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_providers.h"
#include "tests/view/scripted_host.h"
#include "view/editing_services.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5_test {

class EditingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    ResetProviders();
    sq5::InstallEditingServices();
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir.path().c_str());
    g_InstanceNumber = 1;
    g_ActiveLayer = 1;
    g_Layer1Doc = g_EditDoc = &doc;
    model.pitchDivisionMode = 1;
    g_ModelTable = &model;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_Zoom = 1.0;
    g_Resolution = 100;
    g_PitchNormal = 2000;
    g_MaxSewPitch = 12700;
    g_ShowConfirmWindow = 0;
  }
  void TearDown() override {
    sq5::ResetProvider<sq5::UndoEditorProvider>();
    ResetProviders();
    ResetAllState();
  }
  // A sewing element of `kind` through absolute points, appended to d: its
  // first step the jump from d's last element (none for a feed), its
  // attribute of the pattern's conditions.
  static CSewing* AppendSewing(CVRD42KDoc& d, const std::vector<IntPoint>& points,
                               int kind = kSewPoint) {
    CSewing* e = NewSewing();
    e->flag = 1;
    e->kind = static_cast<uint8_t>(kind);
    e->needleCount = static_cast<int32_t>(points.size());
    e->startPoint = points.front();
    const IntPoint before = d.sewingList.IsEmpty() ? IntPoint{} : d.sewingList.GetTail()->endPoint;
    e->steps.push_back(kind == kSewFeed ? IntPoint{}
                                        : IntPoint{points[0].x - before.x, points[0].y - before.y});
    for (size_t i = 1; i < points.size(); ++i)
      e->steps.push_back({points[i].x - points[i - 1].x, points[i].y - points[i - 1].y});
    e->pointCodes.assign(points.size(), 0);
    sq5::RefreshSewingGeometry(*e);
    sq5::NewSewingAttribute(*e, 0);
    d.sewingList.AddTail(e);
    return e;
  }
  // The undo counters of the edited layer.
  std::vector<int> Counters() const {
    const int32_t* s = g_UndoState[sq5::ActiveUndoLayer()];
    return std::vector<int>(s, s + 7);
  }

  sq5test::TempDir dir;
  sq5::test::ScriptedHost host;
  MachineModelRecord model{};
  CVRD42KDoc doc;
};

// The needle drops the kernel makes along a polyline at a pitch in data
// units: the steps and point codes a normal sewing of it holds after its
// first point.
struct PolylineDrops {
  std::vector<IntPoint> steps;
  std::vector<int> codes;
};
inline PolylineDrops DropsAlong(const IntPoint* points, int count, double pitch) {
  PolylineDrops drops{std::vector<IntPoint>(kNeedleBufferSize + 1),
                      std::vector<int>(kNeedleBufferSize + 1)};
  int n = 0;
  EXPECT_EQ(GenerateNeedleDrops(&pitch, count, points, kMaxNeedleMoves, &n, drops.steps.data(),
                                drops.codes.data(), 1, 0),
            0);
  drops.steps.resize(static_cast<size_t>(n));
  drops.codes.resize(static_cast<size_t>(n));
  return drops;
}

}  // namespace sq5_test
