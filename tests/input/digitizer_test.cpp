// The digitizer: the packet decoder and collector, the link against a
// simulated digitizer on a real pseudo-terminal, and the input mode
// (calibration, magnification, jump filter, buttons, registration) with
// its clicks reaching a tool through the view's click dispatcher.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "input/digitizer_link.h"
#include "input/digitizer_mode.h"
#include "platform/clock.h"
#include "tests/serial/pty_pair.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_view_slots.h"
#include "tests/view/scripted_host.h"
#include "view/bar_commands.h"
#include "view/input_dispatch.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

using namespace sq5;

namespace {

// The bytes of a 5-byte packet.
std::vector<uint8_t> Packet5(int button, int x, int y) {
  return {static_cast<uint8_t>(0x40 | (button << 2)), static_cast<uint8_t>(x & 63),
          static_cast<uint8_t>((x >> 6) & 63), static_cast<uint8_t>(y & 63),
          static_cast<uint8_t>((y >> 6) & 63)};
}

TEST(DigitizerPackets, DecodeTheTwoPacketForms) {
  struct Case {
    std::vector<uint8_t> bytes;
    int button, x, y;
  } cases[] = {
      {{0x44, 0x05, 0x02, 0x3F, 0x00}, 1, 133, 63},
      {{0x40, 0x01, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00}, 1, -65, -2},
      {Packet5(8, 4000, 1234), 8, 4000, 1234},
      {Packet5(0, 0, 0), 0, 0, 0},
      // Signed bytes in the 8-byte form.
      {{0x40, 0x04, 0x7F, 0x00, 0x00, 0x01, 0x7F, 0x00}, 4, -127, -(1 + 64 * 127)},
  };
  for (const Case& c : cases) {
    const DigitizerSample s = DecodeDigitizerPacket(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(s.button, c.button);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
  }
}

TEST(DigitizerPackets, CollectorDropsAPacketBrokenByAStartByte) {
  DigitizerPacketCollector collector(5);
  std::vector<uint8_t> stream = {0x05, 0x02};          // noise before any start byte
  stream.insert(stream.end(), {0x44, 0x05});           // a packet cut short...
  stream.insert(stream.end(), {0x48, 0x01});           // ...by a start byte: both dropped
  const std::vector<uint8_t> good = Packet5(1, 133, 63);
  stream.insert(stream.end(), good.begin(), good.end());
  std::vector<DigitizerSample> decoded;
  for (uint8_t b : stream)
    if (collector.Feed(b)) decoded.push_back(DecodeDigitizerPacket(collector.packet(), 5));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].x, 133);
  EXPECT_EQ(decoded[0].y, 63);
}

TEST(DigitizerPackets, PortSettingsFromTheDejiSection) {
  DigitizerSettings s;
  s.stopBits = 1;
  s.parity = 2;
  s.dataBits = 7;
  const SerialLineSettings line = DigitizerLineSettings(s);
  EXPECT_EQ(line.baud, 9600);
  EXPECT_EQ(line.stopBits, 2);
  EXPECT_EQ(line.parity, 2);
  EXPECT_EQ(line.dataBits, 7);
  EXPECT_FALSE(line.ctsFlowControl);
  s.stopBits = 0;
  EXPECT_EQ(DigitizerLineSettings(s).stopBits, 1);
}

// A simulated digitizer on the controlling side of a pty.
class SimulatedDigitizer {
 public:
  explicit SimulatedDigitizer(sq5test::PtyPair& pty) : pty_(pty) {}
  void Send(const std::vector<uint8_t>& bytes) { sq5test::WriteAll(pty_.master(), bytes.data(), bytes.size(), stop_); }
  void Send(int button, int x, int y) { Send(Packet5(button, x, y)); }

 private:
  sq5test::PtyPair& pty_;
  std::atomic<bool> stop_{false};
};

// Takes samples until `count` have come (or a generous limit passes).
std::vector<DigitizerSample> TakeSamples(DigitizerLink& link, size_t count) {
  std::vector<DigitizerSample> all;
  for (int i = 0; i < 2000 && all.size() < count; ++i) {
    const std::vector<DigitizerSample> got = link.TakeSamples();
    all.insert(all.end(), got.begin(), got.end());
    if (all.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return all;
}

TEST(DigitizerLinkOnPty, SilenceTimesOutAndAMissingDeviceDoesNotOpen) {
  FastClock clock(1000);
  DigitizerLink link(clock);
  sq5test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  EXPECT_EQ(link.Open(pty.path(), DigitizerSettings{}), DigitizerOpen::kTimeout);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.Open("/nonexistent/tty", DigitizerSettings{}), DigitizerOpen::kOpenError);
  EXPECT_FALSE(link.Close());
}

TEST(DigitizerLinkOnPty, PacketsArriveInOrderIncludingFlowControlBytes) {
  sq5test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  SimulatedDigitizer digitizer(pty);
  DigitizerLink link;
  // The digitizer is on: it sends its resting position until the link is
  // open (the open purges, waits for a byte and drains).
  std::atomic<bool> opened{false};
  std::thread resting([&] {
    for (int i = 0; i < 1000 && !opened.load(); ++i) {
      digitizer.Send(0, 1, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const DigitizerOpen result = link.Open(pty.path(), DigitizerSettings{});
  opened = true;
  resting.join();
  ASSERT_EQ(result, DigitizerOpen::kOpen);
  // 0x11 and 0x13 (XON, XOFF) are plain data bytes here: x = 0x11 + 64 * 0x13.
  digitizer.Send({0x44, 0x11, 0x13, 0x05, 0x00});
  digitizer.Send(0, 500, 600);
  std::vector<DigitizerSample> got;
  for (int i = 0; i < 10 && got.size() < 2; ++i)
    for (const DigitizerSample& s : TakeSamples(link, 2))
      if (s.x != 1 || s.y != 1) got.push_back(s);  // not a resting packet
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].button, 1);
  EXPECT_EQ(got[0].x, 0x11 + 64 * 0x13);
  EXPECT_EQ(got[0].y, 5);
  EXPECT_EQ(got[1].x, 500);
  EXPECT_EQ(got[1].y, 600);
  EXPECT_TRUE(link.Close());
  EXPECT_FALSE(link.IsOpen());
}

// ---------------------------------------------------------------------------

// A tool that records the clicks and finishes it gets.
class RecordingTool : public Tool {
 public:
  const char* Name() const override { return "recording"; }
  void Click(const ToolEvent& e) override {
    clicks.push_back({e.x, e.y});
    sources.push_back(e.source);
  }
  AfterFinish Finish(const ToolEvent&) override {
    ++finishes;
    return AfterFinish::kLeaveAsIs;
  }
  std::vector<IntPoint> clicks;
  std::vector<int> sources;
  int finishes = 0;
};

class DigitizerMode : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    g_Resolution = 100;  // one unit 0.1 mm, one count 0.1 mm
    g_Zoom = 1.0;
    RegisterTool(100, 1, &tool);
    g_ToolState = 100;
    g_SubTool = 1;
    input.emplace();
    input->undoLastInputPoint = [] { ++undos; };
    undos = 0;
  }
  void TearDown() override {
    input.reset();
    ResetToolTable();
    sq5_test::ResetAllState();
  }
  // A press and release of a button at a raw position.
  void Press(int button, int x, int y) {
    Sample(0, x, y);
    Sample(button, x, y);
    Sample(0, x, y);
  }
  void Sample(int button, int x, int y, bool afterIdle = false) {
    DigitizerSample s;
    s.button = static_cast<uint8_t>(button);
    s.x = static_cast<int16_t>(x);
    s.y = static_cast<int16_t>(y);
    s.afterIdle = afterIdle;
    HandleDigitizerSample(s, [this](int px, int py) { pointer.push_back({px, py}); });
  }
  void Calibrate(int magnification, IntPoint origin, IntPoint axis) {
    BeginDigitizerCalibration(magnification);
    Sample(0, origin.x, origin.y, true);
    Press(1, origin.x, origin.y);
    Press(1, axis.x, axis.y);
    ASSERT_EQ(g_DigitizerModeState.calibState, 2);
  }

  test::ScriptedHost host;
  RecordingTool tool;
  std::optional<sq5_test::ScriptedInputServices> input;
  std::vector<IntPoint> pointer;
  static inline int undos = 0;
};

bool Same(IntPoint a, IntPoint b) { return a.x == b.x && a.y == b.y; }

TEST_F(DigitizerMode, CalibratedClicksLandOnModelPointsAndMagnificationScales) {
  struct Case {
    int magnification;
    IntPoint axis;       // the x-axis point (origin at 1000, 1000)
    IntPoint press;      // raw
    IntPoint expected;   // model units
  } cases[] = {
      {100, {2000, 1000}, {1500, 1200}, {500, 200}},
      {200, {2000, 1000}, {1500, 1200}, {250, 100}},   // 200 % halves distances
      {50, {2000, 1000}, {1100, 1000}, {200, 0}},
      {100, {1000, 2000}, {1200, 1500}, {500, -200}},  // the tablet turned by 90 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magnification);
    tool.clicks.clear();
    Calibrate(c.magnification, {1000, 1000}, c.axis);
    EXPECT_TRUE(tool.clicks.empty());  // calibration presses are no clicks
    Press(1, c.press.x, c.press.y);
    ASSERT_EQ(tool.clicks.size(), 1u);
    EXPECT_TRUE(Same(tool.clicks[0], c.expected)) << tool.clicks[0].x << "," << tool.clicks[0].y;
    EXPECT_EQ(tool.sources[0], kSourceDigitizer);
    ASSERT_FALSE(pointer.empty());
    EXPECT_TRUE(Same(pointer.back(), c.expected));
  }
}

TEST_F(DigitizerMode, AxisPointOnTheOriginIsRefusedOnce) {
  BeginDigitizerCalibration(100);
  Sample(0, 1000, 1000, true);
  Press(1, 1000, 1000);
  Press(1, 1005, 990);
  EXPECT_EQ(host.messages, std::vector<int>{kMsgOriginIsReference});
  EXPECT_EQ(g_DigitizerModeState.calibState, 1);
  Press(1, 1500, 1000);
  EXPECT_EQ(g_DigitizerModeState.calibState, 2);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(DigitizerMode, JumpFilterAndButtonsFourAndEight) {
  Calibrate(100, {0, 0}, {1000, 0});
  Sample(0, 100, 100);
  // A jump of 1001 counts is noise, whatever the button says.
  Sample(1, 1101, 100);
  EXPECT_TRUE(tool.clicks.empty());
  // After an idle time the same jump is taken.
  Sample(1, 1101, 100, true);
  ASSERT_EQ(tool.clicks.size(), 1u);
  EXPECT_TRUE(Same(tool.clicks[0], {1101, 100}));
  // A held button acts once.
  Sample(1, 1110, 100);
  EXPECT_EQ(tool.clicks.size(), 1u);
  Sample(0, 1110, 100);
  g_PointerActive = 1;
  Press(4, 1110, 100);
  EXPECT_EQ(undos, 1);
  Press(8, 1110, 100);
  EXPECT_EQ(tool.finishes, 1);
  EXPECT_EQ(tool.clicks.size(), 1u);
}

TEST_F(DigitizerMode, FirstPacketAfterIdleSurvivesAnInactiveWindow) {
  // The cursor rests 150 mm from the tablet's zero. Its first packet after
  // the idle link arrives while another window is active and is thrown
  // away with the rest; the samples taken once the window is active again
  // must still be taken over, or the mode never starts tracing.
  BeginDigitizerCalibration(100);
  DigitizerSample first;
  first.x = 1500;
  first.y = 1500;
  first.afterIdle = true;
  DigitizerSample pressed = first;
  pressed.afterIdle = false;
  pressed.button = 1;
  DropDigitizerSamples({first, pressed, pressed});
  EXPECT_TRUE(pointer.empty());
  Sample(0, 1500, 1500);
  ASSERT_EQ(pointer.size(), 1u);
  EXPECT_TRUE(Same(pointer.back(), {1500, 1500}));
  // The press made meanwhile did not act; the next one takes the origin.
  EXPECT_EQ(g_DigitizerModeState.calibState, 0);
  Press(1, 1500, 1500);
  EXPECT_EQ(g_DigitizerModeState.calibState, 1);
  EXPECT_TRUE(Same(g_DigitizerModeState.origin, {1500, 1500}));
  // Only the first sample passes so: the filter works again after it.
  Sample(0, 2600, 1500);
  EXPECT_EQ(pointer.size(), 1u);
  // Dropped samples without an idle packet leave the filter closed.
  DropDigitizerSamples({pressed});
  Sample(0, 2600, 1500);
  EXPECT_EQ(pointer.size(), 1u);
}

TEST_F(DigitizerMode, LayerOffsetIsAddedToClicks) {
  g_ActiveLayer = 2;
  g_Layer2Offset = {200, -50};
  Calibrate(100, {0, 0}, {1000, 0});
  Sample(0, 300, 40);
  Press(1, 300, 40);
  ASSERT_EQ(tool.clicks.size(), 1u);
  EXPECT_TRUE(Same(tool.clicks[0], {500, -10}));
}

TEST_F(DigitizerMode, TwoPointRegistrationWithinFivePercent) {
  Calibrate(100, {0, 0}, {1000, 0});
  // The pattern points (model units) and their digitizer points, the
  // drawing turned by 90 degrees and shifted; 4 % longer on the tablet.
  struct Case {
    IntPoint d2;
    bool accepted;
  } cases[] = {{{3000, 1416}, true}, {{3000, 1600}, false}};
  for (const Case& c : cases) {
    g_TwoPickPoints[0] = {100, 100};
    g_TwoPickPoints[1] = {500, 100};
    g_PickPointCount = 3;
    g_DigitizerRegStep = 0;
    host.messages.clear();
    const IntPoint d1{3000, 1000};
    Sample(0, d1.x, d1.y, true);
    Press(1, d1.x, d1.y);
    EXPECT_EQ(g_DigitizerRegStep, 1);
    Sample(0, c.d2.x, c.d2.y, true);
    Press(1, c.d2.x, c.d2.y);
    EXPECT_EQ(g_PickPointCount, 0);
    EXPECT_TRUE(tool.clicks.empty());
    if (c.accepted) {
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(g_DigitizerRegStep, 2);
      EXPECT_NEAR(g_DigitizerModeState.angle, -M_PI / 2, 1e-9);
      // The first digitizer point lands on the first pattern point.
      const IntPoint p1 = DigitizerToPattern(d1);
      EXPECT_NEAR(p1.x, 100, 1);
      EXPECT_NEAR(p1.y, 100, 1);
    } else {
      EXPECT_EQ(host.messages, std::vector<int>{kMsgPointInvalid});
      EXPECT_EQ(g_DigitizerRegStep, 0);
      // The calibration of the first registration stays in force.
      EXPECT_NEAR(g_DigitizerModeState.angle, -M_PI / 2, 1e-9);
      EXPECT_NEAR(DigitizerToPattern(d1).x, 100, 1);
    }
  }
}

TEST_F(DigitizerMode, MagnificationFieldRefusesZero) {
  struct Case {
    const char* text;
    int message, value;
  } cases[] = {{"", 94, 0}, {"0", 94, 0}, {"000", 94, 0}, {"12a", 94, 0},
               {"100", 0, 100}, {"250", 0, 250}, {"123456", 94, 0}};
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(CheckMagnificationText(c.text, &value), c.message) << c.text;
    if (c.message == 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
