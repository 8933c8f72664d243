// Result streams written by hand into elements: the element chain, splits,
// commands, refused streams, the feedback block and the outline shapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/pattern_header.h"
#include "app/elements.h"
#include "templates/tool_convert.h"
#include "tests/templates/template_fixture.h"

namespace {

using sq5_test::TemplateFixture;

// A result stream under construction.
class Stream {
 public:
  Stream& Word(int w) {
    bytes_ += static_cast<char>(w & 0xFF);
    bytes_ += static_cast<char>((w >> 8) & 0xFF);
    return *this;
  }
  Stream& Point(bool stitch, int x, int y, int kind, int speed) {
    Word(stitch ? 0x803F : 0x807E);
    Word(y).Word(x);
    bytes_ += static_cast<char>(kind);
    bytes_ += '\0';
    return Word(speed).Word(0);
  }
  std::string bytes_;
};

Stream Begin(std::vector<std::pair<int, int>> pattern = {}, std::vector<std::pair<int, int>> machine = {}) {
  Stream s;
  s.Word(0).Word(static_cast<int>(pattern.size())).Word(static_cast<int>(machine.size()));
  for (auto [n, v] : pattern) s.Word(n).Word(v);
  for (auto [n, v] : machine) s.Word(n).Word(v);
  s.Word(0x807D);
  return s;
}

class ToolConvert : public TemplateFixture {
 protected:
  void SetUp() override {
    TemplateFixture::SetUp();
    UseModel(kTemplateYvk);
    PrepareFromControl(kTemplateYvk, 2, g_TemplateState.pending);  // no outline
    g_TemplateState.runMode = 1;
    doc_.OnNewDocument();
  }
  int Convert(const Stream& s) {
    std::ofstream(TemplateRunPath("Yvk514_outdt.bin"), std::ios::binary) << s.bytes_;
    conv_ = ToolConversion{};
    return BuildTemplateElements(doc_, conv_);
  }
  std::vector<CSewing*> Elements() {
    std::vector<CSewing*> out;
    for (CSewing* e : doc_.sewingList) out.push_back(e);
    return out;
  }
  CVRD42KDoc doc_;
  ToolConversion conv_;
};

TEST_F(ToolConvert, FeedFromTheOriginThenPointSewingSplitOnSpeed) {
  // The sewing conditions before the run differ from what it builds.
  g_CurrentSewingSpeed = 2500;
  g_CurrentFeedSpeed = 7;
  g_CurrentFeedPitch = g_PitchFeed + 1000;
  Stream s = Begin();
  s.Point(false, 120, 40, 1, 0)
      .Point(true, 120, 40, 1, 1000)
      .Point(true, 130, 40, 1, 1000)
      .Point(true, 140, 40, 1, 149)  // 149 -> 100: a new element from here
      .Point(true, 150, 40, 1, 150)  // 150 -> 200
      .Word(0x80FD);
  ASSERT_EQ(Convert(s), 0) << conv_.errorCode;
  const auto e = Elements();
  // The element that starts at the last point holds one point only and is
  // not made; an element's speed is that of its first point.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0]->kind, kSewFeed);
  EXPECT_EQ(e[0]->startPoint, (IntPoint{0, 0}));
  EXPECT_EQ(e[0]->endPoint, (IntPoint{120, 40}));
  EXPECT_EQ(e[1]->kind, kSewPoint);
  EXPECT_EQ(e[1]->needleCount, 3);  // 120, 130, 140
  EXPECT_EQ(e[1]->AttributeAs<CAtrPntSew>()->speed, 1000);
  EXPECT_EQ(e[2]->AttributeAs<CAtrPntSew>()->speed, 100);
  EXPECT_EQ(e[2]->startPoint, (IntPoint{140, 40}));
  EXPECT_EQ(e[2]->endPoint, (IntPoint{150, 40}));
  // The conditions keep the values of the last elements built: the feed's
  // pitch and speed code, the last point sewing's speed.
  EXPECT_EQ(g_CurrentSewingSpeed, 100);
  EXPECT_EQ(g_CurrentFeedSpeed, 0);
  EXPECT_EQ(g_CurrentFeedPitch, g_PitchFeed);
}

TEST_F(ToolConvert, StitchFirstGivesNoFeedAndCommandsHangAtTheirPoints) {
  Stream s = Begin();
  s.Point(true, 10, 0, 1, 500)
      .Point(true, 20, 0, 1, 500)
      .Point(true, 30, 0, 3, 500)  // another kind and group: tension and area division
      .Word(0x80E0)                // thread trim at the last point
      .Word(0x8060)                // external output
      .Word(0x80FD);
  ASSERT_EQ(Convert(s), 0) << conv_.errorCode;
  const auto e = Elements();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]->kind, kSewPoint);
  EXPECT_EQ(e[0]->startPoint, (IntPoint{10, 0}));
  // The sewing is reached from the origin: its steps lead to every needle
  // point (the view draws them so).
  IntPoint at{0, 0};
  const IntPoint needles[] = {{10, 0}, {20, 0}, {30, 0}};
  ASSERT_EQ(e[0]->steps.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    at = IntPoint{at.x + e[0]->steps[i].x, at.y + e[0]->steps[i].y};
    EXPECT_EQ(at, needles[i]) << i;
  }
  std::vector<std::pair<int, int>> commands;  // kind, needle index
  for (CMachine* m : doc_.commandList) commands.emplace_back(m->kind, m->needleIndex);
  const std::vector<std::pair<int, int>> expected = {
      {kCmdActiveTension, 0}, {kCmdActiveTension, 2}, {kCmdAreaDivision, 2},
      {kCmdThreadTrim, 2},    {kCmdExternalOutput, 2}};
  EXPECT_EQ(commands, expected);
  // One chain at needle 2, in order.
  ASSERT_EQ(e[0]->chainHeads.size(), 2u);
  EXPECT_EQ(e[0]->chainNeedleIndexes[1], 2);
  int chain = 0;
  for (CMachine* m = e[0]->chainHeads[1]; m != nullptr; m = m->next) ++chain;
  EXPECT_EQ(chain, 4);
}

TEST_F(ToolConvert, RefusedStreams) {
  const struct {
    const char* what;
    Stream stream;
    int code;
  } cases[] = {
      {"trim before any point", [] { Stream s = Begin(); s.Word(0x80E0); return s; }(), 114},
      {"kind not in the table",
       [] { Stream s = Begin(); s.Point(true, 1, 1, 9, 100).Word(0x80FD); return s; }(), 114},
      {"knife word of the other model",
       [] { Stream s = Begin(); s.Point(true, 1, 1, 1, 100).Word(0x80E2); return s; }(), 114},
      {"one stitch only", [] { Stream s = Begin(); s.Point(true, 1, 1, 1, 100).Word(0x80FD); return s; }(), 168},
      {"no end word", [] { Stream s = Begin(); s.Point(true, 1, 1, 1, 100); return s; }(), 144},
      {"negative feedback count", [] { Stream s; s.Word(0).Word(0).Word(-3).Word(0x807D); return s; }(), 144},
  };
  for (const auto& c : cases) {
    EXPECT_LT(Convert(c.stream), 0) << c.what;
    EXPECT_EQ(conv_.errorCode, c.code) << c.what;
  }
}

TEST_F(ToolConvert, FeedbackBlockChangesTheTableAndIsReported) {
  ParamTable& t = g_TemplateState.pending;
  int16_t* p5 = nullptr;
  const ParamDef* d5 = nullptr;
  ASSERT_GE(FindParamValue(5, 0, 0, t, &p5, &d5), 0);
  const int16_t before = *p5;
  Stream s = Begin({{1, 2}, {5, static_cast<int16_t>(before + 1)}, {999, 1}});
  s.Point(true, 1, 1, 1, 100).Point(true, 2, 1, 1, 100).Word(0x80FD);
  ASSERT_EQ(Convert(s), 0) << conv_.errorCode;
  EXPECT_EQ(*p5, before + 1);
  ASSERT_EQ(conv_.changed.size(), 2u);  // parameter 5 and the end mark
  std::string text;
  ASSERT_EQ(FormatChangedParameterReport(conv_, &text), 1);
  char expected[128];
  std::snprintf(expected, sizeof expected, "M357M358P05M359%dM360%d", before, before + 1);
  EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
  EXPECT_NE(text.find("C77C78"), std::string::npos) << text;
  // A block with pattern count 1 is complete after its counts.
  Stream one;
  one.Word(0).Word(1).Word(0).Word(0x807D);
  one.Point(true, 1, 1, 1, 100).Point(true, 2, 1, 1, 100).Word(0x80FD);
  ASSERT_EQ(Convert(one), 0);
  EXPECT_EQ(FormatChangedParameterReport(conv_, &text), 0);
}

TEST_F(ToolConvert, ClampedTensionIsNoticedOnce) {
  ParamTable& t = g_TemplateState.pending;
  int16_t* p25 = nullptr;
  const ParamDef* d25 = nullptr;
  ASSERT_GE(FindParamValue(25, 0, 0, t, &p25, &d25), 0);
  *p25 = static_cast<int16_t>(std::min<int>(32767, 500 * d25->Bairitu));  // beyond 0..100
  Stream s = Begin();
  s.Point(true, 1, 1, 1, 100).Point(true, 2, 1, 2, 100).Point(true, 3, 1, 1, 100).Word(0x80FD);
  ASSERT_EQ(Convert(s), 0);
  EXPECT_EQ(*p25, 100 * d25->Bairitu);
  int counter = 1;
  std::string text;
  EXPECT_EQ(NextConversionNotice(conv_, &counter, &text), 1);
  EXPECT_EQ(text, "M361");
  EXPECT_EQ(NextConversionNotice(conv_, &counter, &text), 0);
}

TEST_F(ToolConvert, OutlineRecordsBecomeShapes) {
  ToolConversion c;
  c.doc = &doc_;
  c.resultUnit = 0.025;
  TemplateOutlineRecord circle;
  circle.kind = 2;
  circle.x2 = 1.0;  // radius 1 mm at the origin
  TemplateOutlineRecord a, b;
  a.kind = b.kind = 1;
  a.x2 = 1.0;
  a.join = 1;
  b.x1 = 1.0;
  b.x2 = 1.0;
  b.y2 = 1.0;
  TemplateOutlineRecord nothing;
  nothing.kind = 4;
  ASSERT_EQ(BuildOutlineShapes({circle, nothing, a, b}, c), 0);
  ASSERT_EQ(doc_.shapeList.GetCount(), 2);
  CShape* first = doc_.shapeList.GetHead();
  EXPECT_EQ(first->kind, kShapeCircle);
  EXPECT_EQ(first->displayPoints, (std::vector<IntPoint>{{-40, 0}, {0, 40}, {40, 0}}));
  CShape* line = doc_.shapeList.GetTail();
  EXPECT_EQ(line->kind, kShapePolyline);
  EXPECT_EQ(line->displayPoints, (std::vector<IntPoint>{{0, 0}, {40, 0}, {40, 40}}));
  EXPECT_EQ(line->pointCount, 3);
}

}  // namespace
