// The class-1 writer writes a large pattern in chunks of its elements on
// several threads and joins them: the bytes, the refusal, and the questions
// asked are those of the same pattern written on one thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_ids.h"
#include "machine_data_test_support.h"
#include "machinedata/command_rules.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"
#include "platform/task_pool.h"
#include "tests/support/scripted_user.h"

namespace sq5test {
namespace chunked_writer_test {

// What one write gave: its result, its bytes and the questions asked.
struct Written {
  int code = -1;
  std::string bytes;
  std::vector<int> asked;
};

// The pattern's data of `tc` written with `threads` task threads (1: on
// the calling thread alone), the questions answered with `answer`.
Written WriteWith(CVRD42KDoc& doc, const TypeCase& tc, int threads, int answer = sq5::kIdOk) {
  sq5::g_TaskPoolState.threads = threads;
  sq5_test::ScriptedUser user;
  user.confirm = [answer](int, int) { return answer; };
  Written w;
  w.code = WriteFor(doc, tc.type, tc.model, &w.bytes);
  w.asked = user.confirmations;
  sq5::g_TaskPoolState.threads = 0;
  return w;
}

void SetPitch(CSewing* s, int pitch) { static_cast<CAtrNormal*>(s->attribute)->pitch = pitch; }

// `units` repeats of every element kind the writer plans (runs, arcs,
// circles, splines, point groups, zigzags, feeds) with commands, speeds
// and, every few elements, another pitch, so that the chunks' borders fall
// on every kind of element and state. Within +-1000 units: every type
// holds it.
void BuildMixed(PatternBuilder& b, int units, int leadingFeeds = 0) {
  for (int f = 0; f < leadingFeeds; ++f) b.Feed({{-900 + 3 * f, -900}});
  for (int u = 0; u < units; ++u) {
    const int x = -900 + (u * 37) % 1700, y = -900 + (u * 53) % 1700;
    CSewing* line = b.Polyline({{x, y}, {x + 40, y}, {x + 40, y + 30}}, 7 + u % 5, u % 3 == 0 ? 1200 : 0);
    if (u % 4 == 0) b.Command(line, 2, kCmdThreadTrim);
    if (u % 7 == 0) SetPitch(line, 1500 + 100 * (u % 3));
    b.Feed({{x + 60, y + 20}});
    CSewing* arc = b.Round(kShapeArc, {x + 80, y + 20}, 20, 180, 0, 6 + u % 4);
    if (u % 5 == 0) b.Command(arc, 3, kCmdStop);
    b.Round(kShapeCircle, {x + 80, y + 60}, 15, 90, 450, 8);
    b.Spline({{x + 70, y + 80}, {x + 85, y + 95}, {x + 100, y + 80}});
    b.Points({{x + 105, y + 85}, {x + 110, y + 80}, {x + 115, y + 85}}, u % 2 ? 900 : 0);
    b.Zigzag({x + 130, y + 70}, 6, 4 + u % 3);
    // A long step, split in the data.
    b.Polyline({{x + 130, y + 70}, {x + 130 - 200, y + 70}}, 200);
  }
}

class ChunkedWriterTest : public MachineDataTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ChunkedWriterTest, LargePatternsAreWrittenAsOnOneThread) {
  const TypeCase tc = GetParam();
  struct Case {
    const char* name;
    int units;
    int leadingFeeds;  // the data start only after them: chunks of feeds alone
  };
  for (const Case& c : {Case{"mixed", 450, 0}, Case{"after feeds", 400, 400}}) {
    PatternBuilder b;
    BuildMixed(b, c.units, c.leadingFeeds);
    // Large enough to be written in chunks (the work of 64K steps).
    ASSERT_GE(b.doc.sewingList.GetCount(), 3500) << c.name;
    const Written one = WriteWith(b.doc, tc, 1);
    ASSERT_EQ(one.code, 0) << c.name;
    const Written many = WriteWith(b.doc, tc, 4);
    EXPECT_EQ(many.code, 0) << c.name;
    EXPECT_TRUE(many.bytes == one.bytes) << c.name << ": " << many.bytes.size() << " bytes against "
                                         << one.bytes.size();
    EXPECT_EQ(many.asked, one.asked) << c.name;
    // The stitches the long steps add, counted by the writer as it writes.
    const int expected = CountAddedStitches(b.doc, tc.type);
    EXPECT_GT(expected, 0) << c.name;
    for (int threads : {1, 4}) {
      if (tc.model == nullptr) continue;
      sq5::g_TaskPoolState.threads = threads;
      sq5_test::ScriptedUser user;
      user.confirm = [](int, int) { return sq5::kIdOk; };
      std::string bytes;
      int added = -1;
      EXPECT_EQ(ConvertToMachineData(b.doc, FindModelByName(tc.model), false, &bytes, &added), 0);
      sq5::g_TaskPoolState.threads = 0;
      EXPECT_EQ(added, expected) << c.name << ", " << threads << " threads";
    }
  }
}

// The types with a geometry section (the ROM types' patterns are written
// on one thread: their area holds a small pattern only).
INSTANTIATE_TEST_SUITE_P(EveryType, ChunkedWriterTest,
                         ::testing::Values(TypeCase{9, nullptr}, TypeCase{10, "UXM-0604"},
                                           TypeCase{12, "UXM-2210"}, TypeCase{14, "UXM-1306"},
                                           TypeCase{15, "UXM-2516"}),
                         DataTypeName);

class ChunkedWriterRefusalTest : public MachineDataTest {
 protected:
  const TypeCase type15_{15, "UXM-2516"};
};

// Refusals and the edit-area question in a large pattern: the first in the
// elements' order decides, as on one thread.
TEST_F(ChunkedWriterRefusalTest, TheFirstRefusalOrQuestionInOrderDecides) {
  struct Case {
    const char* name;
    int pitchAt;    // an element with a pitch beyond the records (158), or -1
    int farAt;      // an element beyond the coordinate limit (161), or -1
    int outsideAt;  // an element beyond the model's edit area (the question), or -1
    int answer;
    int code;    // the result
    size_t asks;  // the questions asked: none once the geometry section is refused
  };
  const Case cases[] = {
      {"pitch before a far point", 2000, 3500, -1, sq5::kIdOk, kMdPitchRange, 0},
      {"far point before a pitch", 3500, 2000, -1, sq5::kIdOk, kMdCoordinateLimit, 0},
      {"outside, answered OK", -1, -1, 3000, sq5::kIdOk, 0, 1},
      {"outside, cancelled", -1, -1, 3000, sq5::kIdCancel, -1, 1},
      {"far point before the outside element", -1, 1000, 3000, sq5::kIdOk, kMdCoordinateLimit, 0},
      {"outside element before a far point", -1, 3500, 3000, sq5::kIdOk, kMdCoordinateLimit, 0},
      {"outside element before a pitch", 3500, -1, 3000, sq5::kIdOk, kMdPitchRange, 0},
  };
  for (const Case& c : cases) {
    PatternBuilder b;
    // Large enough to be written in chunks.
    for (int e = 0; e < 4000; ++e) {
      const int x = -900 + (e * 37) % 1700, y = -900 + (e * 53) % 1700;
      if (e == c.farAt) {
        b.Polyline({{x, y}, {40000, y}}, 100);
      } else if (e == c.outsideAt) {
        b.Polyline({{x, y}, {30000, y}}, 100);
      } else {
        CSewing* s = b.Polyline({{x, y}, {x + 50, y + 20}}, 9);
        if (e == c.pitchAt) SetPitch(s, 10000000);
      }
    }
    const Written one = WriteWith(b.doc, type15_, 1, c.answer);
    const Written many = WriteWith(b.doc, type15_, 4, c.answer);
    if (c.code >= 0) {
      EXPECT_EQ(one.code, c.code) << c.name;
    } else {
      EXPECT_NE(one.code, 0) << c.name;
    }
    EXPECT_EQ(many.code, one.code) << c.name;
    EXPECT_EQ(many.asked, one.asked) << c.name;
    EXPECT_EQ(one.asked.size(), c.asks) << c.name;
    if (c.code == 0) {
      EXPECT_TRUE(many.bytes == one.bytes) << c.name;
    }
  }
}

// The output copy of a large pattern's chains (its elements looked at in
// parallel): the chains in the elements' order, each element's copy the
// kinds the type carries, and the document's own chains back after.
TEST_F(ChunkedWriterRefusalTest, ChainsOfALargePatternAreSavedInTheElementsOrder) {
  PatternBuilder b;
  std::vector<CSewing*> withChains;
  for (int e = 0; e < 9000; ++e) {
    const int x = -900 + (e * 37) % 1700, y = -900 + (e * 53) % 1700;
    CSewing* s = b.Polyline({{x, y}, {x + 30, y}}, 10);
    if (e % 97 == 0 || e == 8999) {
      b.Command(s, 1, kCmdStop);
      b.Command(s, 3, kCmdThreadTrim);
      withChains.push_back(s);
    }
  }
  const auto commands = CommandsWithPlaces(b.doc);
  for (int threads : {1, 4}) {
    sq5::g_TaskPoolState.threads = threads;
    SavedCommands saved;
    ASSERT_EQ(PrepareCommandsForOutput(b.doc, 15, 1, &saved), 1);
    sq5::g_TaskPoolState.threads = 0;
    std::vector<CSewing*> order;
    for (const SavedCommands::Chains& c : saved.chains) order.push_back(c.sewing);
    EXPECT_EQ(order, withChains) << threads << " threads";
    for (CSewing* s : withChains) EXPECT_EQ(s->chainHeads.size(), 2u) << threads << " threads";
    RestoreCommandsAfterOutput(b.doc, &saved);
    EXPECT_EQ(CommandsWithPlaces(b.doc), commands) << threads << " threads";
  }
}

}  // namespace chunked_writer_test
}  // namespace sq5test
