// The model rules before output and after reading: every refusal of
// ConformPatternToModel with its message, the conversions after the checks,
// a refusal that leaves the document as it was, and the warnings and
// repairs of CheckModelLimits.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_conformance.h"
#include "app/settings.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/numbered_messages.h"
#include "tests/support/one_model_fixture.h"
#include "tests/support/scripted_conformance.h"

namespace {

using Shown = std::vector<std::string>;

// Prepares one document and one model, runs the model checks on them and compares the result code,
// the boxes shown and the document afterwards. The checks take their input from globals (file
// format, resolution, largest pitch, origin) as well as from the model and the document, so SetUp
// fills these with values that pass, and a test then spoils what it is about. Boxes and scripted_
// stand in for the user's answers and for checks made elsewhere, and have to be loaded before the
// call. Table tests that alter the model or the hooks run TearDown and SetUp again for each row.
class Conformance : public sq5_test::OneModelFixture {
 protected:
  // The model record is emptied first because table tests call SetUp again and an earlier row may
  // have changed it. The permissive values come after the base SetUp so that it cannot overwrite
  // them. With resolution 100 and largest pitch 3000, a step of 30 units on an axis still fits and
  // one of 31 (3100) does not.
  void SetUp() override {
    model_ = MachineModelRecord{};
    OneModelFixture::SetUp();
    boxes.Install();
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", work_.path().c_str());
    model_.samePointAllowed = 1;
    model_.trimAfterFeedAllowed = 1;
    model_.modelCode = 301;
    model_.clampReverseAvailable = 1;
    g_Resolution = 100;
    g_MaxSewPitch = 3000;
    g_PatternOrigin = {0, 0};
    g_PresserHeightBase = 0;
    format_ = 1;
    changeFlags_ = 0;
    sewingChanged_ = 0;
    scripted_.Renew();
  }
  void TearDown() override {
    scripted_.Renew();
    OneModelFixture::TearDown();
  }

  // The attribute has to be of the class that goes with the kind: CAtrPntSew for point sewing and
  // back-tacks, CAtrGap for feeds, CAtrJigzag for zigzags.
  CSewing* AddOfKind(uint8_t kind, int needles, CObject* attribute) {
    CSewing* s = AddSewing(needles);
    s->kind = kind;
    s->attribute = attribute;
    return s;
  }
  // Links shape and element in both directions, because the conversion to point sewing has to cut
  // both links and a later refusal has to bring them back. A baseLine of 1 leads to question 140,
  // while 0 does not. The speed 7 is there to be found again in the converted attribute.
  CSewing* AddZigzag(uint32_t baseLine) {
    CAtrJigzag* a = NewAtrJigzag();
    a->baseLine = baseLine;
    a->speed = 7;
    CSewing* s = AddOfKind(kSewZigzag, 4, a);
    CShape* shape = NewShape();
    shape->sewings.push_back(s);
    shape->sewingCount = 1;
    doc_.shapeList.AddTail(shape);
    s->sourceShape = shape;
    return s;
  }

  sq5test::TempDir work_;
  sq5_test::NumberedMessages boxes;
  sq5_test::ScriptedConformance scripted_;
  // These are references, so assigning format_ in a test changes g_FileFormat itself.
  int& format_ = g_FileFormat;
  int& changeFlags_ = g_EditChangeFlags;
  int& sewingChanged_ = g_SewingDataChanged;
};

// One row of the refusal table. In shown, a C entry is a question whose answer arrange has to
// queue, and an M entry is a message that needs none. An empty list means the refusal comes from a
// scripted hook and shows no box here.
struct Refusal {
  const char* name;
  std::function<void()> arrange;
  int result;
  Shown shown;
};

TEST_F(Conformance, EachRefusalWithItsMessage) {
  const Refusal refusals[] = {
      {"element beyond the sewing range",
       [this] { AddSewing()->maxPoint = {0x100000, 0}; }, 17, {"M538"}},
      {"origin beyond the sewing range",
       [this] {
         AddSewing();
         g_PatternOrigin = {0, -0x100000};
       },
       17, {"M541"}},
      {"coordinate range of the machine type",
       [this] {
         AddSewing();
         // For this hook 1 means refused; checkCommandsBeforeSave further down refuses with 0.
         scripted_.outputChecks().checkCoordinateRange = [](CVRD42KDoc*, int) { return 1; };
       },
       1, {}},
      {"no sewing element", [] {}, 2, {"M76"}},
      {"edge zigzag cancelled",
       [this] {
         format_ = 30;
         AddZigzag(1);
         boxes.Answer(140, sq5::kIdCancel);
       },
       16, {"C140"}},
      {"zigzag in the easing format",
       [this] {
         format_ = 423;
         AddZigzag(0);
       },
       8, {"M395"}},
      {"two drops on one point",
       [this] {
         model_.samePointAllowed = 0;
         // Steps are relative, so a zero step 2 puts that drop on the one before it. SetUp allows
         // this, hence the model flag has to be cleared as well.
         AddSewing()->steps[2] = {0, 0};
       },
       3, {"M312"}},
      {"thread trim right after a feed",
       [this] {
         model_.trimAfterFeedAllowed = 0;
         AddSewing();
         CSewing* feed = AddOfKind(kSewFeed, 2, NewAtrGap());
         AddCommand(feed, 1, kCmdThreadTrim, 0);
       },
       4, {"M313"}},
      {"speed command inside an element",
       [this] {
         // The place matters: at needle 2 the speed command brings up question 126, while the one
         // at needle 0 in the plain model test is accepted without a box.
         AddCommand(AddSewing(), 2, kCmdSewingSpeed, 5);
         boxes.Answer(126, sq5::kIdCancel);
       },
       14, {"C126"}},
      {"commands beyond a plain model",
       [this] {
         model_.modelCode = 0;
         AddCommand(AddSewing(), 0, kCmdPresserIncrement, 5);
         boxes.Answer(65, sq5::kIdCancel);
       },
       5, {"C65"}},
      {"commands beyond the standard format",
       [this] {
         // Same question as in the row before, but result 11 instead of 5: the model still has
         // code 301 and clamp reverse, so it is the format that refuses.
         format_ = 40;
         AddCommand(AddSewing(), 0, kCmdClampReverse, 0);
         boxes.Answer(65, sq5::kIdCancel);
       },
       11, {"C65"}},
      {"stop parameters",
       [this] {
         AddCommand(AddSewing(), 1, kCmdStop, 3);
         boxes.Answer(125, sq5::kIdCancel);
       },
       12, {"C125"}},
      {"active tension outside the model",
       [this] {
         AddCommand(AddSewing(), 1, kCmdActiveTension, 150);
         boxes.Answer(63, sq5::kIdCancel);
       },
       6, {"C63"}},
      {"presser increments",
       [this] {
         AddSewing();
         scripted_.view().canShiftPresserIncrements = [](int) { return 0; };
         boxes.Answer(120, sq5::kIdCancel);
       },
       15, {"C120"}},
      {"vector element too long",
       [this] {
         format_ = 30;
         CSewing* s = AddOfKind(kSewPoint, 2, NewAtrPntSew());
         s->steps[1] = {16384, 0};
         // The step of 16384 units is 1638400 at resolution 100, far beyond the usual limit of
         // 3000. Raising the limit keeps the pitch check, result 19, from hiding the length check.
         g_MaxSewPitch = 2000000000;
       },
       18, {"M539"}},
      {"vector element too long, vector-2 model",
       [this] {
         format_ = 30;
         // Changes only the message, from M539 to M546; the result stays 18.
         model_.vector2Output = 1;
         CSewing* s = AddOfKind(kSewPoint, 2, NewAtrPntSew());
         s->steps[1] = {16384, 0};
         g_MaxSewPitch = 2000000000;
       },
       18, {"M546"}},
      {"vector feed too long",
       [this] {
         format_ = 30;
         // A negative length in step 0 shows that the sign does not matter and that the first step
         // of a feed is looked at too.
         AddOfKind(kSewFeed, 3, NewAtrGap())->steps[0] = {0, -20000};
       },
       18, {"M540"}},
      {"step beyond the largest pitch",
       [this] { AddSewing()->steps[1] = {31, 0}; }, 19, {"M6"}},
      {"command check cancelled",
       [this] {
         AddSewing();
         scripted_.outputChecks().checkCommandsBeforeSave = [](CVRD42KDoc*) { return 0; };
       },
       7, {}},
      {"back-tack in the easing format",
       [this] {
         format_ = 423;
         AddOfKind(kSewBackTack, 3, NewAtrPntSew());
         boxes.Answer(80, sq5::kIdCancel);
       },
       9, {"C80"}},
      {"empty section in the seam format",
       [this] {
         format_ = 424;
         AddSewing();
         scripted_.tables().buildSeamTable = [](CVRD42KDoc*) { return 1; };
         boxes.Answer(69, sq5::kIdCancel);
       },
       10, {"C69"}},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The framework has already run SetUp once and will run TearDown after the test, so this order
    // keeps the calls paired.
    TearDown();
    SetUp();
    doc_.DeleteContents();
    boxes.shown.clear();
    // An answer left over from one row could otherwise serve the next, as two rows in succession
    // ask question 65.
    boxes.answers.clear();
    r.arrange();
    // Taken after arrange, so the comparison covers only what the check itself does to the
    // document.
    const std::string before = sq5::DumpDocument(doc_);
    EXPECT_EQ(ConformPatternToModel(0), r.result);
    EXPECT_EQ(boxes.shown, r.shown);
    EXPECT_EQ(sq5::DumpDocument(doc_), before);
  }
}

TEST_F(Conformance, TemplateParameterDataSkipTheChecksOfTheNeedleDrops) {
  // The machine makes the stitches of parameter data again: two drops on
  // one point and a long step do not refuse formats 421 and 422; DAT
  // vector data, written drop by drop, are refused as before.
  const struct {
    int format;
    int result;
    std::vector<std::string> shown;
  } cases[] = {{421, 0, {}}, {422, 0, {}}, {410, 3, {"M312"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TearDown();
    SetUp();
    doc_.DeleteContents();
    boxes.shown.clear();
    format_ = c.format;
    model_.samePointAllowed = 0;
    CSewing* s = AddSewing();
    // The element has both faults. Format 410 answers 3 and not 19, so the coinciding drops are
    // found before the long step.
    s->steps[2] = {0, 0};
    s->steps[1] = {31, 0};
    EXPECT_EQ(ConformPatternToModel(0), c.result);
    EXPECT_EQ(boxes.shown, c.shown);
  }
}

TEST_F(Conformance, AcceptedEdgeZigzagConversionIsTakenBackOnALaterRefusal) {
  format_ = 31;
  CSewing* zigzag = AddZigzag(1);
  CObject* attribute = zigzag->attribute;
  AddSewing()->steps[1] = {31, 0};  // refused later: beyond the largest pitch
  boxes.Answer(140, sq5::kIdYes);
  // The undo snapshot taken before the conversion refreshes the header;
  // the elements are compared.
  const auto elements = [this] {
    const std::string dump = sq5::DumpDocument(doc_);
    // Without the marker, find returns npos and substr throws, so a changed dump layout fails the
    // test instead of comparing nothing.
    return dump.substr(dump.find("\nshapes "));
  };
  const std::string before = elements();
  EXPECT_EQ(ConformPatternToModel(0), sq5::kConformPitch);
  EXPECT_EQ(boxes.shown, (Shown{"C140", "M6"}));
  EXPECT_EQ(elements(), before);
  EXPECT_EQ(zigzag->kind, kSewZigzag);
  // Compares pointers: the original attribute object has to come back, not an equal copy.
  EXPECT_EQ(zigzag->attribute, attribute);
  EXPECT_EQ(doc_.shapeList.GetHead()->sewings.size(), 1u);
}

TEST_F(Conformance, AcceptedEdgeZigzagBecomesPointSewing) {
  format_ = 30;
  CSewing* zigzag = AddZigzag(1);
  boxes.Answer(140, sq5::kIdYes);
  EXPECT_EQ(ConformPatternToModel(0), 0);
  EXPECT_EQ(zigzag->kind, kSewPoint);
  // An assertion, because the next line dereferences the pointer.
  ASSERT_NE(zigzag->AttributeAs<CAtrPntSew>(), nullptr);
  EXPECT_EQ(zigzag->AttributeAs<CAtrPntSew>()->speed, 7);
  // Both ends of the link are checked; a shape that still listed the element would treat it as its
  // own sewing.
  EXPECT_EQ(zigzag->sourceShape, nullptr);
  EXPECT_TRUE(doc_.shapeList.GetHead()->sewings.empty());
}

TEST_F(Conformance, PlainModelToleratesSpeedCommandsUntilTheConversions) {
  model_.modelCode = 0;
  CSewing* s = AddSewing();
  // Unlike the presser increment in the refusal table, a speed command at needle 0 raises no
  // question for model code 0; it is dropped silently and the stop beside it stays.
  AddCommand(s, 0, kCmdSewingSpeed, 5);
  AddCommand(s, 0, kCmdStop, 0);
  EXPECT_EQ(ConformPatternToModel(0), 0);
  EXPECT_TRUE(boxes.shown.empty());
  ASSERT_EQ(doc_.commandList.GetCount(), 1);
  EXPECT_EQ(doc_.commandList.GetHead()->kind, kCmdStop);
  EXPECT_EQ(s->chainHeads.size(), 1u);
}

TEST_F(Conformance, AxesOfAStepAreComparedApart) {
  g_MaxSewPitch = 2000;
  const struct {
    IntPoint step;
    int result;
  } cases[] = {{{19, 19}, 0}, {{20, 0}, 0}, {{0, -21}, 1}};
  for (const auto& c : cases) {
    doc_.DeleteContents();
    AddSewing()->steps[1] = c.step;
    EXPECT_EQ(HasStepBeyondMaxPitch(doc_), c.result);
  }
}

TEST_F(Conformance, VectorLengthLimitsOfBothFormats) {
  CSewing* s = AddOfKind(kSewPoint, 2, NewAtrPntSew());
  // One more than 0x3FFF (16383) and far below 0xFFFFF (1048575).
  s->steps[1] = {16384, 0};
  EXPECT_EQ(CheckVectorElementLengths(doc_, 0x3FFF), 1);
  EXPECT_EQ(CheckVectorElementLengths(doc_, 0xFFFFF), 0);
}

TEST_F(Conformance, ReadingWarnsAndTakesTheReferenceValues) {
  model_.activeTensionDefault = 60;
  model_.samePointAllowed = 0;
  const struct {
    int format;
    int reference, increment;
    Shown shown;
    int base, increment2;
  } cases[] = {
      {1, -1, 0, {"M330", "M333"}, 60, 0},
      {10, -1, 0, {"M330"}, 60, 0},
      {30, 100, 101, {"M330", "M556"}, 100, 0},
      {40, 100, 101, {"M330"}, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    doc_.DeleteContents();
    AddSewing()->steps[1] = {0, 0};
    boxes.shown.clear();
    format_ = c.format;
    // The result is 0 in spite of the warnings: reading goes on. A reference of -1 is replaced by
    // the model default 60, whereas 100 is taken over. The increment 101 ends as 0 in formats 30
    // and 40, but only format 30 reports it, with M556.
    EXPECT_EQ(CheckModelLimits(0, c.reference, c.increment, 0, 1, 1), 0);
    EXPECT_EQ(boxes.shown, c.shown);
    EXPECT_EQ(g_ActiveTensionBase, c.base);
    EXPECT_EQ(g_ActiveTension2Base, c.increment2);
  }
}

TEST_F(Conformance, ReadingRepairsFeedsStopsAndByteParameters) {
  const struct {
    int format, vectorVersion;
    uint32_t stopKept;
  } cases[] = {{30, 1, 0}, {30, 2, 5}, {31, 1, 5}, {40, 2, 0}};
  for (const auto& c : cases) {
    doc_.DeleteContents();
    CSewing* s = AddSewing();
    CMachine* stop = AddCommand(s, 1, kCmdStop, 0);
    stop->parameter2 = 5;
    // 0x1FF is 511, too large for a byte, and ends as 255.
    CMachine* output = AddCommand(s, 2, kCmdExternalOutput, 0x1FF);
    CAtrGap* gap = NewAtrGap();
    gap->pitch = 0;
    CSewing* feed = AddOfKind(kSewFeed, 3, gap);
    CSewing* zeroFeed = AddOfKind(kSewFeed, 3, NewAtrGap());
    zeroFeed->steps[2] = {0, 0};
    format_ = c.format;
    CheckModelLimits(0, 100, 0, 0, 1, c.vectorVersion);
    EXPECT_EQ(stop->parameter2, c.stopKept);
    EXPECT_EQ(output->parameter1, 0xFF);
    EXPECT_EQ(gap->pitch, 2400);
    EXPECT_EQ(doc_.sewingList.GetCount(), 2);
    // The feed with the zero step was last in the list, so the tail shows which of the two was
    // removed. The removed element itself is not read again.
    EXPECT_EQ(doc_.sewingList.GetTail(), feed);
  }
}

}  // namespace
