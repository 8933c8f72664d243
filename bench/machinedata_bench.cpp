// Writing and reading a pattern of 1,000,000 needle drops as class-1 machine
// data (type 15), next to writing and reading the same bytes with plain
// buffered file I/O.
//
// The program keeps freed memory for reuse as the editor does
// (platform/memory_reuse.h): each iteration reads into the document the
// previous one filled, as reopening or browsing patterns does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/document.h"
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

// The same bytes through buffered stdio, in 2-byte records.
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
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      std::fputc(bytes[i], f);
      std::fputc(bytes[i + 1], f);
    }
    std::fclose(f);
  }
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
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    unsigned sum = 0;
    for (int c; (c = std::fgetc(f)) != EOF;) sum += static_cast<unsigned>(c);
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  sq5::KeepFreedMemoryForReuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
