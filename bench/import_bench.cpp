// Drawing and plot imports against their peers, on the same files in the
// same run, for 1,000 to 50,000 entities:
//
// - DXF: N entities (one in a hundred an LWPOLYLINE of 500 points, the rest
//   short LINEs), and the two drawings of 100,000 vertices (150 LWPOLYLINEs
//   of 500 points and 12,500 LINEs; 200 LWPOLYLINEs of 500 points).
//   Measured: `sq5-convert --model UXM-2516 in.dxf out.SQD` (start-up
//   included), the import alone in this process (read, finish, order,
//   sew), and dxflib reading the same file with its geometry kept in
//   vectors (when libdxflib-dev is installed).
// - PLT: N two-point strokes. Measured: `sq5-convert` to .SQD, the import
//   alone, and hp2xx converting the same plot to EPS (when installed);
//   the converter and hp2xx also in turn, pair by pair, for their ratio.
//
// Wall-clock times; the growth shows in the N series (a linear import
// takes about ten times as long for ten times the entities).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/master_table_reader.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "bench/median.h"
#include "exchange/dxf_import.h"
#include "exchange/plt_import.h"
#include "machinedata/file_formats.h"

#ifdef SQ5_HAVE_DXFLIB
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#endif

namespace {

// The run's folder of files, removed with everything in it at the end. The
// path lives in the object that removes it: a guard of its own would run
// after a function's static copy of the path had already gone.
struct RunFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("sq5_import_bench_" + std::to_string(getpid()));
  RunFolder() { std::filesystem::create_directories(path); }
  ~RunFolder() {
    std::error_code e;
    std::filesystem::remove_all(path, e);
  }
};

const std::filesystem::path& Folder() {
  static const RunFolder folder;
  return folder.path;
}

struct Numbers {
  uint64_t state = 12345;
  double Next(double range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(1ull << 53) * range;
  }
};

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  std::fseek(f, 0, SEEK_END);
  out.resize(static_cast<size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  out.resize(std::fread(out.data(), 1, out.size(), f));
  std::fclose(f);
  return out;
}

// A drawing of `polylines` LWPOLYLINEs of 500 points and `lines` LINEs,
// spread over 1 m square, in the layout a CAD program writes.
std::string Drawing(int polylines, int lines) {
  Numbers r;
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  char buffer[160];
  for (int p = 0; p < polylines; ++p) {
    const double x0 = r.Next(800), y0 = r.Next(800);
    text += "  0\nLWPOLYLINE\n  8\n0\n 90\n500\n 70\n0\n";
    for (int i = 0; i < 500; ++i) {
      std::snprintf(buffer, sizeof buffer, " 10\n%.4f\n 20\n%.4f\n", x0 + i * 0.4, y0 + (i % 7) * 0.3);
      text += buffer;
    }
  }
  for (int i = 0; i < lines; ++i) {
    const double x = r.Next(1000), y = r.Next(1000);
    std::snprintf(buffer, sizeof buffer, "  0\nLINE\n  8\n0\n 10\n%.4f\n 20\n%.4f\n 11\n%.4f\n 21\n%.4f\n", x, y,
                  x + 1 + r.Next(4), y + r.Next(4));
    text += buffer;
  }
  return text + "  0\nENDSEC\n  0\nEOF\n";
}

// A plot of `strokes` two-point strokes over 1 m square (plotter units of
// 25 um).
std::string Plot(int strokes) {
  Numbers r;
  std::string text = "IN;SP1;";
  char buffer[96];
  for (int i = 0; i < strokes; ++i) {
    const int x = static_cast<int>(r.Next(40000)), y = static_cast<int>(r.Next(40000));
    std::snprintf(buffer, sizeof buffer, "PU%d,%d;PD%d,%d;", x, y, x + 40 + static_cast<int>(r.Next(160)),
                  y + static_cast<int>(r.Next(160)));
    text += buffer;
  }
  return text + "PU;SP0;";
}

// The file of a benchmark argument, made once: N entities, or (N < 0) one
// of the two drawings of 100,000 vertices.
std::filesystem::path DxfFile(int64_t n) {
  static std::map<int64_t, std::filesystem::path> made;
  auto& path = made[n];
  if (path.empty()) {
    path = Folder() / ("d" + std::to_string(n) + ".dxf");
    WriteFile(path, n == -1 ? Drawing(150, 12500) : n == -2 ? Drawing(200, 0) : Drawing(int(n / 100), int(n - n / 100)));
  }
  return path;
}

std::filesystem::path PltFile(int64_t n) {
  static std::map<int64_t, std::filesystem::path> made;
  auto& path = made[n];
  if (path.empty()) {
    path = Folder() / ("p" + std::to_string(n) + ".plt");
    WriteFile(path, Plot(int(n)));
  }
  return path;
}

void Label(benchmark::State& state) {
  const int64_t n = state.range(0);
  state.SetLabel(n == -1 ? "150 LWPOLYLINE x 500 + 12,500 LINE" : n == -2 ? "200 LWPOLYLINE x 500" : std::to_string(n) + " entities");
}

bool g_Ready = [] {
  sq5::SetModelMasterFolder(SQ5_SOURCE_DIR "/resources/models");
  RegisterElementClasses();
  return LoadModelMaster() == 0;
}();

int Model() {
  static const int model = FindModelByName("UXM-2516");
  return model;
}

void Run(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
  }
  Label(state);
}

void BM_DxfConvert(benchmark::State& state) {
  const auto in = DxfFile(state.range(0));
  Run(state, std::string(SQ5_CONVERT " --model UXM-2516 ") + in.string() + " " +
                 (Folder() / "out_dxf.SQD").string() + " 2>/dev/null");
}

void BM_DxfImport(benchmark::State& state) {
  const auto in = DxfFile(state.range(0));
  for (auto _ : state) {
    CSUBDoc doc;
    doc.OnNewDocument();
    if (sq5::ImportDxf(ReadFile(in), Model(), doc, nullptr, nullptr) < 0) {
      state.SkipWithError("import failed");
      break;
    }
  }
  Label(state);
}

#ifdef SQ5_HAVE_DXFLIB
// The geometry of the drawing in vectors, as a reader that keeps it.
class Keep : public DL_CreationAdapter {
 public:
  struct Line {
    double x1, y1, x2, y2;
  };
  void addLine(const DL_LineData& d) override { lines.push_back({d.x1, d.y1, d.x2, d.y2}); }
  void addPolyline(const DL_PolylineData&) override { polylines.push_back(vertices.size()); }
  void addVertex(const DL_VertexData& d) override { vertices.push_back({d.x, d.y, d.bulge, 0}); }
  void addArc(const DL_ArcData& d) override { arcs.push_back({d.cx, d.cy, d.radius, d.angle1}); }
  void addCircle(const DL_CircleData& d) override { arcs.push_back({d.cx, d.cy, d.radius, 0}); }
  void addPoint(const DL_PointData& d) override { vertices.push_back({d.x, d.y, 0, 1}); }
  std::vector<Line> lines, vertices, arcs;
  std::vector<size_t> polylines;
};

void BM_Dxflib(benchmark::State& state) {
  const auto in = DxfFile(state.range(0));
  for (auto _ : state) {
    Keep keep;
    DL_Dxf dxf;
    if (!dxf.in(in.string(), &keep)) {
      state.SkipWithError("dxflib could not read the file");
      break;
    }
    benchmark::DoNotOptimize(keep.vertices.data());
  }
  Label(state);
}
#endif

void BM_PltConvert(benchmark::State& state) {
  const auto in = PltFile(state.range(0));
  Run(state, std::string(SQ5_CONVERT " --model UXM-2516 ") + in.string() + " " +
                 (Folder() / "out_plt.SQD").string() + " 2>/dev/null");
}

void BM_PltImport(benchmark::State& state) {
  const auto in = PltFile(state.range(0));
  for (auto _ : state) {
    CSUBDoc doc;
    doc.OnNewDocument();
    if (sq5::ImportPlt(ReadFile(in), in.string(), "", Model(), doc, nullptr, nullptr) < 0) {
      state.SkipWithError("import failed");
      break;
    }
  }
  Label(state);
}

void BM_Hp2xx(benchmark::State& state) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) {
    state.SkipWithError("hp2xx is not installed (scripts/install-deps.sh)");
    return;
  }
  const auto in = PltFile(state.range(0));
  Run(state, "hp2xx -q -m eps -f " + (Folder() / "out.eps").string() + " " + in.string() + " >/dev/null 2>&1");
}

// Runs a program with its output thrown away; its wall time in seconds,
// or -1 when it could not run or failed.
double TimedRun(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The converter to .SQD and hp2xx to EPS on the same plot, the two in turn
// within each iteration (the order changing each time) so that both run
// on the same machine: the counters give the median of each and of their
// ratio pair by pair (`ratio`, the converter over hp2xx).
void BM_PltConvertVsHp2xx(benchmark::State& state) {
  if (std::system("command -v hp2xx >/dev/null 2>&1") != 0) {
    state.SkipWithError("hp2xx is not installed (scripts/install-deps.sh)");
    return;
  }
  const auto in = PltFile(state.range(0));
  const std::vector<std::string> ours = {SQ5_CONVERT, "--model", "UXM-2516", in.string(),
                                         (Folder() / "pair.SQD").string()};
  const std::vector<std::string> peer = {"hp2xx", "-q", "-m", "eps", "-f", (Folder() / "pair.eps").string(),
                                         in.string()};
  std::vector<double> a, b, ratios;
  bool oursFirst = true;
  for (auto _ : state) {
    const double first = TimedRun(oursFirst ? ours : peer);
    const double second = TimedRun(oursFirst ? peer : ours);
    if (first < 0 || second < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    a.push_back(oursFirst ? first : second);
    b.push_back(oursFirst ? second : first);
    ratios.push_back(a.back() / b.back());
    oursFirst = !oursFirst;
  }
  state.counters["sq5_ms"] = sq5bench::Median(a) * 1e3;
  state.counters["hp2xx_ms"] = sq5bench::Median(b) * 1e3;
  state.counters["ratio"] = sq5bench::Median(ratios);
  Label(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 5000, 10000, 50000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
// Plots also at five times the largest, for the growth.
void PltSizes(benchmark::internal::Benchmark* b) {
  Sizes(b);
  b->Arg(250000);
}
void DxfSizes(benchmark::internal::Benchmark* b) {
  Sizes(b);
  b->Arg(-1)->Arg(-2);
}

BENCHMARK(BM_DxfConvert)->Apply(DxfSizes);
BENCHMARK(BM_DxfImport)->Apply(DxfSizes);
#ifdef SQ5_HAVE_DXFLIB
BENCHMARK(BM_Dxflib)->Apply(DxfSizes);
#endif
BENCHMARK(BM_PltConvert)->Apply(PltSizes);
BENCHMARK(BM_PltImport)->Apply(PltSizes);
BENCHMARK(BM_Hp2xx)->Apply(PltSizes);
BENCHMARK(BM_PltConvertVsHp2xx)->Apply(PltSizes)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
