// The HPGL interpreter: the tokenizer, numbers, scaling, clipping and the
// command handlers in normal and polygon mode, as exact point tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/hpgl_interpreter.h"

namespace {

using sq5::HpglInterpreter;
using sq5::HpglSettings;
using sq5::HpglShape;
using Points = std::vector<IntPoint>;

struct Outcome {
  int result = 0;
  std::vector<HpglShape> shapes;
  std::vector<std::string> errors;  // "line MN kind"
  IntPoint pen{};
};

// Interprets text and the NUL the import appends; resolution 25 um makes
// data steps equal plotter units.
Outcome Interpret(const std::string& text, int resolution = 25, HpglSettings settings = {}) {
  settings.resolution = resolution;
  HpglInterpreter hpgl(settings);
  std::string buffer = text;
  buffer.push_back('\0');
  Outcome run;
  run.result = hpgl.Run(buffer.data(), buffer.size());
  run.shapes = hpgl.shapes();
  for (const auto& e : hpgl.errors())
    run.errors.push_back(std::to_string(e.line) + " " + e.mnemonic + " " + std::to_string(e.kind));
  return run;
}

// The pen after the text (the run resets it at its end, so the commands
// are given one by one).
IntPoint PenAfter(const std::vector<std::pair<std::string, std::string>>& commands) {
  HpglInterpreter hpgl(HpglSettings{});
  for (const auto& [m, p] : commands) hpgl.Dispatch(m, p);
  return hpgl.state().pen;
}

TEST(HpglInterpreter, PenMovesGiveExactSteps) {
  struct Case {
    const char* text;
    int resolution;
    Points points;
    int kind;
  } cases[] = {
      {"IN; PU0,0; PD400,0,400,400;", 100, {{0, 0}, {100, 0}, {100, 100}}, 1},
      {"IN;PU0,0;pd400,0,400,400;", 100, {{0, 0}, {100, 0}, {100, 100}}, 1},
      {"IN;PU0,0;P D400,0,400,400;", 100, {{0, 0}, {100, 0}, {100, 100}}, 1},
      {"PU0,0;PD100,100", 25, {{0, 0}, {100, 100}}, 1},  // the NUL ends the last command
      {"PU10,10;PR;PD10,0,0,10;", 25, {{10, 10}, {20, 10}, {20, 20}}, 1},
      {"RO90;PU0,0;PD400,0;", 100, {{0, 0}, {0, -100}}, 1},
      {"RO89.6;PU0,0;PD400,0;", 100, {{0, 0}, {0, -100}}, 1},
      // 10 um: 2.5 steps per plotter unit, never floored.
      {"PU0,0;PD400,4;", 10, {{0, 0}, {1000, 10}}, 1},
  };
  for (const Case& c : cases) {
    const Outcome run = Interpret(c.text, c.resolution);
    ASSERT_EQ(run.shapes.size(), 1u) << c.text;
    EXPECT_EQ(run.shapes[0].points, c.points) << c.text;
    EXPECT_EQ(run.shapes[0].kind, c.kind) << c.text;
    EXPECT_EQ(run.shapes[0].page, 1) << c.text;
    EXPECT_EQ(run.result, 0) << c.text;
  }
}

// Whole numbers are read digit by digit, the rest by strtod rounded to
// four decimals: both give the same values at the seam (15 and 16 digits,
// signs, a decimal point, a hexadecimal piece), and a piece that is not
// wholly a number fails the list.
TEST(HpglInterpreter, ParameterNumbers) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<double> numbers;
  } cases[] = {
      {"4383,10615", true, {4383, 10615}},
      {" ,12 , ,-7,+5,", true, {12, -7, 5}},
      {"123456789012345,1234567890123456", true, {123456789012345.0, 1234567890123456.0}},
      {"-0,1.5,-2.00004,2.00006", true, {-0.0, 1.5, -2.0, 2.0001}},
      {"0x10,007", true, {16, 7}},
      {"", true, {}},
      {"12a", false, {}},
      {"-", false, {}},
      {"1,+", false, {}},
      {"1.2.3", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> numbers{99};
    EXPECT_EQ(HpglInterpreter::ParseNumbers(c.text, &numbers), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(numbers, c.numbers) << c.text;
    for (size_t i = 0; i < numbers.size() && i < c.numbers.size(); ++i)
      EXPECT_EQ(std::signbit(numbers[i]), std::signbit(c.numbers[i])) << c.text << " #" << i;
  }
}

TEST(HpglInterpreter, ErrorsCarryLineAndMnemonic) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"PU0,0;PD10,0;PA10-20;", {"1 PA 1"}},
      {"PU0,0;PD10,0;\nPA+;\nPA1.2.3;", {"2 PA 1", "3 PA 1"}},
      {"PU0,0;PD10,0;CO\"PD99,99 IN\";", {"1 CO 2"}},
      {"PU0,0;PD10,0;SP1;LT;PW0.35;NR;", {}},
      {"PU0,0;PD10,0;ZZ;", {"1 ZZ 2"}},
      {"PU0,0;PD10,0;LBA\nB\x03\nQQ;", {"3 QQ 2"}},  // a line feed inside a label counts
      {"PU0,0;PD10,0;RO45;", {"1 RO 1"}},
      {"PU0,0;PD10,0;AA100,0,90,400;", {"1 AA 1"}},
      {"PU0,0;PD10,0;LO10;", {"1 LO 1"}},
      {"PU0,0;PD10,0;PM3;", {"1 PM 1"}},
      {"PU0,0;PD10,0;PM1;PM2;", {}},
      {"PU0,0;PD10,0;PA3000000,0;", {"1 PA 1"}},
      {"PU0,0;PD10,0;IW0,0,3000000,1;", {"1 IW 1"}},
  };
  for (const Case& c : cases) {
    const Outcome run = Interpret(c.text);
    EXPECT_EQ(run.errors, c.errors) << c.text;
    EXPECT_EQ(run.result, c.errors.empty() ? 0 : 1) << c.text;
  }
  // PE is one unsupported command; the letters of its encoded text start
  // further commands.
  const Outcome pe = Interpret("PU0,0;PD10,0;PE<=abc;");
  ASSERT_GE(pe.errors.size(), 2u);
  EXPECT_EQ(pe.errors[0], "1 PE 2");
  EXPECT_EQ(pe.errors[1], "1 AB 2");
  // A CO without a double quote swallows the rest of the file.
  EXPECT_TRUE(Interpret("PU0,0;PD10,0;CO;PD20,20;").errors.empty());
  EXPECT_EQ(Interpret("PU0,0;PD10,0;CO;PD20,20;").shapes[0].points, (Points{{0, 0}, {10, 0}}));
  // A label without its terminator at the end is dropped without an error.
  EXPECT_EQ(Interpret("PU0,0;PD10,0;LBABC").result, 0);
}

TEST(HpglInterpreter, NothingDrawableIsMinusOne) {
  for (const char* text : {"IN; SP1;", "", "PU10,10;", "PM0;PD10,10,20,20;", "PA10-20;"}) {
    const Outcome run = Interpret(text);
    EXPECT_EQ(run.result, -1) << text;
    EXPECT_TRUE(run.errors.empty()) << text;
  }
}

TEST(HpglInterpreter, ScalingMapsUserUnits) {
  HpglSettings settings;
  settings.p1 = {0, 0};
  settings.p2 = {4000, 4000};
  const Outcome run = Interpret("SC0,100,0,100;PU0,0;PD50,50;PR10,0;", 25, settings);
  ASSERT_EQ(run.shapes.size(), 1u);
  EXPECT_EQ(run.shapes[0].points, (Points{{0, 0}, {2000, 2000}, {2400, 2000}}));
  // IP moves the scaling points; SC; switches scaling off.
  const Outcome ip = Interpret("IP0,0,400,400;SC0,10,0,10;PU0,0;PD10,10;SC;PD20,0;", 25, settings);
  EXPECT_EQ(ip.shapes[0].points, (Points{{0, 0}, {400, 400}, {20, 0}}));
}

TEST(HpglInterpreter, ArcsAndCircles) {
  // A quarter circle of radius 100 from 180 to 270 degrees: 18 chords.
  Outcome run = Interpret("PU0,0;AA100,0,90;");
  ASSERT_EQ(run.shapes.size(), 1u);
  ASSERT_EQ(run.shapes[0].points.size(), 19u);
  EXPECT_EQ(run.shapes[0].points.front(), (IntPoint{0, 0}));
  EXPECT_EQ(run.shapes[0].points[9], (IntPoint{29, -71}));
  EXPECT_EQ(run.shapes[0].points.back(), (IntPoint{100, -100}));
  EXPECT_EQ(Interpret("PU0,0;AA100,0,90,0;").shapes[0].points, run.shapes[0].points);
  // The pen stays at the arc's end although it is up.
  EXPECT_EQ(PenAfter({{"PU", "0,0"}, {"AA", "100,0,90"}}), (IntPoint{100, -100}));
  EXPECT_EQ(PenAfter({{"PU", "0,0"}, {"AR", "100,0,-90"}}), (IntPoint{100, 100}));
  // A chord deviation of twice the radius: one chord, two equal points.
  run = Interpret("PU0,0;CT1;AA100,0,360,200;");
  EXPECT_EQ(run.shapes[0].points, (Points{{0, 0}, {0, 0}}));
  // 0.5 degree chords would be 720: at most 511.
  run = Interpret("PU0,0;CI100,0.5;");
  EXPECT_EQ(run.shapes[0].points.size(), 512u);
  EXPECT_EQ(run.shapes[0].points.front(), (IntPoint{100, 0}));
  EXPECT_EQ(run.shapes[0].points.back(), (IntPoint{100, 0}));
  EXPECT_EQ(PenAfter({{"PU", "7,7"}, {"CI", "100"}}), (IntPoint{7, 7}));
  // A circle of 5 degree chords: 73 points around the pen.
  EXPECT_EQ(Interpret("PU50,50;CI10;").shapes[0].points.size(), 73u);
  EXPECT_EQ(Interpret("PU0,0;CI0;").result, -1);
}

TEST(HpglInterpreter, RectanglesAndWedges) {
  struct Case {
    const char* text;
    Points points;
    int kind;
  } cases[] = {
      {"PU10,10;EA10,50;", {{10, 10}, {10, 50}, {10, 10}}, 4},
      {"PU0,0;ER100,-50;", {{0, 0}, {0, -50}, {100, -50}, {100, 0}, {0, 0}}, 4},
      {"PU0,0;RA100,50;", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, 4},
      {"PU0,0;RR100.9,50.9;", {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, 4},
      {"PU5,5;EA5,5;", {{5, 5}, {5, 5}}, 4},
  };
  for (const Case& c : cases) {
    const Outcome run = Interpret(c.text);
    ASSERT_EQ(run.shapes.size(), 1u) << c.text;
    EXPECT_EQ(run.shapes[0].points, c.points) << c.text;
    EXPECT_EQ(run.shapes[0].kind, c.kind) << c.text;
  }
  // A wedge: the centre, 19 arc points, the centre again.
  const Outcome wedge = Interpret("PU0,0;EW100,0,90;");
  ASSERT_EQ(wedge.shapes[0].points.size(), 21u);
  EXPECT_EQ(wedge.shapes[0].points[0], (IntPoint{0, 0}));
  EXPECT_EQ(wedge.shapes[0].points[1], (IntPoint{100, 0}));
  EXPECT_EQ(wedge.shapes[0].points[19], (IntPoint{0, 100}));
  EXPECT_EQ(wedge.shapes[0].points[20], (IntPoint{0, 0}));
  EXPECT_EQ(wedge.shapes[0].kind, 4);
}

TEST(HpglInterpreter, LabelsMoveThePen) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> commands;
    IntPoint pen;
  } cases[] = {
      {{{"PU", "0,0"}, {"LB", "AB\nCDE\x03"}}, {333, -216}},
      {{{"PU", "0,0"}, {"LO", "1"}, {"LB", "AB\x03"}}, {222, 0}},
      {{{"PU", "0,0"}, {"LO", "10"}, {"LB", "AB\x03"}}, {222, 0}},
      {{{"PU", "0,0"}, {"DT", "*"}, {"LB", "AB*"}}, {333, 0}},
      {{{"PU", "0,0"}, {"CP", ""}}, {0, -216}},
      {{{"PU", "0,0"}, {"CP", "2,0"}}, {222, 0}},
      {{{"PU", "0,0"}, {"ES", "1,0"}, {"LB", "A\x03"}}, {222, 0}},
      {{{"PU", "0,0"}, {"DI", "0,1"}, {"LB", "AB\x03"}}, {0, 222}},
      {{{"PU", "0,0"}, {"DV", "1"}, {"LB", "AB\x03"}}, {0, -432}},
      {{{"PU", "0,0"}, {"UC", "1,2,99"}}, {111, 0}},
      {{{"PU", "0,0"}, {"BL", "ABC\x03"}, {"PB", ""}}, {333, 0}},
      {{{"PU", "0,0"}, {"PB", ""}}, {0, 0}},  // nothing stored: ignored
      {{{"PU", "0,0"}, {"SI", "0.5,0.5"}, {"LB", "A\x03"}}, {300, 0}},
      {{{"PU", "0,0"}, {"SI", "0.5,0.5"}, {"SI", ""}, {"LB", "A\x03"}}, {111, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PenAfter(c.commands), c.pen) << c.commands.back().first;
  // After DT* the asterisk ends the label when read from text.
  HpglSettings plotterUnits;
  plotterUnits.resolution = 25;
  HpglInterpreter hpgl(plotterUnits);
  const std::string text = std::string("DT*;PU0,0;PD1,0;LBA;B*PD10,0;") + '\0';
  hpgl.Run(text.data(), text.size());
  ASSERT_EQ(hpgl.shapes().size(), 2u);
  EXPECT_EQ(hpgl.shapes()[1].points, (Points{{445, 0}, {10, 0}}));  // 1 + 4 characters of 111
  EXPECT_TRUE(hpgl.errors().empty());
}

TEST(HpglInterpreter, WindowClipsSegments) {
  Outcome run = Interpret("IW0,0,100,100;PU50,50;PD150,50;PD150,80,50,80;");
  ASSERT_EQ(run.shapes.size(), 2u);
  EXPECT_EQ(run.shapes[0].points, (Points{{50, 50}, {100, 50}}));  // ended at the edge
  EXPECT_EQ(run.shapes[1].points, (Points{{100, 80}, {50, 80}}));  // entering again
  // Crossing the window: clipped at both edges; wholly outside: nothing.
  run = Interpret("IW0,0,100,100;PU-50,50;PD150,50;PU-50,-50;PD-10,-10;");
  ASSERT_EQ(run.shapes.size(), 1u);
  EXPECT_EQ(run.shapes[0].points, (Points{{0, 50}, {100, 50}}));
  // A closed figure that leaves the window is a polyline.
  run = Interpret("IW0,0,100,100;PU50,50;EA150,150;");
  for (const HpglShape& s : run.shapes) EXPECT_EQ(s.kind, 1);
}

TEST(HpglInterpreter, PagesAndResets) {
  const Outcome run = Interpret("PU0,0;PD10,0;PG;PU5,5;PD6,6;AF;IN;PU1,1;PD2,2;");
  ASSERT_EQ(run.shapes.size(), 3u);
  EXPECT_EQ(run.shapes[0].page, 1);
  EXPECT_EQ(run.shapes[1].page, 2);
  EXPECT_EQ(run.shapes[2].page, 3);  // IN keeps the page
  // DF keeps the pen and the open path; IN ends the path and puts the pen
  // up at the origin.
  const Outcome df = Interpret("PU0,0;PD10,0;DF;PD20,0;IN;PD5,5;");
  ASSERT_EQ(df.shapes.size(), 2u);
  EXPECT_EQ(df.shapes[0].points, (Points{{0, 0}, {10, 0}, {20, 0}}));
  EXPECT_EQ(df.shapes[1].points, (Points{{0, 0}, {5, 5}}));
}

TEST(HpglPolygonMode, BuffersDrawnByEdgeAndFill) {
  Outcome run = Interpret("PU0,0;PM0;PD100,0,100,100,0,100;PM2;EP;");
  ASSERT_EQ(run.shapes.size(), 1u);
  EXPECT_EQ(run.shapes[0].kind, 4);
  EXPECT_EQ(run.shapes[0].points, (Points{{0, 0}, {100, 0}, {100, 0}, {100, 100}, {100, 100},
                                          {0, 100}, {0, 0}}));
  // After PM1 the first pair only moves the pen.
  run = Interpret("PM0;PU200,200;PM1;PD300,200,300,300;PM2;EP;");
  ASSERT_EQ(run.shapes.size(), 1u);
  EXPECT_EQ(run.shapes[0].points, (Points{{300, 200}, {300, 300}, {300, 200}}));
  // A circle recorded around the pen, drawn closed.
  run = Interpret("PU10,10;PM0;CI50;PM2;FP;");
  ASSERT_EQ(run.shapes.size(), 1u);
  EXPECT_EQ(run.shapes[0].kind, 4);
  EXPECT_EQ(run.shapes[0].points.size(), 74u);
  // Never leaving polygon mode makes nothing; EP and FP draw twice.
  EXPECT_EQ(Interpret("PM0;PD10,0,10,10;").result, -1);
  EXPECT_EQ(Interpret("PU0,0;PM0;PD10,0,10,10;PM2;EP;FP;").shapes.size(), 2u);
  // Inside polygon mode the other commands do nothing and are no errors.
  run = Interpret("PU0,0;PM0;PD10,0;PG;IN;SP1;LBX\x03;PD10,10;PM2;EP;");
  EXPECT_TRUE(run.errors.empty());
  ASSERT_EQ(run.shapes.size(), 1u);
  EXPECT_EQ(run.shapes[0].page, 1);
}

TEST(HpglInterpreter, ClipResults) {
  HpglInterpreter hpgl(HpglSettings{});
  hpgl.Dispatch("IW", "0,0,100,100");
  IntPoint a, b;
  EXPECT_EQ(hpgl.ClipToInputWindow({10, 10}, {20, 20}, &a, &b), 0);
  EXPECT_EQ(hpgl.ClipToInputWindow({50, 50}, {150, 50}, &a, &b), 1);
  EXPECT_EQ(b, (IntPoint{100, 50}));
  EXPECT_EQ(hpgl.ClipToInputWindow({50, -50}, {50, 50}, &a, &b), 2);
  EXPECT_EQ(a, (IntPoint{50, 0}));
  EXPECT_EQ(hpgl.ClipToInputWindow({-50, 50}, {150, 50}, &a, &b), 3);
  EXPECT_EQ(hpgl.ClipToInputWindow({-50, -50}, {-10, -10}, &a, &b), 4);
}

}  // namespace
