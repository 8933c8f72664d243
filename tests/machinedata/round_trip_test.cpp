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
    auto param = [&](int value) {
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

}  // namespace
}  // namespace sq5test
