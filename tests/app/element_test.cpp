/*
 * Checks the document's element and attribute classes through their runtime class records, their
 * factories and a full trip through an archive. The first tests look classes up by name, make
 * objects from the records and check memory under two threads. The later ones load older fixtures
 * or build a linked document by hand, save it, load it into a second document and compare text
 * dumps. Pointer checks follow the dumps where identity matters. RegisterElementClasses runs
 * before the lookups by name.
 */
#include "app/elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/document_dump.h"
#include "document_test_support.h"

namespace {

using doctest::At;

TEST(ElementTest, ClassesCarryTheirStoredNamesAndSchemas) {
  RegisterElementClasses();
  struct Case {
    const char* name;
    uint32_t schema;
    bool attribute;
  } cases[] = {{"CShape", 1, false},   {"CMltLine", 1, false},  {"CPntShape", 1, false},
               {"CSewing", 1, false},  {"CMachine", 3, false},  {"CAtrGap", 1, true},
               {"CAtrPntSew", 1, true}, {"CAtrNormal", 1, true}, {"CAtrJigzag", 3, true},
               {"CAtrSaten", 1, true}, {"CAtrTatami", 1, true}};
  for (const Case& c : cases) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(c.name, std::strlen(c.name));
    // Has to stop the test on a null record, because the checks below dereference cls.
    ASSERT_NE(cls, nullptr) << c.name;
    EXPECT_EQ(cls->m_wSchema, c.schema) << c.name;
    EXPECT_EQ(IsAttributeClass(cls), c.attribute) << c.name;
    CObject* object = cls->CreateObject();
    EXPECT_EQ(object->GetRuntimeClass(), cls);
    delete object;
  }
}

// The element objects' memory (sq5::AllocateElement): objects of every
// class made by the thousand on two threads at once, freed in another
// order and made again, each aligned for its class, none overlapping a
// living one, each keeping what was written into it.
TEST(ElementTest, ObjectsOfEveryClassAreMadeFreedAndMadeAgainOnAnyThread) {
  // Done once before the thread starts, so registration does not run alongside the lookups in
  // round.
  RegisterElementClasses();
  const char* const names[] = {"CShape",   "CMltLine",   "CPntShape",  "CSewing",   "CMachine", "CAtrGap",
                               "CAtrPntSew", "CAtrNormal", "CAtrJigzag", "CAtrSaten", "CAtrTatami"};
  // Makes 3000 objects, cycling through the 11 classes from names[seed % 11], so seed 5 starts at
  // CAtrGap. Failure comes back as a bool because a gtest ASSERT needs a function returning void;
  // the main thread asserts on the result.
  const auto round = [&](int seed, std::vector<std::pair<CObject*, size_t>>& made) {
    for (int i = 0; i < 3000; ++i) {
      const char* name = names[(i + seed) % 11];
      CObject* object = CRuntimeClass::FromName(name, std::strlen(name))->CreateObject();
      if (object == nullptr) return false;
      // Objects that cast to CShape are stamped with i + seed, so a later overwrite by another
      // object shows up. Each index is stored with its object so the stamp can be recomputed.
      if (auto* shape = dynamic_cast<CShape*>(object)) shape->flag = uint32_t(i + seed);
      made.push_back({object, size_t(i)});
    }
    return true;
  };
  std::vector<std::pair<CObject*, size_t>> first, second;
  bool madeFirst = false;
  std::thread other([&] { madeFirst = round(0, first); });
  ASSERT_TRUE(round(5, second));
  // The join must precede any read of madeFirst or first, which the other thread writes without a
  // lock.
  other.join();
  ASSERT_TRUE(madeFirst);
  // Every other object of the second set freed, and as many made again.
  std::vector<std::pair<CObject*, size_t>> kept, again;
  // Deletes the 1500 objects at even indexes, leaving gaps between living ones for the next round.
  // From here second still holds freed pointers, so the checks and the cleanup walk kept instead.
  for (size_t i = 0; i < second.size(); ++i) {
    if (i % 2 == 0) delete second[i].first;
    else kept.push_back(second[i]);
  }
  ASSERT_TRUE(round(7, again));
  std::vector<std::pair<uintptr_t, uintptr_t>> spans;
  for (const auto* set : {&first, &kept, &again}) {
    for (const auto& [object, i] : *set) {
      const CRuntimeClass* cls = object->GetRuntimeClass();
      EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(CShape), 0u) << cls->m_lpszClassName;
      if (auto* shape = dynamic_cast<CShape*>(object)) {
        // The added number is the seed that set was made with. For example, the kept entry with i
        // = 17 came from names[22 % 11], a CShape, and must still hold 22.
        EXPECT_EQ(shape->flag, uint32_t(i + (set == &first ? 0 : set == &kept ? 5 : 7)));
      }
      const std::pair<const CRuntimeClass*, size_t> sizes[] = {
          {&CShape::runtimeClass, sizeof(CShape)},         {&CMltLine::runtimeClass, sizeof(CMltLine)},
          {&CPntShape::runtimeClass, sizeof(CPntShape)},   {&CSewing::runtimeClass, sizeof(CSewing)},
          {&CMachine::runtimeClass, sizeof(CMachine)},     {&CAtrGap::runtimeClass, sizeof(CAtrGap)},
          {&CAtrPntSew::runtimeClass, sizeof(CAtrPntSew)}, {&CAtrNormal::runtimeClass, sizeof(CAtrNormal)},
          {&CAtrJigzag::runtimeClass, sizeof(CAtrJigzag)}, {&CAtrSaten::runtimeClass, sizeof(CAtrSaten)},
          {&CAtrTatami::runtimeClass, sizeof(CAtrTatami)}};
      // Zero means no table row matched, so a class left out of sizes fails here instead of giving
      // an empty span.
      size_t size = 0;
      for (const auto& [c, bytes] : sizes)
        if (c == cls) size = bytes;
      ASSERT_NE(size, 0u) << cls->m_lpszClassName;
      spans.push_back({reinterpret_cast<uintptr_t>(object), reinterpret_cast<uintptr_t>(object) + size});
    }
  }
  // Once sorted by start address, comparing neighbours is enough to find any overlap. Spans are
  // half-open, so one may end exactly where the next begins.
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
  for (const auto* set : {&first, &kept, &again})
    for (const auto& made : *set) delete made.first;
}

TEST(ElementTest, FactoriesGiveEmptyObjects) {
  CSewing* sewing = NewSewing();
  EXPECT_EQ(sewing->flag, 0u);
  EXPECT_EQ(sewing->attribute, nullptr);
  EXPECT_TRUE(sewing->steps.empty());
  delete sewing;
  CMachine* command = NewMachine();
  EXPECT_EQ(command->next, nullptr);
  EXPECT_EQ(command->fourthValue, 0u);
  delete command;
  CAtrTatami* tatami = NewAtrTatami();
  EXPECT_TRUE(tatami->objects.empty());
  delete tatami;
}

TEST(ElementTest, FirstSchemasLoadWithTheirDefaults) {
  CVRD42KDoc doc;
  ASSERT_EQ(doctest::LoadBytes(doc, doctest::Fixture("old_schema1.sqd")), 1) << doc.LastFailure();
  CMachine* stop = doc.header.docCommandHead;
  ASSERT_NE(stop, nullptr);
  ASSERT_EQ(stop->kind, kCmdStop);
  EXPECT_EQ(stop->parameter1, 0);  // 9 in the file
  EXPECT_EQ(stop->parameter2, 0u);
  CMachine* trim = stop->next;
  // Paired with the stop check above: the reset of parameter1 to 0 depends on the command kind,
  // and trim keeps its 5.
  EXPECT_EQ(trim->parameter1, 5);  // other kinds keep it
  EXPECT_EQ(trim->parameter2, 0u);
  EXPECT_EQ(trim->prev, stop);
  auto* zigzag = At(doc.sewingList, 0)->AttributeAs<CAtrJigzag>();
  ASSERT_NE(zigzag, nullptr);
  EXPECT_EQ(zigzag->direction, 1u);
  EXPECT_EQ(zigzag->staggerKind, 0);
  EXPECT_EQ(zigzag->baseLine, 0u);

  ASSERT_EQ(doctest::LoadBytes(doc, doctest::Fixture("old_schema2.sqd")), 1) << doc.LastFailure();
  // LoadBytes clears doc before loading, so stop and zigzag are fetched again; the pointers from
  // the first load must not be reused.
  stop = doc.header.docCommandHead;
  // Here the stop command keeps its 9, unlike in the first fixture, while fourthValue and baseLine
  // still come out as 0.
  EXPECT_EQ(stop->parameter1, 9);
  EXPECT_EQ(stop->parameter2, 4u);
  EXPECT_EQ(stop->thirdValue, 5u);
  EXPECT_EQ(stop->fourthValue, 0u);
  zigzag = At(doc.sewingList, 0)->AttributeAs<CAtrJigzag>();
  EXPECT_EQ(zigzag->staggerKind, 2);
  EXPECT_EQ(zigzag->baseLine, 0u);
  // Saved again, everything is written with the current schemas.
  auto saved = doctest::SaveBytes(doc);
  CVRD42KDoc again;
  ASSERT_EQ(doctest::LoadBytes(again, saved), 1);
  EXPECT_EQ(sq5::DumpDocument(again), sq5::DumpDocument(doc));
}

TEST(ElementTest, EveryFieldSurvivesStoringAndLoading) {
  CVRD42KDoc doc;
  CShape* shape = NewShape();
  shape->flag = 1;
  shape->maxPoint = {9, 8};
  shape->minPoint = {-9, -8};
  shape->kind = 8;
  shape->segmentTable = NewMltLine();
  shape->segmentTable->segmentCount = 1;
  shape->segmentTable->segmentKinds = {5};
  shape->segmentTable->segmentCounts = {2};
  // A self-reference. With the tatami's objects list and the shape's sewings it also forms a cycle
  // from shape to sewing to attribute and back, so loading must resolve references to objects
  // still being read.
  shape->linkedShape = shape;
  shape->pointCount = 2;
  shape->startPoint = {1, 2};
  shape->endPoint = {3, 4};
  shape->displayPoints = {{10, 20}, {30, 40}};
  shape->points = {{1, 2}, {2, 2}};
  auto* tatami = NewAtrTatami();
  tatami->normalPitch = 1;
  tatami->tatamiPitch = 2;
  tatami->speed = 3;
  tatami->point1 = {4, 5};
  tatami->point2 = {6, 7};
  tatami->byteValue = 8;
  // The null entry checks that an empty slot keeps its place in the list.
  tatami->objects = {shape, nullptr};
  // Step 0 does not move the needle, so the drops are {1, 2} and {3, 2}. That gives display points
  // {3, 6} and {9, 6}, bounds from {1, 2} to {3, 2}, and end point {3, 2}.
  CSewing* sewing = doctest::MakeSewing(kSewAreaTatami, tatami, {1, 2}, {{1, 2}, {2, 0}});
  sewing->sourceShape = shape;
  sewing->editState = 5;
  sewing->noScaleFlag = 1;
  sewing->backTackFlags = 3;
  shape->sewings = {sewing};
  shape->sewingCount = 1;
  // Has no attribute, so a null attribute pointer is stored and loaded too.
  CSewing* radial = doctest::MakeSewing(kSewRadialTatami, nullptr, {3, 2}, {{0, 0}});
  CMachine* command = NewMachine();
  command->flag = 1;
  command->kind = kCmdPresserLiftFeed;
  command->parameter1 = -1;
  command->owner = sewing;
  // Index 1 is the sewing's second drop, {3, 2}, which is why anchorPoint has that value;
  // chainNeedleIndexes below repeats the index for the chain headed by this command.
  command->needleIndex = 1;
  command->anchorPoint = {3, 2};
  command->markPoint = {90, 60};
  command->parameter2 = 0xFF;
  command->thirdValue = 2;
  command->fourthValue = 3;
  sewing->chainHeads = {command};
  sewing->chainNeedleIndexes = {1};
  sewing->commandPointCount = 1;
  CPntShape* points = NewPntShape();
  points->pointCount = 1;
  points->points = {{-1, -2}};
  points->displayPoints = {{-3, -6}};
  // The test deletes none of these objects itself; after this they are reached through the
  // document's lists.
  doc.shapeList.AddTail(shape);
  doc.sewingList.AddTail(sewing);
  doc.sewingList.AddTail(radial);
  doc.commandList.AddTail(command);
  doc.pointShapeList.AddTail(points);
  auto bytes = doctest::SaveBytes(doc);
  // Taken after saving, so the comparison is with the document as storing left it.
  std::string before = sq5::DumpDocument(doc);
  CVRD42KDoc again;
  ASSERT_EQ(doctest::LoadBytes(again, bytes), 1) << again.LastFailure();
  EXPECT_EQ(sq5::DumpDocument(again), before);
  // These compare addresses within the loaded document: a reference restored as a second copy with
  // equal fields would fail here.
  CShape* s = At(again.shapeList, 0);
  CSewing* w = At(again.sewingList, 0);
  EXPECT_EQ(s->linkedShape, s);
  EXPECT_EQ(w->AttributeAs<CAtrTatami>()->objects[0], s);
  EXPECT_EQ(w->AttributeAs<CAtrTatami>()->objects[1], nullptr);
  EXPECT_EQ(w->editState, 5);
  EXPECT_EQ(At(again.sewingList, 1)->attribute, nullptr);
  EXPECT_EQ(At(again.commandList, 0)->owner, w);
  EXPECT_EQ(At(again.commandList, 0)->parameter2, 0xFFu);
}

}  // namespace
