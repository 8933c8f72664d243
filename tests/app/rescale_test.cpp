// Moving the pattern to another resolution or model: the rounding, the
// fitting of pitches and speeds, a round trip 0.1 mm -> 0.05 mm -> 0.1 mm,
// refusals before anything changed, and a failure in the applying pass that
// puts the pattern back byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/document_dump.h"
#include "app/editor_globals.h"
#include "app/notifications.h"
#include "app/rescale.h"
#include "app/settings.h"
#include "tests/support/numbered_messages.h"
#include "tests/support/one_model_fixture.h"
#include "tests/support/scripted_conformance.h"

namespace {

// Moves a small pattern from model 0 to model 1 in place and compares document, globals and boxes
// with what they were. RescaleToResolution finds source and target through the global model table
// and its two indexes, so a test shapes the target by editing models_[1] before the call. Add and
// BuildPattern create the elements and keep the stitch total in step with them. Refusals and
// failures both return 1, so the tests tell them apart by the boxes, the hook calls and the
// restore notice.
class Rescale : public sq5_test::OneModelFixture {
 protected:
  void SetUp() override {
    OneModelFixture::SetUp();
    boxes.Install();
    // Copied after the base SetUp so that both models start from what it prepared.
    models_[0] = model_;
    models_[1] = model_;
    for (MachineModelRecord& m : models_) {
      m.largestPitch = 3.0f;
      m.maxSewSpeed = 2500;
      // At resolution 100 this is 10000 units each way, so the edit-area question comes up only in
      // the test that narrows the area.
      m.editArea[0] = -1000000, m.editArea[1] = 1000000;
      m.editArea[2] = 1000000, m.editArea[3] = -1000000;
    }
    g_ModelTable = models_;
    g_ModelCount = 2;
    g_ModelIndex = 0;
    g_TargetModelIndex = 1;
    g_Resolution = 100;
    // Odd values on purpose of the check: doubled they give 6 and -6, halved they would round to 2
    // and -2, so an origin that was not put back shows.
    g_PatternOrigin = {3, -3};
    g_TotalStitchCount = 0;
    g_McnResetMode = 0;
    scripted_.Renew();
  }
  void TearDown() override {
    scripted_.Renew();
    OneModelFixture::TearDown();
  }

  // Steps are relative and step 0 does not count towards the end point. The feed of BuildPattern
  // starts at (40, 20) with step 1 of (-12, -6), so it ends at (28, 14), and its box runs from
  // there to (40, 20). The box is taken from the two ends alone. The arrays kept per needle must
  // have as many entries as steps.
  CSewing* Add(uint8_t kind, CObject* attribute, IntPoint start, std::vector<IntPoint> steps) {
    CSewing* s = NewSewing();
    s->kind = kind;
    s->attribute = attribute;
    s->startPoint = start;
    s->steps = steps;
    s->needleCount = static_cast<int32_t>(steps.size());
    s->pointCodes.assign(steps.size(), 0);
    s->displayPoints.assign(steps.size(), IntPoint{});
    IntPoint p = start;
    for (size_t i = 1; i < steps.size(); ++i) p = {p.x + steps[i].x, p.y + steps[i].y};
    s->endPoint = p;
    s->minPoint = {std::min(start.x, p.x), std::min(start.y, p.y)};
    s->maxPoint = {std::max(start.x, p.x), std::max(start.y, p.y)};
    doc_.sewingList.AddTail(s);
    g_TotalStitchCount += s->needleCount;
    return s;
  }
  CAtrNormal* Normal(int pitch, int speed = 0) {
    CAtrNormal* a = NewAtrNormal();
    a->pitch = pitch;
    a->speed = speed;
    return a;
  }
  CAtrGap* Gap(int pitch) {
    CAtrGap* a = NewAtrGap();
    a->pitch = pitch;
    return a;
  }
  // A shape with a normal sewing on it, a feed and a point shape.
  void BuildPattern() {
    CShape* shape = NewShape();
    shape->kind = 1;
    // The first point is absolute and the others are relative: (10, 20), then (40, 20), then (40,
    // 10), which is the end point below.
    shape->points = {{10, 20}, {30, 0}, {0, -10}};
    shape->pointCount = 3;
    shape->displayPoints.assign(3, IntPoint{});
    shape->startPoint = {10, 20};
    shape->endPoint = {40, 10};
    shape->maxPoint = {40, 20};
    shape->minPoint = {10, 10};
    doc_.shapeList.AddTail(shape);
    // The first element's step 0 is (0, 0): a conversion sets it so.
    CSewing* s = Add(kSewNormal, Normal(2000), {10, 20}, {{0, 0}, {10, 0}, {10, 0}, {10, 0}});
    s->sourceShape = shape;
    shape->sewings.push_back(s);
    shape->sewingCount = 1;
    Add(kSewFeed, Gap(2400), {40, 20}, {{0, 0}, {-12, -6}});
    CPntShape* p = NewPntShape();
    // The points of a point shape are all absolute, as the box below shows.
    p->points = {{5, 5}, {-7, 9}};
    p->pointCount = 2;
    p->displayPoints.assign(2, IntPoint{});
    p->maxPoint = {5, 9};
    p->minPoint = {-7, 5};
    doc_.pointShapeList.AddTail(p);
  }

  MachineModelRecord models_[2]{};
  sq5_test::NumberedMessages boxes;
  sq5_test::ScriptedRescale scripted_;
};

TEST(RescaleRounding, HalvesRoundAwayFromZero) {
  const struct {
    // The value is v * n / m: 3 * 1 / 2 is 1.5 and becomes 2, and -1.5 becomes -2.
    int64_t v, n, m, expected;
  } cases[] = {{3, 2, 1, 6}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {0, 1, 2, 0}, {5, 3, 3, 5}};
  for (const auto& c : cases) EXPECT_EQ(sq5::ScaleCoordinate(c.v, c.n, c.m), c.expected);
}

TEST(RescaleRounding, ClampRoundToMultiple) {
  // The remainder is compared with half the multiple in integer division. For 3 that half is 1, so
  // any remainder rounds up: 4 gives 6. For 4 it is 2, so 9 goes down to 8 and 10 up to 12. The
  // limit wins over the multiple: 150 gives 100, which is no multiple of 3.
  EXPECT_EQ(ClampRoundToMultiple(4, 3, 100), 6);
  EXPECT_EQ(ClampRoundToMultiple(1, 3, 100), 3);
  EXPECT_EQ(ClampRoundToMultiple(150, 3, 100), 100);
  EXPECT_EQ(ClampRoundToMultiple(7, 3, 100), 9);  // 7 % 3 >= 3 / 2
  EXPECT_EQ(ClampRoundToMultiple(9, 4, 100), 8);
  EXPECT_EQ(ClampRoundToMultiple(10, 4, 100), 12);
  EXPECT_EQ(ClampRoundToMultiple(9, 3, 100), 9);
}

TEST_F(Rescale, ModelFrom01To005AndBackGivesThePatternBack) {
  BuildPattern();
  models_[1].resolution = 0.05f;
  const std::string before = sq5::DumpDocument(doc_);
  // From 100 to 50 all coordinates double, so the way back halves even numbers only and loses
  // nothing. Starting towards a coarser resolution would not give the pattern back.
  ASSERT_EQ(RescaleToResolution(50, 0), 0);
  EXPECT_EQ(g_Resolution, 50);
  EXPECT_EQ(doc_.sewingList.GetHead()->steps[1].x, 20);
  EXPECT_EQ(doc_.pointShapeList.GetHead()->points[1].x, -14);
  EXPECT_EQ(g_PatternOrigin.x, 6);
  // Proves that the dump reacts to the scaling; without this the equality after the way back would
  // say little.
  EXPECT_NE(sq5::DumpDocument(doc_), before);
  ASSERT_EQ(RescaleToResolution(100, 0), 0);
  EXPECT_EQ(g_Resolution, 100);
  EXPECT_EQ(sq5::DumpDocument(doc_), before);
  EXPECT_EQ(g_PatternOrigin.x, 3);
  EXPECT_EQ(g_PatternOrigin.y, -3);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Rescale, AFailureHalfWayRestoresThePatternByteForByte) {
  BuildPattern();
  // After the shape and the first elements were converted, a normal
  // element without a shape loses a step (positions 1 and 2 both become 1)
  // and has to be recomputed; the recomputation fails.
  Add(kSewNormal, Normal(2000), {1, 0}, {{0, 0}, {1, 0}});
  int regenerations = 0;
  // Returning 1 reports a failed recomputation. The lambda refers to a local counter, so it must
  // not be called once the test body has ended.
  scripted_.editing().regenerateSewing = [&](CSewing*, const sq5::SewingPitches&, int) {
    ++regenerations;
    return 1;
  };
  int restored = 0;
  // The token has to live until after the call, since dropping it ends the subscription.
  sq5::Subscription restoredNotice = sq5::Subscribe(sq5::Notice::PatternRestored, [&](const sq5::Notification& n) {
    if (n.part == sq5::kRescaleUndone) ++restored;
  });
  const std::string before = sq5::DumpDocument(doc_);
  EXPECT_EQ(RescaleToResolution(200, 0), 1);
  // Exactly one call shows that the result 1 came from the applying pass and not from an early
  // refusal, which returns 1 too.
  EXPECT_EQ(regenerations, 1);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(sq5::DumpDocument(doc_), before);
  EXPECT_EQ(g_Resolution, 100);
  EXPECT_EQ(g_PatternOrigin.x, 3);
  EXPECT_EQ(g_PatternOrigin.y, -3);
  // Four needles of the normal sewing, two of the feed and two of the added element.
  EXPECT_EQ(g_TotalStitchCount, 8);
}

TEST_F(Rescale, WithoutTheEditingToolsARecomputationFailsAndThePatternStays) {
  BuildPattern();
  // The same element as above has to be recomputed; nothing is installed
  // that could recompute it.
  Add(kSewNormal, Normal(2000), {1, 0}, {{0, 0}, {1, 0}});
  const std::string before = sq5::DumpDocument(doc_);
  // A recomputation that nobody can do counts as failed, not as done; otherwise the element would
  // stay with two drops on one point.
  EXPECT_EQ(RescaleToResolution(200, 0), 1);
  EXPECT_EQ(sq5::DumpDocument(doc_), before);
  EXPECT_EQ(g_Resolution, 100);
}

TEST_F(Rescale, WithoutTheViewABackTackOfABaseElementIsLeftToItsBase) {
  CSewing* base = Add(kSewPoint, NewAtrPntSew(), {0, 0}, {{0, 0}, {10, 0}});
  CSewing* tied = Add(kSewBackTack, NewAtrPntSew(), {10, 0}, {{0, 0}, {-4, 0}, {4, 0}});
  // The only difference between the two back-tacks. The tied one keeps start 10 and step -4
  // although the end of its base moves from 10 to 20; the other is scaled like any element.
  tied->baseElement = base;
  CSewing* alone = Add(kSewBackTack, NewAtrPntSew(), {10, 0}, {{0, 0}, {-4, 0}, {4, 0}});
  ASSERT_EQ(RescaleToResolution(50, 0), 0);
  EXPECT_EQ(base->steps[1].x, 20);
  EXPECT_EQ(tied->steps[1].x, -4);
  EXPECT_EQ(tied->startPoint.x, 10);
  EXPECT_EQ(alone->steps[1].x, -8);
  EXPECT_EQ(alone->startPoint.x, 20);
}

TEST_F(Rescale, AFeedLosesCollapsedPointsAndKeepsOnlyItsEndCommands) {
  CSewing* feed = Add(kSewFeed, Gap(2400), {0, 0}, {{0, 0}, {1, 0}, {1, 0}, {2, 0}});
  AddCommand(feed, 1, kCmdThreadTrim, 0);
  AddCommand(feed, 3, kCmdStop, 0);
  feed->commandPointCount = 2;
  boxes.defaultAnswer = sq5::kIdYes;
  ASSERT_EQ(RescaleToResolution(200, 0), 0);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"C38"}));
  // Positions 0, 1, 2, 4 become 0, 1, 1, 2: one point lost.
  EXPECT_EQ(feed->needleCount, 3);
  ASSERT_EQ(feed->steps.size(), 3u);
  // Steps are differences of the rounded positions. Scaling each step by itself would give 1, 1
  // and 1 and put the end at 3 instead of 2.
  EXPECT_EQ(feed->steps[1].x, 1);
  EXPECT_EQ(feed->steps[2].x, 1);
  ASSERT_EQ(doc_.commandList.GetCount(), 1);
  EXPECT_EQ(doc_.commandList.GetHead()->kind, kCmdStop);
  // The stop was on the last needle, 3, and moves with it to 2. The trim on needle 1 is gone.
  EXPECT_EQ(doc_.commandList.GetHead()->needleIndex, 2);
  EXPECT_EQ(feed->chainNeedleIndexes, (std::vector<int32_t>{2}));
}

TEST_F(Rescale, RefusalsBeforeAnythingChanged) {
  const struct {
    const char* name;
    float pitch;
    int resolution;
    int answer;
    std::vector<std::string> shown;
  } cases[] = {
      {"point stitch beyond the new pitch", 1.0f, 100, sq5::kIdYes, {"M241"}},
      {"data changes declined", 3.0f, 200, sq5::kIdNo, {"C38"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.DeleteContents();
    g_Resolution = 100;
    boxes.shown.clear();
    models_[1].largestPitch = c.pitch;
    boxes.defaultAnswer = c.answer;
    // At resolution 100 the step of 15 units is 1500, beyond a largest pitch of 1.0 (1000) but
    // within 3.0. The first row is therefore refused outright even though the prepared answer is
    // Yes; the second gets as far as the question.
    Add(kSewPoint, NewAtrPntSew(), {0, 0}, {{0, 0}, {15, 0}, {1, 0}});
    const std::string before = sq5::DumpDocument(doc_);
    EXPECT_EQ(RescaleToResolution(c.resolution, 0), 1);
    EXPECT_EQ(boxes.shown, c.shown);
    EXPECT_EQ(sq5::DumpDocument(doc_), before);
    EXPECT_EQ(g_Resolution, 100);
  }
}

TEST_F(Rescale, OutsideTheTargetEditAreaAsksFirst) {
  Add(kSewPoint, NewAtrPntSew(), {0, 0}, {{0, 0}, {10, 0}});
  // The element reaches x = 10, which is 1000 here, so it lies outside although the resolution
  // does not change.
  models_[1].editArea[2] = 500;  // 5 units at 0.1 mm
  boxes.defaultAnswer = sq5::kIdNo;
  EXPECT_EQ(RescaleToResolution(100, 0), 1);
  EXPECT_EQ(boxes.shown, (std::vector<std::string>{"C37"}));
  boxes.shown.clear();
  // The prepared answer is still No, so a question would make this call return 1.
  EXPECT_EQ(RescaleToResolution(100, 1), 0);  // a sub-pattern is not asked about
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Rescale, SameResolutionFitsFeedPitchAndSpeeds) {
  models_[1].largestPitch = 2.0f;
  models_[1].maxSewSpeed = 2000;
  CSewing* feed = Add(kSewFeed, Gap(2400), {0, 0}, {{0, 0}, {10, 0}});
  CSewing* normal = Add(kSewNormal, Normal(1500, 2000), {10, 0}, {{0, 0}, {10, 0}});
  CSewing* slow = Add(kSewNormal, Normal(1500, 1999), {20, 0}, {{0, 0}, {10, 0}});
  ASSERT_EQ(RescaleToResolution(100, 0), 0);
  // The largest pitch 2.0 corresponds to 2000, so the feed pitch 2400 is cut to that. A speed
  // equal to the target's maximum already becomes 0, while 1999 stays.
  EXPECT_EQ(feed->AttributeAs<CAtrGap>()->pitch, 2000);
  EXPECT_EQ(normal->AttributeAs<CAtrNormal>()->speed, 0);
  EXPECT_EQ(slow->AttributeAs<CAtrNormal>()->speed, 1999);
  EXPECT_EQ(g_PatternSettings.machineDataCode, 10);
}

TEST_F(Rescale, TwoNuxmModelsOnlyChangeTheResolutionValue) {
  std::strcpy(models_[0].seriesName, "NUXM");
  std::strcpy(models_[1].seriesName, "NUXM");
  BuildPattern();
  const std::string before = sq5::DumpDocument(doc_);
  ASSERT_EQ(RescaleToResolution(50, 0), 0);
  EXPECT_EQ(g_Resolution, 50);
  // The dump is equal although g_Resolution went from 100 to 50, so it does not contain the
  // resolution; that is why the tests check the global separately.
  EXPECT_EQ(sq5::DumpDocument(doc_), before);
}

TEST_F(Rescale, Kind5CommandsBecomePresserIncrements) {
  CSewing* s = Add(kSewPoint, NewAtrPntSew(), {0, 0}, {{0, 0}, {10, 0}});
  CMachine* high = AddCommand(s, 0, kCmdPresserHeight, 255);
  CMachine* other = AddCommand(s, 1, kCmdPresserHeight, 7);
  // Result 1 leaves the commands as they are; the next call still finds both to convert.
  EXPECT_EQ(ConvertKind5Commands(), 1);  // the target takes no vector data
  models_[1].vectorOutput = 1;
  models_[0].modelCode = 0;
  int& flags = g_EditChangeFlags;
  flags = 0;
  g_PatternModified = 0;
  EXPECT_EQ(ConvertKind5Commands(), 0);
  EXPECT_EQ(high->kind, kCmdPresserIncrement);
  EXPECT_EQ(high->parameter1, 0);
  EXPECT_EQ(other->parameter1, 10);
  EXPECT_EQ(flags, 0x80);
  EXPECT_EQ(g_PatternModified, 1);
  // Result 2 means there was nothing left to convert, so the command with value 7 has changed its
  // kind as well.
  EXPECT_EQ(ConvertKind5Commands(), 2);
}

}  // namespace
