// The shared editing rules: kernel codes to messages, the coordinate range
// by machine type, the maximum-speed stand-in and the back-tack classes.
#include <gtest/gtest.h>

#include <vector>

#include "scripted_host.h"
#include "app/document.h"
#include "app/elements.h"
#include "app/pattern_header.h"
#include "view/edit_rules.h"

namespace {

TEST(EditRulesTest, KernelCodesShowTheirMessages) {
  const struct { int code; std::vector<int> messages; } cases[] = {
      {0, {}}, {3, {85}}, {4, {86}}, {11, {83}}, {2, {84}}, {10, {84}}, {-1, {84}}};
  for (const auto& c : cases) {
    sq5::test::ScriptedHost host;
    sq5::ShowErrorMessage(c.code);
    EXPECT_EQ(host.messages, c.messages) << c.code;
  }
}

TEST(EditRulesTest, CoordinateRangeByMachineType) {
  CVRD42KDoc doc;
  auto* s = new CSewing;
  doc.sewingList.AddTail(s);
  const int saved = g_MachineType;
  const struct { int type; int x; int result; } cases[] = {
      {10, 1023, 0}, {10, 1024, 1}, {12, 16383, 0}, {12, 16384, 1}, {2, 32767, 0},
      {2, 32768, 1}, {15, 32768, 1}, {1, 5000000, 0}};
  for (const auto& c : cases) {
    sq5::test::ScriptedHost host;
    g_MachineType = c.type;
    s->maxPoint = {c.x, 0};
    s->minPoint = {0, 0};
    EXPECT_EQ(sq5::CheckCoordinateRange(doc, 1), c.result) << c.type << " " << c.x;
    EXPECT_EQ(host.messages, c.result ? std::vector<int>{181} : std::vector<int>{});
    EXPECT_EQ(sq5::CheckCoordinateRange(doc, 0), c.result);
  }
  // The lower corner is checked too.
  g_MachineType = 10;
  s->maxPoint = {0, 0};
  s->minPoint = {0, -1025};
  EXPECT_EQ(sq5::CheckCoordinateRange(doc, 0), 1);
  g_MachineType = saved;
}

TEST(EditRulesTest, MaximumSpeedIsStoredAsZero) {
  const int saved = g_MaxSewSpeed;
  g_MaxSewSpeed = 3000;
  EXPECT_EQ(sq5::MapMaxSpeed(0), 3000);
  EXPECT_EQ(sq5::MapMaxSpeed(3000), 0);
  EXPECT_EQ(sq5::MapMaxSpeed(1000), 1000);
  g_MaxSewSpeed = saved;
}

TEST(EditRulesTest, SewingLinkClasses) {
  CSewing base, tack;
  base.kind = kSewNormal;
  EXPECT_EQ(sq5::SewingLinkClass(base), 2);
  base.backTackFlags = 1;
  EXPECT_EQ(sq5::SewingLinkClass(base), 1);
  tack.kind = kSewBackTack;
  EXPECT_EQ(sq5::SewingLinkClass(tack), 3);  // a back-tack on its own
  tack.baseElement = &base;
  tack.backTackFlags = 2;
  EXPECT_EQ(sq5::SewingLinkClass(tack), 0);
  tack.backTackFlags = 0;
  EXPECT_EQ(sq5::SewingLinkClass(tack), 3);
  base.baseElement = &tack;
  EXPECT_EQ(sq5::SewingLinkClass(base), 3);
}

}  // namespace
