// Sub-patterns on the core: a pattern file read into the sub-pattern
// document at the edited pattern's resolution, placed as copies, and the
// failed reads that must leave the edited pattern and every setting as
// they were.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/document_session.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "editing/selection_edit.h"
#include "editing/editing_state.h"
#include "editing/join_neighbours.h"
#include "editing/sewing_attributes.h"
#include "editing/sub_pattern.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/scripted_slots.h"
#include "tests/support/scripted_providers.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace {

class SubPatternTest : public sq5_test::EditingFixture {
 protected:
  void SetUp() override {
    EditingFixture::SetUp();
    model.largestPitch = 12.7f;
    model.maxSewSpeed = 2500;
    std::strcpy(g_DataFilePath, "/patterns/edited.SQD");
    g_FileFormat = 1;
  }
  void TearDown() override {
    EmptySelection();
    EditingFixture::TearDown();
  }
  static void EmptySelection() {
    g_SelectedShapes.RemoveAll();
    g_SelectedSewings.RemoveAll();
    g_SelectedPointShapes.RemoveAll();
  }
  static CSewing* Append(CVRD42KDoc& d, const std::vector<IntPoint>& points, int kind = kSewPoint) {
    return AppendSewing(d, points, kind);
  }
  // A pattern file at a resolution (0.001 mm per step) holding the elements
  // `fill` makes.
  template <class Fill>
  std::string PatternFile(const char* name, int resolution, Fill fill) {
    CVRD42KDoc file;
    file.OnNewDocument();
    file.CopySettingsToHeader();
    file.version = kDocumentVersion;
    file.header.resolution = resolution;
    fill(file);
    const std::string path = dir.path() + "/" + name;
    EXPECT_EQ(WritePatternDocument(path, file, {}), 0);
    return path;
  }
  std::vector<IntPoint> Starts() const {
    std::vector<IntPoint> out;
    for (CSewing* e : doc.sewingList) out.push_back(e->startPoint);
    return out;
  }
};

TEST_F(SubPatternTest, AFileAddedAsSubPatternAndStampedThreeTimesGivesThreeCopies) {
  Append(doc, {{0, 0}, {100, 0}});
  // At half the edited pattern's step the line of 400 steps is 200 here.
  const std::string path = PatternFile("sub.SQD", 50, [](CVRD42KDoc& d) {
    Append(d, {{0, 0}, {1000, 1000}}, kSewFeed);
    Append(d, {{1000, 1000}, {1200, 1000}, {1400, 1000}});
  });
  const int resolution = g_Resolution;
  ASSERT_EQ(sq5::AddSubPattern(path), 0) << ::testing::PrintToString(host.messages);
  EXPECT_EQ(g_ToolState, 30);
  EXPECT_EQ(g_ToolStep, 1);
  EXPECT_EQ(g_Resolution, resolution);
  EXPECT_STREQ(g_DataFilePath, "/patterns/edited.SQD");
  EXPECT_EQ(g_FileFormat, 1);
  ASSERT_NE(sq5::SubPatternDocument(), nullptr);
  // The leading feed is gone; the line is at the edited resolution.
  ASSERT_EQ(sq5::SubPatternDocument()->sewingList.GetCount(), 1);
  const CSewing* read = sq5::SubPatternDocument()->sewingList.GetHead();
  EXPECT_EQ(read->startPoint, (IntPoint{500, 500}));
  EXPECT_EQ(read->endPoint, (IntPoint{700, 500}));
  ASSERT_EQ(g_SelectedSewings.GetCount(), 1);
  EXPECT_EQ(sq5::g_AreaSelection.reference, (IntPoint{500, 500}));
  ASSERT_EQ(doc.sewingList.GetCount(), 1);

  // The pattern's end is the insertion point; three stamps.
  g_CurElementKind = 2;
  g_CurSewingPos = doc.sewingList.GetTailPosition();
  g_ToolPickPending = 1;
  sq5::PlaceSubPatternTool().Finish({});
  ASSERT_EQ(g_ToolStep, 2);
  for (int x : {1000, 2000, 3000}) {
    sq5::ToolEvent click;
    click.x = x;
    click.y = 0;
    sq5::PlaceSubPatternTool().Click(click);
    sq5::CommitSelectionMove(0);
    EXPECT_EQ(g_ToolState, 30);
  }
  EXPECT_EQ(Starts(), (std::vector<IntPoint>{{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}}));
  EXPECT_EQ(doc.sewingList.GetTail()->endPoint, (IntPoint{3200, 0}));
  // The sub-pattern still holds its own element, placeable again.
  EXPECT_EQ(sq5::SubPatternDocument()->sewingList.GetCount(), 1);
  EXPECT_EQ(g_SelectedSewings.GetHead(), sq5::SubPatternDocument()->sewingList.GetHead());
}

TEST_F(SubPatternTest, AFailedAddRestoresTheDocumentAndEverySetting) {
  Append(doc, {{0, 0}, {100, 0}});
  std::strcpy(g_SeriesName, "EDITED");
  const PatternSettings settings = g_PatternSettings;
  const int modelIndex = g_ModelIndex;
  const std::string onlyFeeds = PatternFile("feeds.SQD", 50, [](CVRD42KDoc& d) {
    std::strcpy(d.header.seriesName, "OTHER");
    Append(d, {{0, 0}, {500, 500}}, kSewFeed);
  });
  const std::string damaged = dir.path() + "/damaged.SQD";
  std::ofstream(damaged) << "not a pattern";
  const std::string missing = dir.path() + "/missing.SQD";
  struct Case {
    std::string path;
    std::vector<int> messages;
  };
  const std::vector<Case> cases = {{onlyFeeds, {278, 277}},
                                   {damaged, {sq5::kMsgFileFormat, 277}},
                                   {missing, {49, 277}}};
  for (const auto& [path, messages] : cases) {
    host.messages.clear();
    EXPECT_EQ(sq5::AddSubPattern(path), 1) << path;
    EXPECT_EQ(host.messages, messages) << path;
    EXPECT_EQ(std::memcmp(&g_PatternSettings, &settings, sizeof settings), 0) << path;
    EXPECT_EQ(g_Resolution, settings.resolution) << path;
    EXPECT_STREQ(g_SeriesName, "EDITED") << path;
    EXPECT_EQ(g_ModelIndex, modelIndex) << path;
    EXPECT_STREQ(g_DataFilePath, "/patterns/edited.SQD") << path;
    EXPECT_EQ(g_FileFormat, 1) << path;
    EXPECT_EQ(g_EditDoc, &doc) << path;
    EXPECT_EQ(g_ToolState, 0) << path;
    ASSERT_EQ(doc.sewingList.GetCount(), 1) << path;
    EXPECT_EQ(doc.sewingList.GetHead()->endPoint, (IntPoint{100, 0})) << path;
  }
  EXPECT_EQ(sq5::SubPatternDocument(), nullptr);
}

TEST_F(SubPatternTest, PlacementStartsAtTheSecondStepWhenTheEditedPatternHasNoSewing) {
  const std::string path = PatternFile("shape-only.SQD", 100, [](CVRD42KDoc& d) {
    Append(d, {{100, 50}, {60, 30}, {20, 10}});
  });
  ASSERT_EQ(sq5::AddSubPattern(path), 0) << ::testing::PrintToString(host.messages);
  EXPECT_EQ(g_ToolStep, 2);
  // The grab point is the first element's start; its offset from the box.
  EXPECT_EQ(sq5::g_AreaSelection.reference, (IntPoint{100, 50}));
  EXPECT_EQ(sq5::g_AreaSelection.half, (IntPoint{80, 40}));
  // A second add gives a fresh sub-pattern.
  CSUBDoc* first = sq5::SubPatternDocument();
  ASSERT_EQ(sq5::AddSubPattern(path), 0);
  EXPECT_NE(sq5::SubPatternDocument(), nullptr);
  EXPECT_EQ(g_SelectedSewings.GetCount(), 1);
  (void)first;
}

// The parameter data of a template model (a DAT file of kind 421 or 422
// for a model of code 101 or 201) holds no stitches: refused with 340.
TEST_F(SubPatternTest, ParameterDataOfATemplateModelIsRefused) {
  Append(doc, {{0, 0}, {100, 0}});
  const std::string path = PatternFile("sub.SQD", 100, [](CVRD42KDoc& d) {
    Append(d, {{0, 0}, {100, 0}, {200, 0}});
  });
  const struct {
    int format;
    int modelCode;
    int result;
    std::vector<int> messages;
  } cases[] = {{421, 101, 1, {340, 277}}, {422, 201, 1, {340, 277}},
               {421, 0, 0, {}}, {410, 101, 0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format * 1000 + c.modelCode);
    model.modelCode = c.modelCode;
    sq5_test::Scripted().machineDataInput().checkFileBeforeOpen = [&c](const char*, int* index) {
      *index = -1;
      g_FileFormat = c.format;
      return 0;
    };
    host.messages.clear();
    EXPECT_EQ(sq5::AddSubPattern(path), c.result);
    EXPECT_EQ(host.messages, c.messages);
    EXPECT_EQ(g_FileFormat, 1);
    if (g_ToolState == 30) ResetToolState(2);
  }
}

// A pattern of a machine-data device: the name typed on the file dialog's
// device panel names the device file through the machine-data module, which
// reads it into the sub-pattern alone; the medium, the current file and the
// format are the edited pattern's again afterwards.
TEST_F(SubPatternTest, APatternFromADeviceIsReadThroughTheMachineDataModule) {
  Append(doc, {{0, 0}, {100, 0}});
  const std::string path = PatternFile("device.SQD", 100, [](CVRD42KDoc& d) {
    Append(d, {{0, 0}, {100, 0}, {200, 0}});
  });
  g_CurrentMedium = 0;
  std::string named;
  int mediumAtRead = -1;
  auto& input = sq5_test::Scripted().machineDataInput();
  input.setDeviceFileFromName = [&](const char* name, const char* ext) {
    named = std::string(name) + "|" + ext;
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", path.c_str());
    g_FileFormat = 10;
    return 0;
  };
  input.readDeviceFileInto = [&](CVRD42KDoc* into) {
    mediumAtRead = g_CurrentMedium;
    std::string failure;
    return sq5::ReadDocumentFile(g_DataFilePath, *into, &failure) != 0 ? 1 : 0;
  };
  ASSERT_EQ(sq5::AddSubPattern("7.m3", 2), 0) << ::testing::PrintToString(host.messages);
  EXPECT_EQ(named, "7.m3|M3");
  EXPECT_EQ(mediumAtRead, 2);
  EXPECT_EQ(g_CurrentMedium, 0);
  EXPECT_STREQ(g_DataFilePath, "/patterns/edited.SQD");
  EXPECT_EQ(g_FileFormat, 1);
  ASSERT_NE(sq5::SubPatternDocument(), nullptr);
  EXPECT_EQ(sq5::SubPatternDocument()->sewingList.GetCount(), 1);
  ResetToolState(2);

  // A name the device refuses (its message shown) and parameter data.
  host.messages.clear();
  input.setDeviceFileFromName = [](const char*, const char*) { return 1; };
  EXPECT_EQ(sq5::AddSubPattern("7.DXF", 4), 1);
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgCannotAdd});
  model.modelCode = 201;
  host.messages.clear();
  mediumAtRead = -1;
  input.setDeviceFileFromName = [](const char*, const char*) {
    g_FileFormat = 422;
    return 0;
  };
  EXPECT_EQ(sq5::AddSubPattern("7.DAT", 1), 1);
  EXPECT_EQ(host.messages, (std::vector<int>{sq5::kMsgParameterData, sq5::kMsgCannotAdd}));
  EXPECT_EQ(mediumAtRead, -1);
  EXPECT_EQ(g_CurrentMedium, 0);
}

// The picture a DXF read makes of its picture layers: it becomes the
// pattern's picture when the sub-pattern is added, it is dropped when
// nothing can be added, and a read without a picture leaves the pattern's
// own picture shown.
int g_shownPicture = 0;
int g_pendingPicture = 0;

TEST_F(SubPatternTest, ThePictureOfADxfReadFollowsTheAdd) {
  sq5_test::ScriptedImageLayer picture;
  picture.release = [] {
    g_shownPicture = g_pendingPicture;
    g_pendingPicture = 0;
  };
  picture.pending = [](bool discard) {
    const bool made = g_pendingPicture != 0;
    if (discard) g_pendingPicture = 0;
    return made;
  };
  Append(doc, {{0, 0}, {100, 0}});
  const std::string lines = PatternFile("lines.SQD", 100, [](CVRD42KDoc& d) {
    Append(d, {{0, 0}, {100, 0}, {200, 0}});
  });
  const std::string feeds = PatternFile("feeds.SQD", 100, [](CVRD42KDoc& d) {
    Append(d, {{0, 0}, {500, 500}}, kSewFeed);
  });
  const struct {
    const std::string* file;
    int pictureMade;   // 0: the read makes none
    int stalePending;  // left pending by an earlier read
    int result;
    int shownAfter;
  } cases[] = {{&lines, 7, 0, 0, 7},   // added: the new picture is shown
               {&feeds, 7, 0, 1, 1},   // nothing to add: dropped
               {&lines, 0, 9, 0, 1}};  // no picture: the pattern's stays
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.file + " " + std::to_string(c.pictureMade));
    g_shownPicture = 1;
    g_pendingPicture = c.stalePending;
    sq5_test::Scripted().machineDataInput().checkFileBeforeOpen = [&c](const char*, int* index) {
      *index = -1;
      if (c.pictureMade != 0) g_pendingPicture = c.pictureMade;
      return 0;
    };
    EXPECT_EQ(sq5::AddSubPattern(*c.file), c.result);
    EXPECT_EQ(g_shownPicture, c.shownAfter);
    EXPECT_EQ(g_pendingPicture, 0);
    if (g_ToolState == 30) ResetToolState(2);
  }
}

}  // namespace
