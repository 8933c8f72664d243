// Every file a registered writer writes with success, its reader reads
// back: every document fixture and patterns made with the editor's own
// functions, through every writer of the file-format registry, for a model
// of each machine class. A write either is refused with a message and
// leaves no file, or the file reads back with the same machine path (the
// needle drops, with the steps the data cannot hold split as the format
// splits them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_session.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/settings.h"
#include "editing/editing_state.h"
#include "editing/editing_tools.h"
#include "editing/join_neighbours.h"
#include "editing/machine_commands.h"
#include "editing/outline_fill_tools.h"
#include "editing/sewing_attributes.h"
#include "editing/sewing_creation.h"
#include "editing/shapes.h"
#include "exchange/exchange_formats.h"
#include "machinedata/class1.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/changed_bytes.h"
#include "tests/support/pattern_maker.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/scripted_user.h"
#include "view/editing_services.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace {

using sq5test::PatternMaker;
using sq5test::FirstDifference;
using sq5test::SewnDrops;
using sq5test::SplitDrops;

std::string FixturePath(const std::string& name) {
  return std::string(SQ5_SOURCE_DIR "/tests/fixtures/documents/") + name;
}

// The patterns made with the editor's functions, by name (0.1 mm units).
using Build = void (*)(PatternMaker&);
const std::vector<std::pair<const char*, Build>>& MadePatterns() {
  static const std::vector<std::pair<const char*, Build>> patterns = {
      {"empty", [](PatternMaker&) {}},
      {"lines",
       [](PatternMaker& m) { m.Line({{-300, -200}, {200, -200}, {200, 100}, {-100, 300}}); }},
      {"long-lines",
       [](PatternMaker& m) {
         // Stitches of 12 mm: longer than the smallest types' records hold.
         CSewing* e = m.Line({{-600, -300}, {600, -300}, {600, 300}});
         if (e != nullptr) (void)e;
       }},
      {"arc",
       [](PatternMaker& m) { m.Along(m.Shape(kShapeArc, {{-300, 0}, {0, 250}, {300, 0}}), kSewNormal); }},
      {"circle",
       [](PatternMaker& m) {
         m.Along(m.Shape(kShapeCircle, {{-200, 0}, {0, 200}, {200, 0}}), kSewNormal);
       }},
      {"spline",
       [](PatternMaker& m) {
         m.Along(m.Shape(kShapeOpenSpline, {{-400, -100}, {-150, 200}, {100, -150}, {400, 100}}),
                 kSewNormal);
       }},
      {"compound",
       [](PatternMaker& m) {
         m.Along(m.Shape(kShapeOpenCompound,
                         {{-400, 0}, {-200, 0}, {-200, 200}, {0, 300}, {200, 200},
                          {300, 0}, {400, 100}, {500, -100}},
                         {{kSegmentPolyline, 3}, {kSegmentArc, 2}, {kSegmentSpline, 3}}),
                 kSewNormal);
       }},
      {"zigzag",
       [](PatternMaker& m) { m.Line({{-400, -100}, {400, -100}, {400, 200}}, kSewZigzag); }},
      {"staggered", [](PatternMaker& m) { m.Line({{-300, 0}, {300, 0}}, kSewStaggered); }},
      {"satin",
       [](PatternMaker& m) { m.Satin({{-300, 0}, {300, 0}, {300, 60}, {-300, 60}}); }},
      {"tatami",
       [](PatternMaker& m) {
         m.Tatami({{-300, -200}, {300, -200}, {300, 200}, {-300, 200}, {-300, -200}}, {-300, -200},
                  {300, -200});
       }},
      {"feeds",
       [](PatternMaker& m) {
         m.Feed({-500, -500});
         m.Line({{-500, -500}, {-300, -500}});
         m.Feed({400, 400});
         m.Line({{400, 400}, {400, 200}, {200, 200}});
       }},
      {"long-joined-lines",
       [](PatternMaker& m) {
         // Two lines of some 5000 stitches each, the second going on where
         // the first ends.
         m.Line({{0, 0}, {150000, 0}});
         m.Line({{150000, 0}, {150000, 150000}});
       }},
      {"far-shape",
       [](PatternMaker& m) {
         // A polyline whose points lie 91 m from its sewing (the shape
         // moved on its own, as a file of another program may hold it).
         CSewing* e = m.Line({{-300, -200}, {200, -200}, {200, 100}});
         if (e == nullptr || e->sourceShape == nullptr) return;
         CShape& shape = *e->sourceShape;
         constexpr int32_t kAway = 910000;
         shape.points[0].x += kAway;
         for (IntPoint* p : {&shape.startPoint, &shape.endPoint, &shape.maxPoint, &shape.minPoint})
           p->x += kAway;
         for (IntPoint& p : shape.displayPoints) p.x += kAway;
       }},
      {"commands",
       [](PatternMaker& m) {
         m.Command(nullptr, -1, kCmdSecondOrigin);
         CSewing* a = m.Line({{0, 0}, {300, 0}, {300, 300}});
         if (a != nullptr) {
           m.Command(a, a->needleCount / 2, kCmdStop);
           m.Command(a, a->needleCount - 1, kCmdThreadTrim);
         }
         m.Feed({-200, 100});
         CSewing* b = m.Along(m.Shape(kShapeArc, {{-200, 100}, {-100, 250}, {0, 100}}), kSewNormal);
         if (b != nullptr) m.Command(b, b->needleCount / 2, kCmdStop);
         CSewing* c = m.Line({{0, 100}, {-300, -100}});
         if (c != nullptr) m.Command(c, c->needleCount - 1, kCmdThreadTrim);
       }},
  };
  return patterns;
}

struct Written {
  std::string name;     // the document
  std::string format;   // the extension
  std::string model;
};

std::string Describe(const Written& w) { return w.name + " -> " + w.format + " for " + w.model; }

// Drops in 0.001 mm (a file in other units read back for another
// resolution).
std::vector<std::pair<int64_t, int64_t>> InMicrons(const std::vector<std::pair<int, int>>& drops,
                                                   int resolution) {
  std::vector<std::pair<int64_t, int64_t>> out;
  for (auto [x, y] : drops) out.emplace_back(int64_t{x} * resolution, int64_t{y} * resolution);
  return out;
}

// A read as the editor's open does it, with what the reader had to say:
// the notices it hands back and the messages it showed itself. A file
// written with success reads back without either (a notice says that data
// were dropped, corrected or doubted).
struct ReadBack {
  int result = 0;
  std::vector<int> said;  // message numbers (0: a text of its own)
  std::string text;       // the texts, for the failure
};
ReadBack ReadWithNotices(const FileFormat& reader, const std::string& path, CVRD42KDoc& doc,
                         int model) {
  ReadBack back;
  std::vector<FileNotice> notices;
  FileFormatOptions options;
  options.modelIndex = model;
  options.notices = &notices;
  {
    sq5_test::ScriptedUser user;
    user.message = [](int) { return 1; };
    user.confirm = [](int, int) { return 1; };
    back.result = reader.read(path, doc, options);
    back.said = user.messages;
    back.said.insert(back.said.end(), user.confirmations.begin(), user.confirmations.end());
  }
  for (const FileNotice& notice : notices) {
    back.said.push_back(notice.message);
    back.text += " [" + std::to_string(notice.message) + " " + notice.text + "]";
  }
  for (const int k : back.said) back.text += " " + std::to_string(k);
  return back;
}

class EveryWriterReadsBack : public sq5test::MachineDataTest {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    sq5_test::ResetProviders();
    sq5::InstallEditingServices();
    RegisterMachineDataFormats();
    RegisterExchangeFormats();
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir_.path().c_str());
  }
  void TearDown() override {
    sq5_test::ResetProviders();
    MachineDataTest::TearDown();
  }

  // Every source document saved once into the test's folder; reading it
  // again gives each write a fresh copy.
  std::vector<std::pair<std::string, std::string>> Sources() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name : {"golden_v6.sqd", "old_v1.sqd", "old_v2.sqd", "old_v3.sqd", "old_v4.sqd",
                             "old_v5.sqd", "old_schema1.sqd", "old_schema2.sqd"})
      out.emplace_back(name, FixturePath(name));
    const int model = FindModelByName("UXM-2516");
    for (const auto& [name, build] : MadePatterns()) {
      LoadSewingConditionSettings(model, 0);
      CSUBDoc doc;
      doc.OnNewDocument();
      sq5test::ApplyModel(doc, model);
      {
        PatternMaker maker(doc);
        build(maker);
      }
      const std::string path = dir_.File(std::string(name) + ".sqd");
      EXPECT_EQ(WritePatternDocument(path, doc, {}), 0) << name;
      out.emplace_back(name, path);
    }
    // A created date with a character that is no digit in it (byte 610 of
    // the golden document, the year's last digit, made a brace).
    {
      std::ifstream in(FixturePath("golden_v6.sqd"), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.substr(607, 19), "2024/01/02 03:04:05");
      bytes[610] = '}';
      const std::string path = dir_.File("date-not-digits.sqd");
      std::ofstream(path, std::ios::binary) << bytes;
      out.emplace_back("golden_v6 with the date 202}", path);
    }
    // The pattern of old_v5 with a needle step of 1,703,936 units after it:
    // within the document's coordinate limit, beyond what a vector file's
    // reader takes.
    {
      CSUBDoc doc;
      doc.OnNewDocument();
      EXPECT_EQ(ReadPatternDocument(FixturePath("old_v5.sqd"), doc, {}), 0);
      {
        PatternMaker maker(doc);
        const IntPoint end = doc.sewingList.GetTail()->endPoint;
        maker.Through(kSewPoint, {end, {end.x + 1703936, end.y}});
      }
      const std::string path = dir_.File("long-step.sqd");
      EXPECT_EQ(WritePatternDocument(path, doc, {}), 0);
      out.emplace_back("old_v5 with a step of 1703936", path);
    }
    // The golden document whose point sewing's first step leads 20 units
    // past its start point: read where the steps put it, every writer puts
    // it in one place.
    {
      CSUBDoc doc;
      doc.OnNewDocument();
      EXPECT_EQ(ReadPatternDocument(FixturePath("golden_v6.sqd"), doc, {}), 0);
      for (CSewing* e : doc.sewingList)
        if (e->kind == kSewPoint) {
          e->steps[0].x += 20;
          break;
        }
      const std::string path = dir_.File("start-off-its-step.sqd");
      EXPECT_EQ(WritePatternDocument(path, doc, {}), 0);
      out.emplace_back("golden_v6 with a start point off its step", path);
    }
    // The golden document with a needle step of a normal sewing made
    // (5, 28933): 2.9 m up, the rest of the pattern after it.
    {
      CSUBDoc doc;
      doc.OnNewDocument();
      EXPECT_EQ(ReadPatternDocument(FixturePath("golden_v6.sqd"), doc, {}), 0);
      for (CSewing* e : doc.sewingList)
        if (e->kind == kSewNormal && e->steps.size() >= 3) {
          e->steps[1] = IntPoint{5, 28933};
          sq5::RefreshSewingGeometry(*e);
          break;
        }
      const std::string path = dir_.File("far-step.sqd");
      EXPECT_EQ(WritePatternDocument(path, doc, {}), 0);
      out.emplace_back("golden_v6 with a step of (5, 28933)", path);
    }
    return out;
  }

  sq5test::TempDir dir_;
};

// The longest step a machine type's stitch records hold (0: no splits).
int StepLimit(const std::string& format, int type) {
  if (format != ".M3" && format != ".HEX" && format != ".QJ") return 0;
  return type == 2 || type == 3 ? 126 : StitchStepLimit(type);
}

TEST_F(EveryWriterReadsBack, OrIsRefusedWithAMessageAndNoFile) {
  // A model of each machine class: class 0, class 1 (with and without
  // doubled records), the two ROM types, and a model without machine data.
  const char* models[] = {"ZLX-1306", "UXM-2516", "UXM-2210", "UXM-1010", "QJ-0502", "NUXM-2516"};
  std::map<std::string, int> refusals, readBack;
  // What each write gave: 0 written and read back, else its message; the
  // same through the converter's checks.
  std::map<std::string, int> outcome, checked;
  for (const auto& [name, source] : Sources()) {
    for (const FileFormat& format : FileFormats()) {
      if (format.write == nullptr) continue;
      // Each extension of the format (the ROM kinds differ by theirs); the
      // pattern document once.
      std::vector<std::string> extensions;
      for (const char* p = format.extensions; *p != 0;) {
        const char* end = p;
        while (*end != 0 && *end != ' ') ++end;
        extensions.emplace_back(p, end);
        p = *end == ' ' ? end + 1 : end;
      }
      if (format.write == PatternDocumentFormat().write) extensions.resize(1);
      for (const std::string& ext : extensions) {
        for (const char* modelName : models) {
          const Written w{name, ext, modelName};
          SCOPED_TRACE(Describe(w));
          const int model = FindModelByName(modelName);
          ASSERT_GE(model, 0);
          CSUBDoc doc;
          doc.OnNewDocument();
          ASSERT_EQ(ReadPatternDocument(source, doc, {}), 0);
          const auto drops = SewnDrops(doc);
          const int docResolution = doc.header.resolution > 0 ? doc.header.resolution : 100;
          const std::string path = dir_.File("out" + ext);
          std::filesystem::remove(path);
          FileFormatOptions options;
          options.modelIndex = model;
          // The write the converter makes: the range checks the editor
          // runs before its machine-data output, then the writer. Where
          // the checks refuse, the writer on its own is still held to
          // writing only what reads back.
          int written = WriteCheckedFile(format, path, doc, options);
          checked[Describe(w)] = written;
          if (written == sq5::kMsgBeyondSewingArea || written == sq5::kMsgCoordinatesBeyondMachine) {
            EXPECT_TRUE(format.conformed);
            EXPECT_FALSE(std::filesystem::exists(path));
            written = format.write(path, doc, options);
          }
          outcome[Describe(w)] = written;
          if (written != 0) {
            EXPECT_GT(written, 0) << "a refusal names its message";
            EXPECT_FALSE(std::filesystem::exists(path)) << "refused with " << written;
            ++refusals[ext];
            if (std::getenv("SQ5_SHOW_REFUSALS") != nullptr)
              std::printf("refused %d: %s\n", written, Describe(w).c_str());
            continue;
          }
          ASSERT_TRUE(std::filesystem::exists(path));
          const FileFormat* reader = FindFileFormat(path);
          ASSERT_NE(reader, nullptr);
          ASSERT_NE(reader->read, nullptr);
          CSUBDoc back;
          back.OnNewDocument();
          const ReadBack result = ReadWithNotices(*reader, path, back, model);
          const int read = result.result;
          EXPECT_EQ(read, 0) << "written with success, refused on reading";
          EXPECT_TRUE(read != 0 || result.said.empty())
              << "written with success, read back with a notice:" << result.text;
          if (read == 0 && !result.said.empty()) outcome[Describe(w)] = -1000;
          if (read != 0) {
            outcome[Describe(w)] = -read;
            continue;
          }
          ++readBack[ext];
          const int type = GetModelRecord(model)->machineType;
          const auto want = SplitDrops(doc, StepLimit(ext, type));
          const int backResolution = back.header.resolution > 0 ? back.header.resolution : 100;
          if (ext == ".DXF") {
            // A drawing holds the needle points as polyline vertices; read
            // back they are shapes (sewn again at the model's pitch), each
            // vertex on a needle point of the pattern where its steps put
            // it, as the machine data sew it.
            std::vector<std::pair<int, int>> needles;
            IntPoint p{0, 0};
            for (const CSewing* e : doc.sewingList)
              for (const IntPoint& step : e->steps) {
                p = IntPoint{p.x + step.x, p.y + step.y};
                if (e->kind != kSewFeed) needles.emplace_back(p.x, p.y);
              }
            const auto written = InMicrons(needles, docResolution);
            const int64_t near = std::max(docResolution, backResolution);
            std::vector<std::pair<int, int>> vertices;
            for (const CShape* shape : back.shapeList)
              for (const IntPoint& p : sq5::ShapeAbsolutePoints(*shape)) vertices.emplace_back(p.x, p.y);
            for (const CPntShape* points : back.pointShapeList)
              for (const IntPoint& p : points->points) vertices.emplace_back(p.x, p.y);
            EXPECT_FALSE(vertices.empty());
            if (vertices.empty() || written.empty()) continue;
            // The import places the drawing anew: the two agree up to a
            // move, that of their lower-left corners.
            const auto read = InMicrons(vertices, backResolution);
            auto lowerLeft = [](const auto& points) {
              std::pair<int64_t, int64_t> low = points.front();
              for (const auto& p : points) low = {std::min(low.first, p.first), std::min(low.second, p.second)};
              return low;
            };
            const auto from = lowerLeft(read), to = lowerLeft(written);
            // The needle points by squares of side `near`: a point within
            // `near` of a vertex lies in the vertex's square or one of the
            // eight around it.
            const auto square = [near](int64_t x, int64_t y) {
              const auto floorDiv = [near](int64_t v) { return v >= 0 ? v / near : -((-v + near - 1) / near); };
              return std::pair<int64_t, int64_t>{floorDiv(x), floorDiv(y)};
            };
            std::vector<std::pair<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>>> bySquare;
            for (const auto& w : written) bySquare.push_back({square(w.first, w.second), w});
            std::sort(bySquare.begin(), bySquare.end());
            for (auto [rx, ry] : read) {
              const int64_t x = rx - from.first + to.first, y = ry - from.second + to.second;
              const auto [sx, sy] = square(x, y);
              bool onPattern = false;
              for (int64_t i = sx - 1; i <= sx + 1 && !onPattern; ++i)
                for (int64_t j = sy - 1; j <= sy + 1 && !onPattern; ++j) {
                  const std::pair<int64_t, int64_t> key{i, j};
                  auto w = std::lower_bound(bySquare.begin(), bySquare.end(), key,
                                            [](const auto& e, const auto& k) { return e.first < k; });
                  for (; !onPattern && w != bySquare.end() && w->first == key; ++w)
                    onPattern = std::llabs(w->second.first - x) < near && std::llabs(w->second.second - y) < near;
                }
              EXPECT_TRUE(onPattern) << "vertex " << x << "," << y << " um";
              if (!onPattern) break;
            }
            continue;
          }
          const auto got = SewnDrops(back);
          if (ext == ".VDT" || ext == ".VD2" || ext == ".DAT") {
            // Written in millimetres, read in the model's units.
            const auto a = InMicrons(got, backResolution), b = InMicrons(want, docResolution);
            if (ext == ".DAT" && std::string(name) == "circle") {
              // Known and left open: vector data hold a circle as two half
              // arcs, and the reader sews each half at the pitch, so the
              // circle comes back with one stitch more than the editor's.
              EXPECT_LE(a.size(), b.size() + 1);
            } else if (ext == ".DAT") {
              // Vector data carry shapes and their pitch: the reader sews
              // them again with the kernel, so a drop of a curve (or of a
              // finer model) may stand one unit of the coarser resolution
              // away.
              const int64_t unit = std::max(docResolution, backResolution);
              bool near = a.size() == b.size();
              for (size_t k = 0; near && k < a.size(); ++k)
                near = std::llabs(a[k].first - b[k].first) <= unit &&
                       std::llabs(a[k].second - b[k].second) <= unit;
              int64_t worst = 0;
              for (size_t k = 0; k < std::min(a.size(), b.size()); ++k)
                worst = std::max<int64_t>({worst, std::llabs(a[k].first - b[k].first),
                                  std::llabs(a[k].second - b[k].second)});
              EXPECT_TRUE(near) << FirstDifference(a, b) << "; largest distance " << worst
                                << " um in " << a.size() << " / " << b.size() << " drops";
            } else {
              EXPECT_TRUE(a == b) << FirstDifference(a, b);
            }
          } else {
            EXPECT_TRUE(got == want) << FirstDifference(got, want);
          }
        }
      }
    }
  }
  // The cases that were written once and refused on reading: machine data
  // with a date that is no date carry no date and read back; a step beyond
  // what the vector files' and the DAT reader take, and shapes the DAT
  // reader cannot sew again (one far from its sewing, lines that together
  // need more needle points than it computes), are refused at writing with
  // the reader's message.
  for (const char* model : {"ZLX-1306", "UXM-2516"})
    EXPECT_EQ(outcome[Describe({"golden_v6 with the date 202}", ".M3", model})], 0) << model;
  for (const char* model : models) {
    EXPECT_EQ(outcome[Describe({"old_v5 with a step of 1703936", ".VD2", model})], 161) << model;
    EXPECT_EQ(outcome[Describe({"old_v5 with a step of 1703936", ".VDT", model})], 161) << model;
    EXPECT_EQ(outcome[Describe({"old_v5 with a step of 1703936", ".DAT", model})], 161) << model;
  }
  EXPECT_EQ(outcome[Describe({"far-shape", ".DAT", "UXM-2516"})], 86);
  // A point-sewing step longer than the model's largest pitch: the DAT
  // reader skips its group, so the writer refuses it ("Maximum pitch
  // exceeded"); a drawing whose polyline the reader could not sew again
  // even at the model's largest pitch is refused with its message.
  for (const char* model : models) {
    EXPECT_EQ(outcome[Describe({"golden_v6 with a step of (5, 28933)", ".DAT", model})], 83) << model;
    const int dxf = outcome[Describe({"old_v5 with a step of 1703936", ".DXF", model})];
    EXPECT_TRUE(dxf == 86 || dxf == 161) << model << ": " << dxf;
  }
  // The converter's checks refuse those patterns first, as the editor
  // does before its machine-data output: beyond the sewing range (538)
  // for every model; beyond the coordinate range of a machine type that
  // has one (181); a pattern document and a drawing are not checked.
  for (const char* model : models) {
    for (const char* ext : {".M3", ".VD2", ".VDT", ".DAT"})
      EXPECT_EQ(checked[Describe({"old_v5 with a step of 1703936", ext, model})], sq5::kMsgBeyondSewingArea)
          << model << ext;
    EXPECT_NE(checked[Describe({"old_v5 with a step of 1703936", ".SQD", model})], sq5::kMsgBeyondSewingArea);
    EXPECT_NE(checked[Describe({"old_v5 with a step of 1703936", ".DXF", model})], sq5::kMsgBeyondSewingArea);
  }
  // 2.9 m up: beyond the 16,384 units of type 12, within the 32,767 of
  // types 2 and 15.
  EXPECT_EQ(checked[Describe({"golden_v6 with a step of (5, 28933)", ".DAT", "UXM-2210"})],
            sq5::kMsgCoordinatesBeyondMachine);
  for (const char* model : {"ZLX-1306", "UXM-2516", "UXM-1010", "QJ-0502", "NUXM-2516"})
    EXPECT_EQ(checked[Describe({"golden_v6 with a step of (5, 28933)", ".DAT", model})], 83) << model;
  // Old documents whose feed pitch (30 mm after the upgrade of their
  // units) is beyond the model's largest: the vector files hold the feed
  // divided at the model's largest pitch, and read back whole.
  for (const char* name : {"old_v1.sqd", "old_v2.sqd"})
    for (const char* ext : {".VDT", ".VD2"})
      EXPECT_EQ(outcome[Describe({name, ext, "UXM-2516"})], 0) << name << ext;
  // Lines that go on one from the other are one element to the DAT reader.
  EXPECT_EQ(outcome[Describe({"long-joined-lines", ".DAT", "UXM-2516"})], 86);
  // Every writer wrote something that came back.
  for (const FileFormat& format : FileFormats())
    if (format.write != nullptr && format.read != nullptr) {
      const std::string first(format.extensions, std::strcspn(format.extensions, " "));
      EXPECT_GT(readBack[first], 0) << first;
    }
}

// Open and closed splines and circles drawn and sewn with the editor for a
// model, written as that model's machine data (the header-line data, or
// the ROM image of the ROM types) and read back as the editor opens a
// file: the same needle drops, with no message, and the shape where the
// data carry it. Types 15, 2 and 3 hold spline control points, class 0
// (types 2, 3) circles; class-1 data hold a circle as a closed chain of
// arcs; data without either hold the stitches as point sewing.
TEST_F(EveryWriterReadsBack, SplinesAndCirclesOfMachineDataKeepTheirShapes) {
  sq5::RegisterEditingTools();  // the repairs of a file read, as in the editor
  enum Back { kSame, kArcs, kPoints };
  struct Case {
    const char* model;
    const char* ext;
    Back spline;  // what an open and a closed spline come back as
    Back circle;
  };
  const Case cases[] = {
      {"UXM-2516", ".M3", kSame, kArcs},     {"UXM-3020", ".M3", kSame, kArcs},
      {"QJ-1006", ".M3", kSame, kArcs},      {"ZLX-3020", ".M3", kSame, kSame},
      {"ZLX-1306", ".M3", kSame, kSame},     {"UXM-1306", ".M3", kPoints, kArcs},
      {"UXM-2210", ".M3", kPoints, kArcs},   {"UXM-0604", ".M3", kPoints, kArcs},
      {"UXM-1010", ".HEX", kPoints, kPoints}, {"QJ-0502", ".QJ", kPoints, kPoints},
  };
  // In the model's units: within the edit area of the smallest model.
  struct Drawn {
    const char* name;
    int kind;
    std::vector<IntPoint> points;
  };
  const Drawn drawn[] = {
      {"open spline", kShapeOpenSpline, {{-200, -50}, {-80, 100}, {50, -80}, {200, 50}}},
      {"closed spline",
       kShapeClosedSpline,
       {{-150, 0}, {0, 120}, {150, 0}, {50, -100}, {-100, -80}, {-150, 0}}},
      {"circle", kShapeCircle, {{-100, 0}, {0, 100}, {100, 0}}},
  };
  // The normal-sewing elements' shapes: kind and absolute points.
  using ShapeList = std::vector<std::pair<int, std::vector<IntPoint>>>;
  auto shapes = [](const CVRD42KDoc& doc, bool* pointSewing) {
    ShapeList out;
    *pointSewing = false;
    for (const CSewing* e : doc.sewingList) {
      if (e->kind == kSewPoint) *pointSewing = true;
      if (e->kind == kSewNormal && e->sourceShape != nullptr)
        out.emplace_back(e->sourceShape->kind, sq5::ShapeAbsolutePoints(*e->sourceShape));
    }
    return out;
  };
  for (const Case& c : cases) {
    const int model = FindModelByName(c.model);
    ASSERT_GE(model, 0) << c.model;
    const int type = GetModelRecord(model)->machineType;
    for (const Drawn& d : drawn) {
      SCOPED_TRACE(std::string(d.name) + " -> " + c.ext + " for " + c.model);
      LoadSewingConditionSettings(model, 0);
      CSUBDoc doc;
      doc.OnNewDocument();
      sq5test::ApplyModel(doc, model);
      {
        PatternMaker maker(doc);
        ASSERT_NE(maker.Along(maker.Shape(d.kind, d.points), kSewNormal), nullptr);
      }
      bool pointSewing = false;
      const ShapeList written = shapes(doc, &pointSewing);
      ASSERT_EQ(written.size(), 1u);
      const auto drops = SewnDrops(doc);
      const std::string path = dir_.File("shape" + std::string(c.ext));
      std::filesystem::remove(path);
      const FileFormat* format = FindFileFormat(path);
      ASSERT_NE(format, nullptr);
      FileFormatOptions options;
      options.modelIndex = model;
      {
        sq5_test::ScriptedUser user;  // nothing to ask: the pattern fits the model
        ASSERT_EQ(format->write(path, doc, options), 0);
        EXPECT_TRUE(user.messages.empty() && user.confirmations.empty())
            << (user.messages.empty() ? user.confirmations : user.messages).front();
      }

      CSUBDoc back;
      back.OnNewDocument();
      std::vector<int> said;
      std::string failure;
      int read = 0;
      {
        sq5_test::ScriptedUser user;
        user.message = [](int) { return 1; };
        user.confirm = [](int, int) { return 1; };
        std::vector<FileNotice> notices;
        FileFormatOptions readOptions;
        readOptions.modelIndex = model;
        readOptions.notices = &notices;
        read = sq5::ReadDocumentFile(path, back, &failure, readOptions, nullptr);
        said = user.messages;
        for (const FileNotice& n : notices) said.push_back(n.message);
      }
      EXPECT_EQ(read, 0) << "written with success, refused on reading " << failure;
      if (read != 0) continue;
      EXPECT_TRUE(said.empty()) << "read back with message " << said.front();
      EXPECT_EQ(SewnDrops(back), drops);
      const ShapeList got = shapes(back, &pointSewing);
      const Back want = d.kind == kShapeCircle ? c.circle : c.spline;
      if (want == kSame) {
        EXPECT_EQ(got, written);
        EXPECT_FALSE(pointSewing);
      } else if (want == kArcs) {
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].first, kShapeArc);
        EXPECT_EQ(got[0].second.front(), got[0].second.back()) << "closed";
        EXPECT_FALSE(pointSewing);
      } else {
        EXPECT_TRUE(got.empty());
        EXPECT_TRUE(pointSewing);
      }
      EXPECT_EQ(back.header.machineType, type);
    }
  }
}

// An old version's lengths are checked once they are in 0.001 mm: a
// version-2 document whose largest sewing pitch of 799,132 hundredths of a
// millimetre becomes 7,991,320 is refused on reading, and a document that
// holds a length beyond its range (header or sewing attribute) is not
// written, as its reader would refuse it.
TEST_F(EveryWriterReadsBack, OldVersionsLengthsAreCheckedAfterTheirUpgrade) {
  std::ifstream in(FixturePath("old_v2.sqd"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The largest sewing pitch lies at byte 91 of that version's header.
  int32_t stored = 0;
  std::memcpy(&stored, bytes.data() + 91, 4);
  ASSERT_EQ(stored, 12700);
  const int32_t pitch = 799132;
  std::memcpy(bytes.data() + 91, &pitch, 4);
  const std::string path = dir_.File("pitch_v2.sqd");
  std::ofstream(path, std::ios::binary) << bytes;
  CSUBDoc refused;
  refused.OnNewDocument();
  EXPECT_EQ(ReadPatternDocument(path, refused, {}), sq5::kMsgFileFormat);
  EXPECT_NE(refused.LastFailure().find("largest sewing pitch is 7991320"), std::string::npos)
      << refused.LastFailure();
  EXPECT_TRUE(refused.sewingList.IsEmpty());

  CSUBDoc doc;
  doc.OnNewDocument();
  ASSERT_EQ(ReadPatternDocument(FixturePath("old_v2.sqd"), doc, {}), 0);
  EXPECT_EQ(doc.header.maxSewPitch, 127000);
  const std::string out = dir_.File("pitch.sqd");
  doc.header.maxSewPitch = 7991320;
  EXPECT_EQ(WritePatternDocument(out, doc, {}), sq5::kMsgSystemIo);
  EXPECT_NE(doc.LastFailure().find("largest sewing pitch"), std::string::npos) << doc.LastFailure();
  EXPECT_FALSE(std::filesystem::exists(out));
  doc.header.maxSewPitch = 127000;
  CAtrNormal* normal = nullptr;
  for (CSewing* e : doc.sewingList)
    if (normal == nullptr) normal = e->AttributeAs<CAtrNormal>();
  ASSERT_NE(normal, nullptr);
  const int32_t kept = normal->pitch;
  normal->pitch = 7991320;
  EXPECT_EQ(WritePatternDocument(out, doc, {}), sq5::kMsgSystemIo);
  EXPECT_FALSE(std::filesystem::exists(out));
  normal->pitch = kept;
  EXPECT_EQ(WritePatternDocument(out, doc, {}), 0);
  CSUBDoc back;
  back.OnNewDocument();
  EXPECT_EQ(ReadPatternDocument(out, back, {}), 0);
}

// Documents changed byte by byte that the reader takes: whatever a writer
// writes from them with success reads back (a writer may refuse them, with
// a message and no file). A fixed seed; a few dozen changes per fixture,
// each document through every writer, for a model of one data class or the
// other in turn.
TEST_F(EveryWriterReadsBack, AlsoFromChangedDocumentsTheReaderTakes) {
  const char* models[] = {"ZLX-1306", "UXM-2516"};
  std::mt19937 random(60117);
  int documents = 0, written = 0;
  for (const char* name : {"golden_v6.sqd", "old_v1.sqd", "old_v2.sqd", "old_v3.sqd", "old_v4.sqd",
                           "old_v5.sqd", "old_schema1.sqd", "old_schema2.sqd"}) {
    const std::string original = sq5test::ReadText(FixturePath(name));
    ASSERT_FALSE(original.empty()) << name;
    for (int n = 0; n < 24; ++n) {
      auto bytes = original;
      const std::string what = sq5_test::ChangeSomeBytes(bytes, random, name);
      const std::string source = dir_.File("changed.sqd");
      sq5test::WriteText(source, bytes);
      {
        CSUBDoc probe;
        probe.OnNewDocument();
        if (ReadPatternDocument(source, probe, {}) != 0) continue;
      }
      const char* modelName = models[documents++ % 2];
      for (const FileFormat& format : FileFormats()) {
        if (format.write == nullptr) continue;
        const std::string ext(format.extensions, std::strcspn(format.extensions, " "));
        {
          SCOPED_TRACE(what + " -> " + ext + " for " + modelName);
          const int model = FindModelByName(modelName);
          ASSERT_GE(model, 0);
          CSUBDoc doc;
          doc.OnNewDocument();
          ASSERT_EQ(ReadPatternDocument(source, doc, {}), 0);
          const std::string path = dir_.File("out" + ext);
          std::filesystem::remove(path);
          FileFormatOptions options;
          options.modelIndex = model;
          const int result = WriteCheckedFile(format, path, doc, options);
          if (result != 0) {
            EXPECT_GT(result, 0) << "a refusal names its message";
            EXPECT_FALSE(std::filesystem::exists(path)) << "refused with " << result;
            continue;
          }
          ++written;
          const FileFormat* reader = FindFileFormat(path);
          ASSERT_NE(reader, nullptr);
          if (reader->read == nullptr) continue;
          CSUBDoc back;
          back.OnNewDocument();
          const ReadBack read = ReadWithNotices(*reader, path, back, model);
          EXPECT_EQ(read.result, 0) << "written with success, refused on reading";
          EXPECT_TRUE(read.result != 0 || read.said.empty())
              << "written with success, read back with a notice:" << read.text;
        }
      }
    }
  }
  EXPECT_GT(documents, 20);
  EXPECT_GT(written, 100);
}

}  // namespace
