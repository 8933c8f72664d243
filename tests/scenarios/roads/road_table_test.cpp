// Every road a pattern takes out of the editor and back in, as a pattern
// maker takes it in the real editor (played by sq5-replay): each pattern of
// the table is written through a way out (Save As of each kind, the DXF
// output, the machine-data writes to the hard disk, the floppy and the media
// card, a ROM image) and read back through every way in to it (File > Open,
// the start window's Open, the machine-data read of the device, the
// preview's Open, the start window's read), and what comes back is compared
// with what was written in all that the way out carries: a pattern document
// carries everything; machine data and ROM images the needle points (long
// steps split as their records split them), the commands at the points they
// hang at and the curves the stitches follow (arcs, splines, circles);
// vector files the same; sewing-standard vector data the curves and the
// commands, the stitches sewn again from the shapes; a drawing the stitches
// as lines; parameter data of the template models the template (its values
// and the stitches its generator makes of them).
//
// One row (a pattern through one way out, with all its ways in) is one
// test. Rows that do not come back whole today are listed in
// KnownFailingRows() with the reason; such a row fails when it comes back
// whole, so that the list shrinks with the fixes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/file_formats.h"
#include "editing/shapes.h"
#include "machinedata/class1.h"
#include "machinedata/file_formats.h"
#include "tests/support/pattern_maker.h"
#include "tests/support/scripted_providers.h"
#include "view/editing_services.h"

namespace {

namespace fs = std::filesystem;
using Drops = std::vector<std::pair<int, int>>;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command line on the offscreen platform; its exit status (-1 when
// it did not exit) and what it printed.
int RunProgram(const std::string& command, std::string* output) {
  const std::string line =
      "QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 " + command + " 2>&1";
  output->clear();
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) *output += buffer;
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- the patterns ---------------------------------------------------------------

// What a way out carries back.
enum class Carries {
  kEverything,      // a pattern document
  kNeedlePoints,    // machine data, ROM images, vector files
  kShapes,          // sewing-standard vector data: shapes sewn again
  kLines,           // a drawing: the stitches as polylines
  kTemplate,        // parameter data of a template model
};

enum class Kind { kKinds, kCurves, kButtonhole, kButton };

struct Pattern {
  const char* name;
  const char* model;
  Kind kind;
};

// A point given in 0.1 mm, in the units of a resolution.
IntPoint At(int x, int y, int resolution) { return {x * 100 / resolution, y * 100 / resolution}; }

// Every kind of sewing the tools make (normal, zigzag, staggered, satin,
// area tatami, point sewing, feeds), an arc, and commands: a second origin
// at the start, a stop and a thread trim on the arc's sewing. Within 20 x
// 9 mm of the origin, so that it fits every model of the table.
void BuildKinds(sq5test::PatternMaker& m, int r) {
  m.Command(nullptr, -1, kCmdSecondOrigin);
  m.Line({At(-200, -80, r), At(-120, -80, r), At(-120, -40, r)});
  m.Feed(At(-100, -80, r));
  m.Line({At(-100, -80, r), At(-20, -80, r)}, kSewZigzag);
  m.Feed(At(0, -80, r));
  m.Line({At(0, -80, r), At(80, -80, r)}, kSewStaggered);
  m.Feed(At(100, -80, r));
  m.Satin({At(100, -80, r), At(180, -80, r), At(180, -60, r), At(100, -60, r)});
  m.Feed(At(-200, -20, r));
  m.Tatami({At(-200, -20, r), At(-140, -20, r), At(-140, 20, r), At(-200, 20, r), At(-200, -20, r)},
           At(-200, -20, r), At(-140, -20, r));
  m.Feed(At(-120, 0, r));
  m.Through(kSewPoint, {At(-120, 0, r), At(-100, 0, r), At(-100, 20, r)});
  m.Feed(At(-80, 0, r));
  CSewing* arc = m.Along(m.Shape(kShapeArc, {At(-80, 0, r), At(-50, 30, r), At(-20, 0, r)}), kSewNormal);
  if (arc == nullptr) return;
  m.Command(arc, arc->needleCount / 2, kCmdStop);
  m.Command(arc, arc->needleCount - 1, kCmdThreadTrim);
}

// An open and a closed spline and a circle, sewn along, as the shape
// tools make them.
void BuildCurves(sq5test::PatternMaker& m, int r) {
  m.Feed(At(-150, 0, r));
  m.Along(m.Shape(kShapeOpenSpline, {At(-150, 0, r), At(-120, 40, r), At(-90, 0, r), At(-60, 40, r)}),
          kSewNormal);
  m.Feed(At(-30, 0, r));
  // Closed as the spline tool closes it: its first point again at its end.
  m.Along(m.Shape(kShapeClosedSpline, {At(-30, 0, r), At(0, 40, r), At(30, 0, r), At(-30, 0, r)}),
          kSewNormal);
  m.Feed(At(60, 0, r));
  m.Along(m.Shape(kShapeCircle, {At(60, 0, r), At(90, 30, r), At(120, 0, r)}), kSewNormal);
}

// --- the ways out and in -----------------------------------------------------------

enum class Device { kNone, kHardDisk, kFloppy, kMedia };

struct WayOut {
  const char* name;
  Carries carries;
  Device device = Device::kNone;
  const char* extension = "";  // a file: its extension
  const char* type = "";       // ... and the file type chosen in Save As
  int entry = -1;              // a device: the data kind written (its list entry)
  const char* readKind = "";   // ... and read
};

const char* DeviceName(Device d) {
  return d == Device::kHardDisk ? "hd" : d == Device::kFloppy ? "fd" : "media";
}
const char* DeviceCommand(Device d, bool output) {
  if (d == Device::kHardDisk) return output ? "HdOutput" : "HdInput";
  if (d == Device::kFloppy) return output ? "FdOutput" : "FdInput";
  return output ? "MediaOutput" : "MediaInput";
}

struct Row {
  Pattern pattern;
  WayOut out;
  std::string Name() const {
    std::string name = std::string(pattern.name) + "_" + pattern.model + "_" + out.name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.Name(); }

// The rows that do not come back whole today, and why. A row is taken off
// when its fix is in (the test then says so).
const std::map<std::string, std::string>& KnownFailingRows() {
  static const std::map<std::string, std::string> rows = {};
  return rows;
}

// The pattern number written to and read from the devices.
constexpr int kNumber = 3;

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const WayOut sqd{"SaveAs_SQD", Carries::kEverything, Device::kNone, ".SQD", "Pattern files"};
  // Every kind of way out for a model of class 1.
  for (Kind kind : {Kind::kKinds, Kind::kCurves}) {
    const Pattern p{kind == Kind::kKinds ? "kinds" : "curves", "UXM-2516", kind};
    for (const WayOut& out :
         {sqd, WayOut{"SaveAs_M3", Carries::kNeedlePoints, Device::kNone, ".M3", "Machine data"},
          WayOut{"SaveAs_VDT", Carries::kNeedlePoints, Device::kNone, ".VDT", "Vector files"},
          WayOut{"SaveAs_VD2", Carries::kNeedlePoints, Device::kNone, ".VD2", "Vector-2 files"},
          WayOut{"SaveAs_DAT", Carries::kShapes, Device::kNone, ".DAT", "Sewing standard vector data"},
          WayOut{"DXF", Carries::kLines, Device::kNone, ".DXF"},
          WayOut{"HD", Carries::kNeedlePoints, Device::kHardDisk, "", "", 0, "UXM/QJ(FD)"},
          WayOut{"FD", Carries::kNeedlePoints, Device::kFloppy, "", "", 0, "UXM/QJ(FD)"},
          WayOut{"MEDIA", Carries::kNeedlePoints, Device::kMedia, "", "", 0, "UXM/QJ(FD)"}})
      rows.push_back({p, out});
    // Class 0, and the two kinds of ROM image.
    for (const auto& [model, out] :
         {std::pair{"ZLX-1306", WayOut{"SaveAs_M3", Carries::kNeedlePoints, Device::kNone, ".M3", "ZLX data"}},
          std::pair{"ZLX-1306", WayOut{"HD", Carries::kNeedlePoints, Device::kHardDisk, "", "", 4, "ZLX"}},
          std::pair{"UXM-1010", WayOut{"SaveAs_HEX", Carries::kNeedlePoints, Device::kNone, ".HEX", "UXM11 data"}},
          std::pair{"UXM-1010", WayOut{"HD", Carries::kNeedlePoints, Device::kHardDisk, "", "", 1, "UXM11"}},
          std::pair{"QJ-0502", WayOut{"SaveAs_QJ", Carries::kNeedlePoints, Device::kNone, ".QJ", "QJ data"}},
          std::pair{"QJ-0502", WayOut{"FD", Carries::kNeedlePoints, Device::kFloppy, "", "", 3, "QJ"}}})
      rows.push_back({Pattern{p.name, model, kind}, out});
  }
  // A template of each family through every way out of its parameter data.
  for (const Pattern& p : {Pattern{"buttonhole", "KFN-2630", Kind::kButtonhole},
                           Pattern{"button", "YVK-514", Kind::kButton}})
    for (const WayOut& out :
         {sqd,
          WayOut{"SaveAs_DAT", Carries::kTemplate, Device::kNone, ".DAT", "Sewing standard parameter data"},
          WayOut{"HD", Carries::kTemplate, Device::kHardDisk, "", "", 8, "Sewing standard format"},
          WayOut{"FD", Carries::kTemplate, Device::kFloppy, "", "", 8, "Sewing standard format"},
          WayOut{"MEDIA", Carries::kTemplate, Device::kMedia, "", "", 8, "Sewing standard format"}})
      rows.push_back({p, out});
  return rows;
}

// --- the script of a row -----------------------------------------------------------

class Script {
 public:
  explicit Script(const fs::path& folder) : folder_(folder) {}

  void Line(const std::string& line) { text_ += line + "\n"; }
  // A command that reads or opens another pattern: the pattern being edited
  // is not saved.
  void Replacing() {
    if (modified_) Line("answer no");
    modified_ = false;
  }
  void Modified(bool modified) { modified_ = modified; }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  const std::string& text() const { return text_; }

 private:
  fs::path folder_;
  std::string text_;
  bool modified_ = false;
};

// A way in: its name and the snapshot of what it read.
struct WayIn {
  std::string name;
  std::string snapshot;
  std::string parameters;  // template: its parameter data written again
};

bool IsTemplate(Kind k) { return k == Kind::kButtonhole || k == Kind::kButton; }

// The lines that answer what follows a read: the input model of a drawing
// and of vector data, the preview of a drawing, the template dialog of
// parameter data (its OK makes the template of the values read).
void AfterRead(Script& s, const Row& row) {
  if (row.out.carries == Carries::kShapes || row.out.carries == Carries::kLines) s.Line("dialog ok");
  if (row.out.carries == Carries::kLines) s.Line("dialog ok");
}

class Roads : public sq5test::MachineDataTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    sq5_test::ResetProviders();
    sq5::InstallEditingServices();
    char pattern[] = "/tmp/sq5-roads-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    for (const char* f : {"hd", "fd", "media"}) fs::create_directories(folder_ / f);
  }
  void TearDown() override {
    if (std::getenv("SQ5_ROADS_KEEP") == nullptr) fs::remove_all(folder_);
    sq5_test::ResetProviders();
    MachineDataTest::TearDown();
  }

  // The pattern built with the editor's functions, as a pattern document.
  fs::path WritePattern(const Pattern& p) {
    const int model = FindModelByName(p.model);
    EXPECT_GE(model, 0) << p.model;
    LoadSewingConditionSettings(model, 0);
    CSUBDoc doc;
    doc.OnNewDocument();
    sq5test::ApplyModel(doc, model);
    {
      sq5test::PatternMaker maker(doc);
      if (p.kind == Kind::kKinds) BuildKinds(maker, g_Resolution);
      else BuildCurves(maker, g_Resolution);
    }
    doc.CopySettingsToHeader();
    const fs::path path = folder_ / "pattern.SQD";
    EXPECT_EQ(WritePatternDocument(path.string(), doc, {}), 0);
    return path;
  }

  // The script of the row; `ins` receives the ways in it plays.
  std::string MakeScript(const Row& row, std::vector<WayIn>* ins) {
    Script s(folder_);
    s.Line("setting HD HD_PATH " + s.Path("hd"));
    s.Line("setting DRIVES A " + s.Path("fd"));
    s.Line("setting DRIVES M " + s.Path("media"));
    s.Line("setting MEDIA MEDIA_DRIVE_WK 12");
    const Kind kind = row.pattern.kind;
    const bool isTemplate = IsTemplate(kind);
    // The pattern: a buttonhole of 16 mm, a button sewn with 14 passes,
    // made in their template dialogs; else the one built.
    if (kind == Kind::kButtonhole) s.Line("dialog ok ctl742=16");
    if (kind == Kind::kButton) s.Line("dialog ok ctl745=14");
    if (isTemplate) {
      s.Line(std::string("model ") + row.pattern.model);
      s.Modified(true);
    } else {
      s.Line("open " + WritePattern(row.pattern).string());
    }
    s.Line("snapshot " + s.Path("written.sqd"));
    if (isTemplate) {
      // Its parameter data as written, to compare with each way in.
      s.Line("save " + s.Path("written.DAT") + " \"Sewing standard parameter data\"");
      s.Modified(false);
    }
    // The way out. A model that asks whether to add thread trims before
    // its feeds (44), and then whether to add one at the last point of a
    // pattern that does not end with one (40: the curves, where the kinds
    // end with a trim), is answered No: the pattern is written as it is.
    const WayOut& out = row.out;
    const MachineModelRecord* model = GetModelRecord(FindModelByName(row.pattern.model));
    const bool asksForTrims = model != nullptr && model->trimBeforeFeedCheck == 1 &&
                              out.carries == Carries::kNeedlePoints;
    const bool asksForLastTrim = asksForTrims && kind != Kind::kKinds;
    const std::string trimQuestions = asksForLastTrim ? "44 40" : "44";
    if (asksForTrims) s.Line("answer no");
    if (asksForLastTrim) s.Line("answer no");
    std::string file;
    if (out.device == Device::kNone) {
      file = s.Path(std::string("out") + out.extension);
      if (out.carries == Carries::kLines) {
        s.Line("dialog ok fileNameEdit=" + file);
        s.Line("command DxfExport");
      } else {
        s.Line("save " + file + " \"" + out.type + "\"");
        s.Modified(false);
      }
    } else {
      // The kind's folder of the device is made on the way.
      s.Line("answer ok");
      s.Line("dialog ok ctl400=" + std::to_string(kNumber) + " ctl414=" + std::to_string(out.entry));
      s.Line(std::string("command ") + DeviceCommand(out.device, true));
      s.Line(asksForTrims ? "expect message " + trimQuestions + " 45" : "expect message 45");
    }
    if (asksForTrims && out.device == Device::kNone) s.Line("expect message " + trimQuestions);
    // The ways in.
    const auto wayIn = [&](const std::string& name) {
      const std::string n = std::to_string(ins->size());
      WayIn in{name, s.Path("in" + n + ".sqd"), isTemplate ? s.Path("in" + n + ".DAT") : ""};
      s.Line("snapshot " + in.snapshot);
      if (isTemplate) {
        s.Line("save " + in.parameters + " \"Sewing standard parameter data\"");
        s.Modified(false);
      }
      ins->push_back(in);
    };
    const std::string templateOk = isTemplate && out.carries == Carries::kTemplate ? "dialog ok" : "";
    const auto answerTemplate = [&] {
      if (!templateOk.empty()) s.Line(templateOk);
    };
    if (out.device == Device::kNone) {
      s.Replacing();
      AfterRead(s, row);
      answerTemplate();
      s.Line("open " + file);
      // A drawing read is held by nothing but the editor until it is saved.
      if (!templateOk.empty() || out.carries == Carries::kLines) s.Modified(true);
      wayIn("File > Open");
      s.Replacing();
      s.Line("launcher open " + file);
      AfterRead(s, row);
      answerTemplate();
      s.Line("command FileClose");
      if (!templateOk.empty() || out.carries == Carries::kLines) s.Modified(true);
      wayIn("the start window's Open");
      return s.text();
    }
    const std::string read = "dialog ok ctl400=" + std::to_string(kNumber) + " ctl414=\"" + out.readKind + "\"";
    s.Replacing();
    s.Line(read);
    answerTemplate();
    s.Line(std::string("command ") + DeviceCommand(out.device, false));
    if (!templateOk.empty()) s.Modified(true);
    wayIn(std::string("the read of ") + DeviceName(out.device));
    s.Replacing();
    s.Line(read + " ctl453=1");
    s.Line(std::string("command ") + DeviceCommand(out.device, false));
    s.Line("expect window PreviewBar218");
    answerTemplate();
    s.Line("press PreviewBar218 ctl720");
    if (!templateOk.empty()) s.Modified(true);
    wayIn("the preview's Open");
    s.Replacing();
    s.Line(std::string("launcher ") + DeviceName(out.device));
    s.Line(read);
    answerTemplate();
    s.Line("command FileClose");
    wayIn(std::string("the start window's read of ") + DeviceName(out.device));
    return s.text();
  }

  fs::path folder_;
};

// --- the comparisons ---------------------------------------------------------------

// The curves the sewing follows: the kinds of the arcs, splines and circles
// among the shapes, in order.
std::vector<int> Curves(const CVRD42KDoc& doc) {
  std::vector<int> kinds;
  for (const CShape* s : doc.shapeList)
    if (s->kind == kShapeArc || s->kind == kShapeCircle || s->kind == kShapeOpenSpline ||
        s->kind == kShapeClosedSpline)
      kinds.push_back(s->kind);
  return kinds;
}

// The curves of `written` as a way out brings them back: one without a
// circle (circlesAsArcs) writes a circle as its arcs about its centre,
// which come back as a closed chain of arcs.
std::vector<int> CarriedCurves(const CVRD42KDoc& written, bool circlesAsArcs) {
  std::vector<int> kinds = Curves(written);
  if (circlesAsArcs) std::replace(kinds.begin(), kinds.end(), int{kShapeCircle}, int{kShapeArc});
  return kinds;
}

// Every shape: its kind and its absolute points.
std::vector<std::pair<int, std::vector<IntPoint>>> Shapes(const CVRD42KDoc& doc) {
  std::vector<std::pair<int, std::vector<IntPoint>>> shapes;
  for (const CShape* s : doc.shapeList) shapes.emplace_back(s->kind, sq5::ShapeAbsolutePoints(*s));
  return shapes;
}

std::vector<int> SewingKinds(const CVRD42KDoc& doc) {
  std::vector<int> kinds;
  for (const CSewing* s : doc.sewingList) kinds.push_back(s->kind);
  return kinds;
}

std::string Listed(const std::vector<int>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) text += (i > 0 ? " " : "") + std::to_string(values[i]);
  return text + "]";
}

std::string DescribeCommands(const CVRD42KDoc& back, const CVRD42KDoc& written) {
  const auto describe = [](const CVRD42KDoc& doc) {
    std::string text;
    for (const auto& [kind, parameter, x, y] : sq5test::CommandsWithPlaces(doc))
      text += " " + std::to_string(kind) + (x == INT_MIN ? "@start" : "@" + std::to_string(x) + "," + std::to_string(y));
    return text;
  };
  return "commands (" + describe(back) + " for" + describe(written) + ")";
}

// Every drop of `got` lies within `near` units of the drop of `want` with
// the same index, and they have as many.
bool Near(const Drops& got, const Drops& want, int near) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::abs(got[i].first - want[i].first) > near || std::abs(got[i].second - want[i].second) > near)
      return false;
  return true;
}

// The vertices of the drawing's polylines each on a needle point of the
// pattern (the drawing is placed anew: both are compared from their
// lower-left corners).
bool LinesOnNeedles(const CVRD42KDoc& back, const CVRD42KDoc& written, std::string* why) {
  std::vector<IntPoint> needles, vertices;
  for (const CSewing* e : written.sewingList) {
    if (e->kind == kSewFeed) continue;
    IntPoint p = e->startPoint;
    for (size_t k = 0; k < e->steps.size(); ++k) {
      if (k > 0) p = IntPoint{p.x + e->steps[k].x, p.y + e->steps[k].y};
      needles.push_back(p);
    }
  }
  for (const CShape* s : back.shapeList)
    for (const IntPoint& p : sq5::ShapeAbsolutePoints(*s)) vertices.push_back(p);
  if (vertices.empty() || needles.empty()) {
    *why = "no lines read";
    return false;
  }
  const auto lowerLeft = [](const std::vector<IntPoint>& points) {
    IntPoint low = points.front();
    for (const IntPoint& p : points) low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    return low;
  };
  const IntPoint from = lowerLeft(vertices), to = lowerLeft(needles);
  const int near = std::max(written.header.resolution, back.header.resolution) /
                   std::max(std::min(written.header.resolution, back.header.resolution), 1);
  for (const IntPoint& v : vertices) {
    const IntPoint p{v.x - from.x + to.x, v.y - from.y + to.y};
    const bool on = std::any_of(needles.begin(), needles.end(), [&](const IntPoint& n) {
      return std::abs(n.x - p.x) <= near && std::abs(n.y - p.y) <= near;
    });
    if (!on) {
      *why = "vertex " + std::to_string(p.x) + "," + std::to_string(p.y) + " is on no needle point";
      return false;
    }
  }
  return true;
}

// What of the pattern `written` did not come back in `back` through a way
// out that carries `carries` (empty: everything it carries came back).
std::vector<std::string> Differences(const CVRD42KDoc& back, const CVRD42KDoc& written,
                                     const WayIn& in, const Row& row) {
  std::vector<std::string> lost;
  const int model = FindModelByName(row.pattern.model);
  const int type = model >= 0 ? GetModelRecord(model)->machineType : 0;
  const std::string ext = row.out.extension;
  const bool image = type == 11 || type == 16;
  const bool machineData = row.out.carries == Carries::kNeedlePoints && ext != ".VDT" && ext != ".VD2";
  const int limit = machineData ? (type == 2 || type == 3 ? 126 : StitchStepLimit(type)) : 0;
  const Drops want = sq5test::SplitDrops(written, limit), got = sq5test::SewnDrops(back);
  switch (row.out.carries) {
    case Carries::kEverything:
      if (Shapes(back) != Shapes(written)) lost.push_back("shapes");
      if (SewingKinds(back) != SewingKinds(written)) lost.push_back("sewing kinds");
      if (got != want) lost.push_back("needle points (" + sq5test::FirstDifference(got, want) + ")");
      if (sq5test::CommandsWithPlaces(back) != sq5test::CommandsWithPlaces(written))
        lost.push_back(DescribeCommands(back, written));
      break;
    case Carries::kNeedlePoints:
      // A ROM image holds the stitch section only: no curves.
      if (got != want) lost.push_back("needle points (" + sq5test::FirstDifference(got, want) + ")");
      if (sq5test::CommandsWithPlaces(back) != sq5test::CommandsWithPlaces(written))
        lost.push_back(DescribeCommands(back, written));
      if (!image) {
        // Class-1 data have no circle group.
        const std::vector<int> carried =
            CarriedCurves(written, type != 2 && type != 3 && ext != ".VDT" && ext != ".VD2");
        if (Curves(back) != carried)
          lost.push_back("curves (" + Listed(Curves(back)) + " for " + Listed(carried) + ")");
      }
      break;
    case Carries::kShapes: {
      // Sewing-standard vector data have no circle motion.
      const std::vector<int> carried = CarriedCurves(written, true);
      if (Curves(back) != carried)
        lost.push_back("curves (" + Listed(Curves(back)) + " for " + Listed(carried) + ")");
      if (sq5test::CommandsWithPlaces(back) != sq5test::CommandsWithPlaces(written))
        lost.push_back(DescribeCommands(back, written));
      // Sewn again from the shapes at their pitch: a drop may stand a unit
      // away.
      if (!Near(got, want, 1)) lost.push_back("needle points (" + sq5test::FirstDifference(got, want) + ")");
      break;
    }
    case Carries::kLines: {
      std::string why;
      if (!LinesOnNeedles(back, written, &why)) lost.push_back("lines (" + why + ")");
      break;
    }
    case Carries::kTemplate:
      if (got != want) lost.push_back("needle points (" + sq5test::FirstDifference(got, want) + ")");
      break;
  }
  if (!in.parameters.empty()) {
    // The template's values: its parameter data written again are those
    // written.
    const std::string original = ReadText(in.snapshot.substr(0, in.snapshot.rfind('/')) + "/written.DAT");
    if (original.empty() || ReadText(in.parameters) != original) lost.push_back("template values");
  }
  return lost;
}

TEST_P(Roads, BringBackWhatWasWritten) {
  const Row& row = GetParam();
  std::vector<WayIn> ins;
  const std::string text = MakeScript(row, &ins);
  const fs::path script = folder_ / "road.replay";
  std::ofstream(script) << text;
  std::string output;
  const int status = RunProgram(std::string(SQ5_BINARY_DIR "/bin/sq5-replay ") + script.string(), &output);
  std::vector<std::string> failures;
  if (status != 0) {
    // The replay's own lines (not the platform's notes).
    std::istringstream lines(output);
    std::string said;
    for (std::string line; std::getline(lines, line);)
      if (line.find(script.string()) != std::string::npos) said += line;
    failures.push_back("the road stopped: " + (said.empty() ? output : said));
  }
  CSUBDoc written;
  written.OnNewDocument();
  if (ReadPatternDocument((folder_ / "written.sqd").string(), written, {}) != 0) {
    failures.push_back("no pattern written");
  } else {
    for (const WayIn& in : ins) {
      CSUBDoc back;
      back.OnNewDocument();
      if (!fs::exists(in.snapshot)) continue;  // the road stopped before
      if (ReadPatternDocument(in.snapshot, back, {}) != 0) {
        failures.push_back(in.name + ": no pattern");
        continue;
      }
      std::string lost;
      for (const std::string& what : Differences(back, written, in, row)) lost += " " + what + ";";
      if (!lost.empty()) failures.push_back(in.name + " lost" + lost);
    }
  }
  std::string report;
  for (const std::string& f : failures) report += "\n  " + f;
  const auto known = KnownFailingRows().find(row.Name());
  if (known != KnownFailingRows().end()) {
    EXPECT_FALSE(failures.empty()) << row.Name() << " comes back whole now: take it off the known failing rows";
    if (!failures.empty()) std::printf("known failing (%s):%s\n", known->second.c_str(), report.c_str());
    return;
  }
  EXPECT_TRUE(failures.empty()) << row.Name() << ":" << report << "\n\nscript:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Table, Roads, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.Name(); });

}  // namespace
