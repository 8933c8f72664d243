// The program's own window for the benchmarks of what the user waits for
// in it (view_paint_bench, print_bench): its folder made with the build's
// language bundles, model table and helpers, a pattern file written there
// (the kind chosen on the command line), and the program started with it
// on the offscreen platform.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QSize>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "bench/plot_passes.h"
#include "bench/row_shapes.h"
#include "platform/memory_reuse.h"
#include "platform/message_box.h"
#include "platform/task_pool.h"
#include "shell/app_object.h"
#include "shell/main_frame.h"
#include "view/paint_state.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"

namespace sq5bench {

constexpr int kDropsPerElement = 1000;

// Rows of zigzag stitches, 1000 drops each, 20 units apart; each row has a
// trim command at its end.
inline std::unique_ptr<CVRD42KDoc> MakePattern(int drops) {
  auto doc = std::make_unique<CVRD42KDoc>();
  const int rows = drops / kDropsPerElement;
  IntPoint last{0, 0};
  for (int r = 0; r < rows; ++r) {
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->attribute = NewAtrNormal();
    s->needleCount = kDropsPerElement;
    const IntPoint start{0, r * 20};
    s->startPoint = start;
    s->steps.push_back({start.x - last.x, start.y - last.y});
    IntPoint p = start;
    for (int i = 1; i < kDropsPerElement; ++i) {
      const IntPoint step{20, (i % 2) != 0 ? 8 : -8};
      s->steps.push_back(step);
      p = {p.x + step.x, p.y + step.y};
    }
    s->pointCodes.assign(kDropsPerElement, 0);
    s->endPoint = p;
    s->minPoint = {0, start.y};
    s->maxPoint = {p.x, start.y + 8};
    last = p;
    doc->sewingList.AddTail(s);
    CMachine* c = NewMachine();
    c->kind = kCmdThreadTrim;
    c->owner = s;
    c->needleIndex = kDropsPerElement - 1;
    s->chainHeads.push_back(c);
    s->chainNeedleIndexes.push_back(kDropsPerElement - 1);
    s->commandPointCount = 1;
    doc->commandList.AddTail(c);
  }
  return doc;
}

// The window's pattern (--pattern_kind=): the rows below (rows, the
// default); the plot-made pattern of bench/plot_passes.h imported on
// UXM-2516 (plot: 500 elements of about 2,000 drops); or the rows sewn as
// one element of 1,000,000 drops along a serpentine (element).
enum class PatternKind { kRows, kPlot, kElement };
inline PatternKind g_PatternKind = PatternKind::kRows;
// --pattern_file=FILE: that pattern instead (the real window's, for its
// floor); --view_size=WxH: the view's size (1920x1080 when not given).
inline std::string g_PatternFile;
inline QSize g_ViewSize(1920, 1080);

inline const char* PatternKindName() {
  if (!g_PatternFile.empty()) return "file";
  switch (g_PatternKind) {
    case PatternKind::kPlot: return "plot";
    case PatternKind::kElement: return "element";
    default: return "rows";
  }
}

// The rows of MakePattern as one element: row r runs left to right when r
// is even, back when it is odd, 20 units above the row before; its shape is
// the serpentine through the 21 vertices of each row.
inline void OneElementOfRows(CVRD42KDoc* doc) {
  const int rows = 1000000 / kDropsPerElement;
  CSewing* s = NewSewing();
  s->kind = kSewNormal;
  s->attribute = NewAtrNormal();
  CShape* shape = NewShape();
  shape->flag = 1;
  shape->kind = kShapePolyline;
  IntPoint p{0, 0}, vertex{0, 0};
  s->startPoint = p;
  shape->startPoint = vertex;
  for (int r = 0; r < rows; ++r) {
    const int direction = r % 2 == 0 ? 1 : -1;
    for (int i = 0; i < kDropsPerElement; ++i) {
      IntPoint step{0, 0};
      if (r > 0 && i == 0) step = {0, r * 20 - p.y};
      else if (i > 0) step = {direction * 20, (i % 2) != 0 ? 8 : -8};
      s->steps.push_back(step);
      p = {p.x + step.x, p.y + step.y};
    }
    for (int v = 0; v <= 20; ++v) {
      const IntPoint at{direction > 0 ? v * 1000 : (20 - v) * 1000, r * 20};
      if (r == 0 && v == 0) {
        shape->points.push_back(at);
      } else {
        shape->points.push_back({at.x - vertex.x, at.y - vertex.y});
      }
      vertex = at;
    }
  }
  s->needleCount = int32_t(s->steps.size());
  s->pointCodes.assign(s->steps.size(), 0);
  s->endPoint = p;
  s->minPoint = {0, 0};
  s->maxPoint = {(kDropsPerElement - 1) * 20, (rows - 1) * 20 + 8};
  s->flag = 1;
  s->sourceShape = shape;
  shape->pointCount = int32_t(shape->points.size());
  shape->endPoint = vertex;
  shape->minPoint = {0, 0};
  shape->maxPoint = {20 * 1000, (rows - 1) * 20};
  shape->sewings.push_back(s);
  shape->sewingCount = 1;
  shape->displayPoints.assign(shape->points.size(), IntPoint{0, 0});
  s->displayPoints.assign(s->steps.size(), IntPoint{0, 0});
  doc->shapeList.AddTail(shape);
  doc->sewingList.AddTail(s);
  CMachine* c = NewMachine();
  c->kind = kCmdThreadTrim;
  c->owner = s;
  c->needleIndex = s->needleCount - 1;
  c->flag = 1;
  s->chainHeads.push_back(c);
  s->chainNeedleIndexes.push_back(c->needleIndex);
  s->commandPointCount = 1;
  doc->commandList.AddTail(c);
}

// Rows of zigzag stitches as MakePattern's, each sewn from a polyline shape
// of 21 vertices (every 50 drops), saved as a pattern file with the header
// of a fixture pattern (its model and resolution); or the other kinds.
inline std::string WritePatternFile(const std::string& folder) {
  const std::string path = folder + "/pattern.sqd";
  if (!g_PatternFile.empty()) {
    std::filesystem::copy_file(g_PatternFile, path, std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  if (g_PatternKind == PatternKind::kPlot) {
    const std::string plot = folder + "/passes.plt";
    std::FILE* f = std::fopen(plot.c_str(), "wb");
    const std::string text = sq5bench::PlotOfPasses();
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    const std::string command = std::string("'" SQ5_BINARY_DIR "/bin/sq5-convert' --model UXM-2516 '") +
                                plot + "' '" + path + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    return path;
  }
  CVRD42KDoc doc;
  if (!doc.OnOpenDocument(SQ5_SOURCE_DIR "/tests/fixtures/drawing/stitches.sqd")) std::abort();
  doc.shapeList.RemoveAll();
  doc.pointShapeList.RemoveAll();
  doc.sewingList.RemoveAll();
  doc.commandList.RemoveAll();
  if (g_PatternKind == PatternKind::kElement) {
    OneElementOfRows(&doc);
    if (!doc.OnSaveDocument(path.c_str())) std::abort();
    return path;
  }
  std::unique_ptr<CVRD42KDoc> made = MakePattern(1000000);
  int row = 0;
  for (CSewing* s : made->sewingList) {
    CShape* shape = sq5bench::RowPolylineShape(row, s);
    shape->displayPoints.assign(21, IntPoint{0, 0});  // made anew for the view's zoom
    s->displayPoints.assign(s->steps.size(), IntPoint{0, 0});
    doc.shapeList.AddTail(shape);
    doc.sewingList.AddTail(s);
    ++row;
  }
  for (CMachine* c : made->commandList) {
    c->flag = 1;
    doc.commandList.AddTail(c);
  }
  made->sewingList.RemoveAll();
  made->commandList.RemoveAll();
  if (!doc.OnSaveDocument(path.c_str())) std::abort();
  return path;
}

// The program's folder: the build's language bundles, model table and
// helpers copied in (the program reads no linked files), a fresh settings file, and the pattern file.
inline std::filesystem::path ProgramFolder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("sq5_view_paint_bench_" + std::to_string(getpid()));
  return folder;
}

inline std::string PrepareProgramFolder() {
  namespace fs = std::filesystem;
  const fs::path folder = ProgramFolder();
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(SQ5_BINARY_DIR "/bin"))
    if (entry.path().filename() != "SQ-5v5.INI")
      fs::copy(entry.path(), folder / entry.path().filename(), fs::copy_options::recursive);
  return WritePatternFile(folder.string());
}

// The program started as `SQ-5 pattern.sqd` from its folder, the second
// start-up phase run, the view made 1920x1080 and an element in the middle
// of the pattern selected. Made once.
inline CVRD42KView* ProgramView() {
  static CVRD42KView* view = [] {
    auto* app = CVRD42KApp::instance();
    sq5::SetMessageBoxHandler([](void*, const std::string& text, const std::string&, int) {
      std::fprintf(stderr, "message: %s\n", text.c_str());
      return static_cast<int>(sq5::kIdOk);
    });
    if (!app->InitInstance()) std::abort();
    auto* frame = static_cast<CMainFrame*>(app->mainWindow());
    CVRD42KView* v = frame->view();
    bool finished = false;
    QObject::connect(v, &CVRD42KView::startupFinished, [&finished] { finished = true; });
    for (int i = 0; i < 2000 && !finished; ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      v->viewport()->repaint();
    }
    if (!finished) std::abort();
    // The view 1920x1080, the pattern fitted in it as a resize does.
    for (int i = 0; i < 4; ++i) {
      const QSize missing = g_ViewSize - v->viewport()->size();
      frame->resize(frame->size() + missing);
      QApplication::processEvents();
    }
    if (v->viewport()->size() != g_ViewSize) std::abort();
    // The element in the middle is the current one.
    CVRD42KDoc* doc = GetEditDoc();
    POSITION pos = doc->sewingList.GetHeadPosition();
    for (int i = 0; i < doc->sewingList.GetCount() / 2; ++i) doc->sewingList.GetNext(pos);
    g_CurElementKind = 2;
    g_CurSewingPos = pos;
    v->viewport()->repaint();
    return v;
  }();
  return view;
}

// Takes the options of the window's pattern and view out of the command
// line: --pattern_kind=rows|plot|element, --pattern_file=FILE,
// --view_size=WxH (the rows at 1920x1080 when not given), and --threads=N
// (the task pool's threads, where not as many as the cores: the work of N
// threads' bands measured on fewer cores). 0, or the exit status of a bad
// option.
inline int TakePatternOptions(int& argc, char** argv) {
  for (int i = 1; i < argc;) {
    const std::string arg = argv[i];
    const auto value = [&arg](const char* flag) {
      return arg.rfind(flag, 0) == 0 ? arg.substr(std::strlen(flag)) : std::string();
    };
    if (const std::string kind = value("--pattern_kind="); !kind.empty()) {
      if (kind == "plot") g_PatternKind = PatternKind::kPlot;
      else if (kind == "element") g_PatternKind = PatternKind::kElement;
      else if (kind != "rows") return std::fprintf(stderr, "unknown pattern kind %s\n", kind.c_str()), 2;
    } else if (const std::string file = value("--pattern_file="); !file.empty()) {
      g_PatternFile = std::filesystem::absolute(file).string();
    } else if (const std::string threads = value("--threads="); !threads.empty()) {
      sq5::g_TaskPoolState.threads = std::atoi(threads.c_str());
    } else if (const std::string size = value("--view_size="); !size.empty()) {
      int w = 0, h = 0;
      if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64)
        return std::fprintf(stderr, "bad view size %s\n", size.c_str()), 2;
      g_ViewSize = QSize(w, h);
    } else {
      ++i;
      continue;
    }
    std::copy(argv + i + 1, argv + argc + 1, argv + i);
    --argc;
  }
  return 0;
}

// --write_pattern=FILE alone left on the command line: writes the window's
// pattern file there (for the program's own figures in a real window,
// real_window_paint.py); true when it did.
inline bool WritePatternOnly(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--write_pattern=", 16) == 0) {
    RegisterElementClasses();
    const std::filesystem::path target(argv[1] + 16);
    const std::filesystem::path folder = ProgramFolder();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(WritePatternFile(folder.string()), target,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(folder);
    return true;
  }
  return false;
}

// Runs the benchmarks with the program's application object started on
// the pattern file; its window is made by the first benchmark that asks
// for it (ProgramView).
inline int RunInProgram(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  sq5::KeepFreedMemoryForReuse();
  benchmark::Initialize(&argc, argv);
  RegisterElementClasses();
  static std::string program = (ProgramFolder() / "SQ-5").string();
  static std::string pattern = PrepareProgramFolder();
  static int appArgc = 2;
  static char* appArgv[] = {program.data(), pattern.data(), nullptr};
  // The model table and the helpers beside the program, as SQ-5 finds them.
  sq5::SetModelMasterFolder(ProgramFolder().string());
  {
    CVRD42KApp app(appArgc, appArgv, ProgramFolder().string());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.ExitInstance();
  }
  std::filesystem::remove_all(ProgramFolder());
  return 0;
}

}  // namespace sq5bench
