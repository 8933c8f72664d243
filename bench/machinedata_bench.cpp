// Writing and reading a pattern of 1,000,000 needle drops as class-1 machine
// data (type 15), and converting its document file to machine data, next
// to writing and reading the same bytes with one fwrite and one fread.
//
// The program keeps freed memory for reuse as the editor does
// (platform/memory_reuse.h): each iteration reads into the document the
// previous one filled, as reopening or browsing patterns does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/document.h"
#include "app/file_formats.h"
#include "fuzz/machinedata_models.h"
#include "machinedata/file_formats.h"
#include "platform/memory_reuse.h"

namespace {

constexpr int kElements = 1000;
constexpr int kNeedles = 1000;  // per element
constexpr int kType15Model = 4;  // index in the in-memory model table

std::string BenchPath(const char* name) {
  return "/tmp/sq5_machinedata_bench_" + std::to_string(getpid()) + "_" + name;
}

// 1,000 normal-sewing elements on polylines, each of 1,000 drops in ten
// straight runs, zigzagging within the type's coordinate range.
void BuildPattern(CVRD42KDoc& doc) {
  doc.OnNewDocument();
  IntPoint at{-1000, -1000};
  bool first = true;
  for (int e = 0; e < kElements; ++e) {
    CShape* shape = NewShape();
    shape->kind = kShapePolyline;
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    CAtrNormal* a = NewAtrNormal();
    a->pitch = 2000;
    s->attribute = a;
    s->sourceShape = shape;
    shape->sewings.push_back(s);
    shape->sewingCount = 1;
    s->steps.push_back(first ? at : IntPoint{0, 0});
    s->pointCodes.push_back(0);
    shape->points.push_back(at);
    first = false;
    const int dy = (e % 2 == 0) ? 2 : -2;
    for (int i = 1; i < kNeedles; ++i) {
      const IntPoint step{(i % 100 < 50) ? 3 : -3, dy};
      at = IntPoint{at.x + step.x, at.y + step.y};
      s->steps.push_back(step);
      const bool vertex = i % 100 == 0 || i == kNeedles - 1;
      s->pointCodes.push_back(vertex ? 0 : i / 100 + 1);
      if (vertex) shape->points.push_back(IntPoint{0, 0});
    }
    // Shape vertices as relative steps between the vertex drops.
    IntPoint prev = shape->points[0];
    IntPoint p = prev;
    size_t k = 1;
    for (int i = 1; i < kNeedles; ++i) {
      p = IntPoint{p.x + s->steps[i].x, p.y + s->steps[i].y};
      if (s->pointCodes[i] == 0) {
        shape->points[k++] = IntPoint{p.x - prev.x, p.y - prev.y};
        prev = p;
      }
    }
    shape->pointCount = static_cast<int32_t>(shape->points.size());
    s->needleCount = kNeedles;
    s->maxPoint = IntPoint{1000, 1000};
    s->minPoint = IntPoint{-1000, -1000};
    doc.shapeList.AddTail(shape);
    doc.sewingList.AddTail(s);
  }
}

CSUBDoc& Pattern() {
  static CSUBDoc* doc = [] {
    InstallFuzzModels();
    CSUBDoc* d = new CSUBDoc;
    BuildPattern(*d);
    return d;
  }();
  return *doc;
}

void BM_WriteClass1(benchmark::State& state) {
  CSUBDoc& doc = Pattern();
  const std::string path = BenchPath("write.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  for (auto _ : state) {
    if (WriteMachineDataFile(path, doc, options) != 0) state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteClass1)->Unit(benchmark::kMillisecond);

void BM_ReadClass1(benchmark::State& state) {
  CSUBDoc& doc = Pattern();
  const std::string path = BenchPath("read.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  WriteMachineDataFile(path, doc, options);
  CSUBDoc back;
  for (auto _ : state) {
    if (ReadMachineDataFile(path, back, options) != 0) state.SkipWithError("read failed");
  }
  double drops = 0;
  for (const CSewing* s : back.sewingList) drops += s->needleCount;
  state.counters["drops"] = drops;
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadClass1)->Unit(benchmark::kMillisecond);

// The same bytes written and read as plain files at their best: one
// fwrite of the whole block into a fresh file, one fread into a buffer
// allocated once.
std::string& MachineDataBytes() {
  static std::string bytes = [] {
    std::string b;
    ConvertToMachineData(Pattern(), kType15Model, false, &b);
    return b;
  }();
  return bytes;
}

void BM_PlainWrite(benchmark::State& state) {
  const std::string& bytes = MachineDataBytes();
  const std::string path = BenchPath("plain");
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      state.SkipWithError("write failed");
    if (f != nullptr) std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
  const std::string& bytes = MachineDataBytes();
  const std::string path = BenchPath("plain_read");
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string in(bytes.size(), '\0');
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || std::fread(in.data(), 1, in.size(), f) != in.size())
      state.SkipWithError("read failed");
    if (f != nullptr) std::fclose(f);
    benchmark::DoNotOptimize(in.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// What `sq5-convert PATTERN.SQD PATTERN.M3` does after its start-up: the
// 1,000,000-drop pattern read from its document file into a new document
// and written as class-1 machine data, through the file-format registry;
// beside the same bytes read and written plainly (one fread of the
// document file into a buffer allocated for it, one fwrite of the machine
// data). Each iteration reads into a document of its own, as the tool does.
bool g_DocumentWritten = false;

std::string& DocumentPath() {
  static std::string path = [] {
    g_DocumentWritten = true;
    const std::string p = BenchPath("convert.SQD");
    // A pattern file holds the screen points beside the stored ones.
    CSUBDoc& doc = Pattern();
    for (CShape* shape : doc.shapeList) shape->displayPoints.assign(shape->points.size(), {0, 0});
    for (CSewing* s : doc.sewingList) s->displayPoints.assign(s->steps.size(), {0, 0});
    if (FindFileFormat(p)->write(p, doc, FileFormatOptions{}) != 0) std::abort();
    return p;
  }();
  return path;
}

void BM_ConvertDocumentToClass1(benchmark::State& state) {
  const std::string& in = DocumentPath();
  const std::string out = BenchPath("convert.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  for (auto _ : state) {
    CSUBDoc doc;
    doc.OnNewDocument();
    if (FindFileFormat(in)->read(in, doc, options) != 0 ||
        FindFileFormat(out)->write(out, doc, options) != 0)
      state.SkipWithError("conversion failed");
  }
  std::remove(out.c_str());
}
BENCHMARK(BM_ConvertDocumentToClass1)->Unit(benchmark::kMillisecond);

// The pattern read into memory and the machine data's bytes written in one
// go; `synced` also waits until they are on disk (fsync), as the product
// must before it reports a file written.
void PlainReadAndWrite(benchmark::State& state, bool synced) {
  const std::string& in = DocumentPath();
  const std::string& bytes = MachineDataBytes();
  const std::string out = BenchPath("plain_convert");
  for (auto _ : state) {
    FILE* f = std::fopen(in.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const size_t size = size_t(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    std::string data(size, '\0');
    if (std::fread(data.data(), 1, size, f) != size) state.SkipWithError("read failed");
    std::fclose(f);
    benchmark::DoNotOptimize(data.data());
    f = std::fopen(out.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      state.SkipWithError("write failed");
    if (f != nullptr && synced && (std::fflush(f) != 0 || ::fsync(fileno(f)) != 0))
      state.SkipWithError("sync failed");
    if (f != nullptr) std::fclose(f);
  }
  std::remove(out.c_str());
}
void BM_PlainReadAndWrite(benchmark::State& state) { PlainReadAndWrite(state, false); }
BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);
void BM_PlainReadAndWriteSynced(benchmark::State& state) { PlainReadAndWrite(state, true); }
BENCHMARK(BM_PlainReadAndWriteSynced)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  sq5::KeepFreedMemoryForReuse();
  RegisterMachineDataFormats();
  RegisterElementClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_DocumentWritten) std::remove(DocumentPath().c_str());
  return 0;
}
