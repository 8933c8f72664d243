// Damaged machine data: every truncation of a written file is refused, and
// every single bit flip is either refused or read into a document, never
// read out of bounds (the suite runs with the address and undefined
// behaviour sanitizers).
#include <gtest/gtest.h>

#include <string>

#include "machine_data_test_support.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {
namespace {

class RobustnessTest : public MachineDataTest, public ::testing::WithParamInterface<int> {};

std::string Fixture(int type, const char* model) {
  PatternBuilder b;
  b.DocCommand(kCmdSecondOrigin);
  b.Feed({{-30, -20}});
  CSewing* line = b.Polyline({{-30, -20}, {20, -20}, {20, 30}}, 15);
  b.Command(line, 4, kCmdThreadTrim);
  b.Round(kShapeArc, {40, 30}, 20, 180, 0, 6);
  CSewing* points = b.Points({{70, 40}, {80, 30}});
  b.Command(points, 2, kCmdStop);
  std::string bytes;
  EXPECT_EQ(WriteFor(b.doc, type, model, &bytes), 0);
  return bytes;
}

const char* ModelOf(int type) {
  switch (type) {
    case 10: return "UXM-0604";
    case 11: return "UXM-1010";
    case 12: return "UXM-2210";
    case 14: return "UXM-1306";
    case 15: return "UXM-2516";
    case 16: return "QJ-0502";
    case 2: return "ZLX-1306";
    case 3: return "ZLX-3020";
    default: return nullptr;
  }
}

TEST_P(RobustnessTest, TruncationsAreRefusedAndBitFlipsHandled) {
  const int type = GetParam();
  const std::string bytes = Fixture(type, ModelOf(type));
  ASSERT_FALSE(bytes.empty());
  {
    CSUBDoc back;
    back.OnNewDocument();
    ASSERT_EQ(ReadFor(bytes, type, &back), 0);
  }
  for (size_t length = 0; length < bytes.size(); ++length) {
    CSUBDoc back;
    back.OnNewDocument();
    EXPECT_NE(ReadFor(bytes.substr(0, length), type, &back), 0) << "length " << length;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = bytes;
      damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
      CSUBDoc back;
      back.OnNewDocument();
      ReadFor(damaged, type, &back);  // refused or read: either is fine
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryType, RobustnessTest, ::testing::Values(9, 10, 11, 12, 14, 15, 16, 2, 3),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

}  // namespace
}  // namespace sq5test
