// Documents built in code, written in every class-1 machine type, as ROM
// images and in class 0, and read back: the same needle drops, and the
// commands the type can carry at the same drops.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "machine_data_test_support.h"
#include "machinedata/class1.h"
#include "machinedata/command_rules.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"
#include "platform/task_pool.h"

namespace sq5test {
namespace {

// A pattern with every element kind the writers handle and a command of
// every kind the formats carry.
void BuildFullPattern(PatternBuilder& b) {
  b.DocCommand(kCmdSecondOrigin);
  b.DocCommand(kCmdPresserHeight, 3);
  b.Feed({{-100, -80}, {-150, -60}});
  CSewing* line = b.Polyline({{-150, -60}, {-40, -60}, {-40, 40}, {-150, -60}}, 20, 1200);
  b.Command(line, 6, kCmdThreadTrim);
  b.Command(line, 6, kCmdStop);
  b.Feed({{0, 0}});
  CSewing* arc = b.Round(kShapeArc, {40, 0}, 40, 180, 0, 12);
  b.Command(arc, 12, kCmdOneRotation);
  CSewing* circle = b.Round(kShapeCircle, {120, 0}, 40, 180, 540, 16);
  b.Command(circle, 16, kCmdColourChange, 3);
  b.Feed({{100, 100}});
  CSewing* spline = b.Spline({{100, 100}, {160, 130}, {220, 100}, {260, 150}});
  b.Command(spline, spline->needleCount - 1, kCmdThirdTension, 2);
  CSewing* points = b.Points({{270, 160}, {280, 150}, {290, 160}, {300, 150}}, 900);
  b.Command(points, 4, kCmdExternalOutput, 5);
  b.Command(points, 4, kCmdDelay, 7);
  b.Zigzag({380, 150}, 12, 16);
  CSewing* last = b.Polyline({{380, 150}, {420, 100}}, 25);
  b.Command(last, last->needleCount - 1, kCmdThreadTrim);
  b.Command(last, last->needleCount - 1, kCmdExternalInput, 4);
  b.Command(last, last->needleCount - 1, kCmdMark1);
}

// What the format carries of the original commands, as a reader builds
// them.
std::vector<CommandEntry> ExpectedCommands(const CVRD42KDoc& doc, int type) {
  const bool class0 = type == 2 || type == 3;
  std::vector<CommandEntry> out;
  bool docLevel = true;
  bool first = true;
  for (const CommandEntry& c : CommandsWithPlaces(doc)) {
    auto [kind, parameter, x, y] = c;
    docLevel = x == INT_MIN;
    if (!IsCommandCarried(type, kind)) continue;
    if (docLevel) {
      // The first command decides: a second origin stays for the types that
      // keep it, types 9 to 12 carry it only as a prologue flag; thread
      // trims and stops never stay at the pattern level.
      if (first && kind == kCmdSecondOrigin && type >= 9 && type <= 12) kind = kCmdStop;
      first = false;
      if (kind == kCmdThreadTrim || kind == kCmdStop) continue;
    } else if (kind == kCmdSecondOrigin) {
      kind = kCmdStop;
    }
    // (`kind`, a structured binding, by an init-capture: clang 14 takes
    // no binding in a capture default.)
    auto param = [&, &kind = kind](int value) {
      if (class0) return (kind == kCmdExternalOutput || kind == kCmdExternalInput || kind == kCmdDelay)
                             ? static_cast<int>(static_cast<int8_t>(value))
                             : 0;
      if (type == 15) return value & 0xFF;
      if (type == 14 && (kind == kCmdExternalOutput || kind == kCmdExternalInput || kind == kCmdDelay))
        return std::min(value, 31);
      return 0;
    };
    if (kind == kCmdColourChange) {
      const int p = parameter - 1;
      kind = kCmdExternalOutput;
      out.emplace_back(kCmdExternalOutput, param(p), x, y);
      kind = kCmdExternalInput;
      out.emplace_back(kCmdExternalInput, param(0), x, y);
      kind = kCmdExternalOutput;
      out.emplace_back(kCmdExternalOutput, param(p), x, y);
      continue;
    }
    if (kind == 13) kind = kCmdMark1;
    if (kind == kCmdThirdTension && type == 14) kind = kCmdMark2;
    out.emplace_back(kind, param(parameter), x, y);
  }
  return out;
}

class RoundTripTest : public MachineDataTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(RoundTripTest, FullPatternComesBackWithItsDropsAndCarriedCommands) {
  const TypeCase tc = GetParam();
  PatternBuilder b;
  BuildFullPattern(b);
  const auto drops = SewnDrops(b.doc);
  const auto commands = CommandsWithPlaces(b.doc);

  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << "type " << tc.type;
  const auto got = SewnDrops(back);
  EXPECT_EQ(got.size(), drops.size());
  for (size_t i = 0; i < std::min(got.size(), drops.size()); ++i)
    if (got[i] != drops[i]) {
      std::string near;
      for (size_t k = i >= 3 ? i - 3 : 0; k < std::min(got.size(), i + 4); ++k)
        near += " " + std::to_string(got[k].first) + "," + std::to_string(got[k].second) + "/" +
                std::to_string(drops[k].first) + "," + std::to_string(drops[k].second);
      ADD_FAILURE() << "drop " << i << " differs; near:" << near;
      break;
    }
  EXPECT_EQ(CommandsWithPlaces(back), ExpectedCommands(b.doc, tc.type));
  // The document written keeps every command of its own.
  EXPECT_EQ(CommandsWithPlaces(b.doc), commands);
  EXPECT_EQ(back.header.machineType, tc.type);
}

INSTANTIATE_TEST_SUITE_P(EveryType, RoundTripTest, EveryDataType(), DataTypeName);

// A feed that stands still at one of its points (a point repeated), at the
// start of the data, where consecutive feeds share one header, and later.
TEST_P(RoundTripTest, FeedWithARepeatedPointReadsBack) {
  const TypeCase tc = GetParam();
  PatternBuilder b;
  b.Feed({{0, 7}, {0, 7}});
  b.Points({{0, 21}, {20, 16}, {40, 16}});
  b.Feed({{60, 30}, {60, 30}, {90, 30}});
  b.Polyline({{90, 30}, {150, 30}}, 20);
  const auto drops = SewnDrops(b.doc);
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << "type " << tc.type;
  EXPECT_EQ(SewnDrops(back), drops);
  EXPECT_EQ(PatternEnd(back), PatternEnd(b.doc));
}

// Commands in the feeds the data open with, where consecutive feed points
// share one header, at a feed point that repeats the one before (a feed
// step of no length) and between two moves: each reads back at its place.
struct OpeningFeed {
  std::vector<IntPoint> points;
  std::vector<std::pair<int, int>> commands;  // (needle index, kind)
};
struct OpeningFeedCase {
  const char* name;
  std::vector<OpeningFeed> feeds;
};

TEST_P(RoundTripTest, CommandsInTheOpeningFeedsReadBackAtTheirPlace) {
  const TypeCase tc = GetParam();
  const std::vector<OpeningFeedCase> cases = {
      {"stop at a repeated point", {{{{0, 7}, {0, 7}}, {{2, kCmdStop}}}}},
      {"stop at the point repeated", {{{{0, 7}, {0, 7}}, {{1, kCmdStop}}}}},
      {"stops at both", {{{{0, 7}, {0, 7}}, {{1, kCmdStop}, {2, kCmdStop}}}}},
      {"repeat, then on", {{{{0, 7}, {0, 7}, {0, 14}}, {{2, kCmdStop}}}}},
      {"point three times", {{{{0, 7}, {0, 7}, {0, 7}}, {{3, kCmdStop}}}}},
      {"repeat of the origin", {{{{0, 0}, {0, 7}}, {{1, kCmdStop}}}}},
      {"stop between two moves", {{{{0, 7}, {0, 14}}, {{1, kCmdStop}}}}},
      {"next feed shares the header",
       {{{{0, 7}, {0, 7}}, {{2, kCmdStop}}}, {{{0, 14}}, {}}}},
  };
  for (const OpeningFeedCase& c : cases) {
    PatternBuilder b;
    for (const OpeningFeed& f : c.feeds) {
      CSewing* feed = b.Feed(f.points);
      for (auto [index, kind] : f.commands) b.Command(feed, index, kind);
    }
    b.Points({{0, 21}, {20, 16}, {40, 16}});
    b.Polyline({{40, 16}, {100, 16}}, 20);
    const auto drops = SewnDrops(b.doc);
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << c.name;
    EXPECT_EQ(SewnDrops(back), drops) << c.name;
    // (The data's leading stop may read as the second origin it stands
    // for: both are one code.)
    auto stops = [](std::vector<CommandEntry> v) {
      for (CommandEntry& e : v)
        if (std::get<0>(e) == kCmdSecondOrigin) std::get<0>(e) = kCmdStop;
      return v;
    };
    EXPECT_EQ(stops(CommandsWithPlaces(back)), stops(ExpectedCommands(b.doc, tc.type))) << c.name;
  }
}

// Class-0 data hold a second origin only as their first command, before
// anything is sewn; anywhere else one reads back as the stop it acts as, at
// its place, and the data are taken back.
class Class0RoundTripTest : public MachineDataTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Class0RoundTripTest, SecondOriginsOutsideTheDataStartReadBackAsStops) {
  const TypeCase tc = GetParam();
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> feedCommands;  // (needle index, kind)
    int laterFeedCommand;                           // kind at a later feed's first point, or 0
    std::vector<CommandEntry> expected;
  };
  const std::vector<Case> cases = {
      {"stop, then a second origin",
       {{1, kCmdStop}, {2, kCmdSecondOrigin}},
       0,
       {{kCmdStop, 0, 0, 7}, {kCmdStop, 0, 0, 14}}},
      {"second origin, then a stop",
       {{1, kCmdSecondOrigin}, {2, kCmdStop}},
       0,
       {{kCmdSecondOrigin, 0, 0, 7}, {kCmdStop, 0, 0, 14}}},
      {"two second origins",
       {{1, kCmdSecondOrigin}, {2, kCmdSecondOrigin}},
       0,
       {{kCmdSecondOrigin, 0, 0, 7}, {kCmdStop, 0, 0, 14}}},
      {"second origin after sewing", {}, kCmdSecondOrigin, {{kCmdStop, 0, 100, 40}}},
      {"second origin in the opening feed and after sewing",
       {{2, kCmdSecondOrigin}},
       kCmdSecondOrigin,
       {{kCmdSecondOrigin, 0, 0, 14}, {kCmdStop, 0, 100, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatternBuilder b;
    CSewing* feed = b.Feed({{0, 7}, {0, 14}});
    for (auto [index, kind] : c.feedCommands) b.Command(feed, index, kind);
    b.Points({{0, 21}, {20, 16}, {40, 16}});
    b.Polyline({{40, 16}, {100, 16}}, 20);
    CSewing* later = b.Feed({{100, 40}, {120, 40}});
    if (c.laterFeedCommand != 0) b.Command(later, 1, c.laterFeedCommand);
    b.Polyline({{120, 40}, {160, 40}}, 20);
    const auto drops = SewnDrops(b.doc);
    const auto commands = CommandsWithPlaces(b.doc);
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0);
    EXPECT_EQ(SewnDrops(back), drops);
    EXPECT_EQ(CommandsWithPlaces(back), c.expected);
    // The document written keeps its own second origins.
    EXPECT_EQ(CommandsWithPlaces(b.doc), commands);
  }
}

INSTANTIATE_TEST_SUITE_P(Class0, Class0RoundTripTest,
                         ::testing::Values(TypeCase{2, "ZLX-1306"}, TypeCase{3, "ZLX-3020"}),
                         DataTypeName);

// Commands at the first needle point of a pattern that starts at the
// origin, written before any run right after the pattern's own commands:
// a thread trim or stop there (after a clamp reverse, as the order rules
// ask at that place) comes back with its chain at that point, not in the
// pattern-level chain, which holds neither.
struct FirstPointCase {
  const char* name;
  uint8_t kind;               // of the first element (0: point sewing of one drop)
  std::vector<int> commands;  // kinds at its needle 0
  bool secondOrigin;          // the pattern's own second origin first
};

TEST_P(RoundTripTest, CommandsAtTheFirstNeedlePointReadBackAtTheirPlace) {
  const TypeCase tc = GetParam();
  const std::vector<FirstPointCase> cases = {
      {"stop at a single drop", 0, {kCmdClampReverse, kCmdStop}, false},
      {"stop after the pattern's second origin", 0, {kCmdClampReverse, kCmdStop}, true},
      {"trim at the first drop", kSewPoint, {kCmdClampReverse, kCmdThreadTrim}, false},
      {"trim and stop at the seam's start", kSewNormal,
       {kCmdClampReverse, kCmdThreadTrim, kCmdStop}, true},
      {"stop at the start of a feed", kSewFeed, {kCmdClampReverse, kCmdStop}, false},
  };
  for (const FirstPointCase& c : cases) {
    PatternBuilder b;
    if (c.secondOrigin) b.DocCommand(kCmdSecondOrigin);
    CSewing* first = c.kind == kSewPoint    ? b.Points({{20, 0}, {40, 10}})
                     : c.kind == kSewNormal ? b.Polyline({{0, 0}, {60, 0}}, 20)
                     : c.kind == kSewFeed   ? b.Feed({{30, 20}})
                                            : b.AddElement(kSewPoint, NewAtrPntSew(), {{0, 0}});
    for (int kind : c.commands) b.Command(first, 0, kind);
    b.Polyline({b.end(), {b.end().x + 60, b.end().y}}, 20);
    const auto drops = SewnDrops(b.doc);
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << c.name;
    EXPECT_EQ(SewnDrops(back), drops) << c.name;
    EXPECT_EQ(CommandsWithPlaces(back), ExpectedCommands(b.doc, tc.type)) << c.name;
  }
}

// A point-sewing element of a single needle point: one drop where a feed
// brings the needle, as the pattern's first element, between two seams,
// and flagged. The drop comes back as a drop, not as the feed's end.
TEST_P(RoundTripTest, PointSewingOfOneNeedlePointKeepsItsDrop) {
  const TypeCase tc = GetParam();
  PatternBuilder b;
  b.AddElement(kSewPoint, NewAtrPntSew(), {{-60, -40}});
  b.Polyline({{0, 0}, {100, 0}}, 20);
  b.AddElement(kSewPoint, NewAtrPntSew(), {{150, 40}});
  b.Polyline({{200, 0}, {260, 0}}, 20);
  CSewing* flagged = b.AddElement(kSewPoint, NewAtrPntSew(), {{300, 60}});
  flagged->noScaleFlag = 1;
  const auto drops = SewnDrops(b.doc);
  CSUBDoc back;
  back.OnNewDocument();
  ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0) << "type " << tc.type;
  EXPECT_EQ(SewnDrops(back), drops);
}

// Every needle point of a pattern in order, absolute, each marked as a feed
// point (reached by a feed element, or the start of a sewing element reached
// by a move from where the element before it ended) or a sewn drop; a point
// where the needle already stands (an element's first point at the end of
// the one before, a drop repeated in place) comes once.
struct NeedleMove {
  int x, y;
  bool feed;
  bool operator==(const NeedleMove& o) const { return x == o.x && y == o.y && feed == o.feed; }
};
std::vector<NeedleMove> NeedleMoves(const CVRD42KDoc& doc) {
  std::vector<NeedleMove> out;
  IntPoint p{0, 0};
  for (const CSewing* s : doc.sewingList) {
    for (size_t i = 0; i < s->steps.size(); ++i) {
      const IntPoint step = s->steps[i];
      p = IntPoint{p.x + step.x, p.y + step.y};
      if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
      if (out.empty() && step == IntPoint{0, 0}) continue;  // at the origin already
      out.push_back(NeedleMove{p.x, p.y, s->kind == kSewFeed || i == 0});
    }
  }
  return out;
}

// The sewing elements and their needle points (feeds left out).
std::pair<int, int64_t> SewingCounts(const CVRD42KDoc& doc) {
  int elements = 0;
  int64_t needles = 0;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind == kSewFeed) continue;
    ++elements;
    needles += static_cast<int64_t>(s->steps.size());
  }
  return {elements, needles};
}

// A short run of `stitches` stitches (about 2 mm) from `from`, bending up
// and down, in direction dx.
std::vector<IntPoint> ShortRun(IntPoint from, int stitches, int dx) {
  std::vector<IntPoint> v{from};
  for (int k = 1; k <= stitches; ++k) v.push_back(IntPoint{from.x + dx * 18 * k, from.y + (k % 2 ? 9 : 0)});
  return v;
}

// Polylines in rows across the field, each starting `gaps[i % size]` from
// where the one before ended (a zero gap: it continues it).
void RowsOfPolylines(PatternBuilder& b, int count, int stitches, const std::vector<IntPoint>& gaps) {
  IntPoint at{-800, -800};
  int dx = 1;
  for (int i = 0; i < count; ++i) {
    const IntPoint gap = gaps[i % gaps.size()];
    if (i > 0) at = IntPoint{at.x + gap.x, at.y + gap.y};
    if ((dx > 0 && at.x + 18 * stitches > 800) || (dx < 0 && at.x - 18 * stitches < -800)) dx = -dx;
    if (at.y > 800) at.y -= 1600;
    const std::vector<IntPoint> run = ShortRun(at, stitches, dx);
    b.Polyline(run, 20);
    at = run.back();
  }
}

// Patterns of many elements: what each is, how it is built, how many of
// its sewing elements continue the one before them without a feed and are
// joined to it in the data, and whether it is too large for a ROM. The data
// have no mark between such elements: the machine sews them as one seam,
// and a reader makes one element of them where they sew alike (of one
// kind, pitch and speed; in the data of the ROM types, which hold only the
// stitches, of one speed).
struct ManyElementsCase {
  const char* name;
  void (*build)(PatternBuilder&);
  int joined;
  int joinedStitchesOnly;  // in the data of types 11 and 16
  bool large;
};

const ManyElementsCase kManyElementsCases[] = {
    // 0.5 and 0.6 mm from one to the next, as in rows sewn close together.
    {"short feeds", [](PatternBuilder& b) { RowsOfPolylines(b, 150, 4, {{0, 5}, {0, 6}}); }, 0, 0, false},
    // The shortest feeds there are, straight and slanting.
    {"one-unit feeds",
     [](PatternBuilder& b) { RowsOfPolylines(b, 150, 3, {{1, 0}, {0, 1}, {1, 1}, {-1, -1}, {0, -1}}); }, 0,
     0, false},
    // Groups of four polylines meeting end to start, 0.55 mm between groups.
    {"meeting ends",
     [](PatternBuilder& b) { RowsOfPolylines(b, 160, 4, {{0, 6}, {0, 0}, {0, 0}, {0, 0}}); }, 120, 120,
     false},
    // Elements of other kinds meeting end to start stay elements of their
    // own; explicit feeds of several points, longer than the feed pitch, and
    // point sewing between short feeds.
    {"kinds and feeds",
     [](PatternBuilder& b) {
       IntPoint at{-700, -600};
       for (int i = 0; i < 30; ++i) {
         const std::vector<IntPoint> run = ShortRun(at, 3, 1);
         b.Polyline(run, 20);
         b.Zigzag({run.back().x + 60, run.back().y}, 8, 4);
         const IntPoint z = b.end();
         b.Round(kShapeArc, {z.x + 20, z.y}, 20, 180, 0, 6);
         b.Feed({{z.x + 45, z.y + 3}});
         b.Points({{z.x + 50, z.y + 8}, {z.x + 56, z.y + 3}}, i % 2 ? 900 : 0);
         b.Feed({{z.x + 57, z.y + 9}, {z.x + 300, z.y - 200}, {z.x + 50, z.y + 20}});
         at = IntPoint{-700 + (i + 1) % 5 * 250, -600 + (i + 1) / 5 * 200};
       }
     },
     0, 60, false},
    // Many elements, written in chunks on several threads (800 elements,
    // 57,000 stitches): 0.55 mm feeds at the chunks' borders.
    {"short feeds, large", [](PatternBuilder& b) { RowsOfPolylines(b, 800, 70, {{0, 5}, {0, 6}}); }, 0, 0, true},
};

class ManyElementsRoundTripTest : public MachineDataTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ManyElementsRoundTripTest, EveryNeedlePointComesBack) {
  const TypeCase tc = GetParam();
  const bool rom = tc.type == 11 || tc.type == 16;
  sq5::g_TaskPoolState.threads = 4;
  for (const ManyElementsCase& c : kManyElementsCases) {
    if (c.large && rom) continue;  // beyond the ROM's room for a pattern
    SCOPED_TRACE(c.name);
    PatternBuilder b;
    c.build(b);
    const auto moves = NeedleMoves(b.doc);
    const auto [elements, needles] = SewingCounts(b.doc);
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(WriteAndRead(b.doc, tc.type, tc.model, &back), 0);
    const auto got = NeedleMoves(back);
    EXPECT_EQ(got.size(), moves.size());
    for (size_t i = 0; i < std::min(got.size(), moves.size()); ++i)
      if (!(got[i] == moves[i])) {
        ADD_FAILURE() << "needle point " << i << " of " << moves.size() << ": " << got[i].x << ","
                      << got[i].y << (got[i].feed ? " feed" : "") << " where " << moves[i].x << ","
                      << moves[i].y << (moves[i].feed ? " feed" : "") << " went out";
        break;
      }
    // Only the joins: one element and one needle point (where the two
    // met, counted by both) fewer for each.
    const int joined = rom ? c.joinedStitchesOnly : c.joined;
    const auto [backElements, backNeedles] = SewingCounts(back);
    EXPECT_EQ(backElements, elements - joined);
    EXPECT_EQ(backNeedles, needles - joined);
  }
  sq5::g_TaskPoolState.threads = 0;
}

INSTANTIATE_TEST_SUITE_P(EveryType, ManyElementsRoundTripTest, EveryDataType(), DataTypeName);

}  // namespace
}  // namespace sq5test
