// Saving and loading a large pattern document (1,000,000 needle drops in
// 1,000 sewing elements, with their shapes and command chains), next to
// writing and reading the same number of bytes with plain buffered file I/O.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_globals.h"

namespace {

constexpr int kElements = 1000;
constexpr int kNeedles = 1000;
constexpr int kShapePoints = 100;

std::string BenchPath(const char* name) {
  return "/tmp/sq5_document_bench_" + std::to_string(getpid()) + "_" + name;
}

CMachine* AddCommand(CVRD42KDoc& doc, uint8_t kind, CSewing* owner, int needle, CMachine* prev) {
  CMachine* c = NewMachine();
  c->flag = 1;
  c->kind = kind;
  c->owner = prev == nullptr ? owner : nullptr;
  c->needleIndex = prev == nullptr ? needle : -1;
  c->prev = prev;
  if (prev != nullptr) prev->next = c;
  doc.commandList.AddTail(c);
  return c;
}

void BuildPattern(CVRD42KDoc& doc) {
  doc.OnNewDocument();
  doc.header.resolution = 50;
  IntPoint at{0, 0};
  for (int e = 0; e < kElements; ++e) {
    CShape* shape = NewShape();
    shape->flag = 1;
    shape->kind = 1;
    shape->pointCount = kShapePoints;
    for (int i = 0; i < kShapePoints; ++i) {
      shape->points.push_back(i == 0 ? at : IntPoint{10, (i % 2) ? 3 : -3});
      shape->displayPoints.push_back({at.x + 10 * i, at.y});
    }
    doc.shapeList.AddTail(shape);

    CSewing* sewing = NewSewing();
    sewing->flag = 1;
    sewing->kind = kSewNormal;
    auto* attribute = NewAtrNormal();
    attribute->pitch = 3000;
    attribute->thirdValue = 1;
    sewing->attribute = attribute;
    sewing->sourceShape = shape;
    shape->sewings.push_back(sewing);
    shape->sewingCount = 1;
    sewing->needleCount = kNeedles;
    for (int i = 0; i < kNeedles; ++i) {
      IntPoint step = i == 0 ? IntPoint{0, 0} : IntPoint{1, (i % 2) ? 1 : -1};
      at = {at.x + step.x, at.y + step.y};
      sewing->steps.push_back(step);
      sewing->displayPoints.push_back(at);
      sewing->pointCodes.push_back(i % 7);
    }
    CMachine* head = AddCommand(doc, kCmdThreadTrim, sewing, kNeedles - 1, nullptr);
    AddCommand(doc, kCmdStop, sewing, kNeedles - 1, head);
    sewing->chainHeads.push_back(head);
    sewing->chainNeedleIndexes.push_back(kNeedles - 1);
    sewing->commandPointCount = 1;
    doc.sewingList.AddTail(sewing);
  }
  doc.header.docCommandHead = AddCommand(doc, kCmdSecondOrigin, nullptr, 0, nullptr);
}

long FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void BM_DocumentSave(benchmark::State& state) {
  g_StartupDone = 1;
  CVRD42KDoc doc;
  BuildPattern(doc);
  std::string path = BenchPath("save.sqd");
  for (auto _ : state)
    if (!doc.OnSaveDocument(path.c_str())) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  std::remove(path.c_str());
}

void BM_DocumentLoad(benchmark::State& state) {
  g_StartupDone = 1;
  std::string path = BenchPath("load.sqd");
  {
    CVRD42KDoc doc;
    BuildPattern(doc);
    doc.OnSaveDocument(path.c_str());
  }
  CVRD42KDoc doc;
  for (auto _ : state)
    if (!doc.OnOpenDocument(path.c_str())) state.SkipWithError(doc.LastFailure().c_str());
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  std::remove(path.c_str());
}

// The document's size in bytes, measured once.
long DocumentBytes() {
  static long size = [] {
    g_StartupDone = 1;
    CVRD42KDoc doc;
    BuildPattern(doc);
    std::string path = BenchPath("size.sqd");
    doc.OnSaveDocument(path.c_str());
    long n = FileSize(path);
    std::remove(path.c_str());
    return n;
  }();
  return size;
}

// Plain buffered writing of the same bytes, flushed to the disk as a save is.
void BM_PlainWrite(benchmark::State& state) {
  std::vector<char> data(size_t(DocumentBytes()), 'x');
  std::string path = BenchPath("plain.bin");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t at = 0; at < data.size(); at += 4096)
      std::fwrite(data.data() + at, 1, std::min<size_t>(4096, data.size() - at), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
  std::remove(path.c_str());
}

void BM_PlainRead(benchmark::State& state) {
  std::vector<char> data(size_t(DocumentBytes()), 'x');
  std::string path = BenchPath("plainread.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> in(data.size());
    for (size_t at = 0; at < in.size(); at += 4096)
      std::fread(in.data() + at, 1, std::min<size_t>(4096, in.size() - at), f);
    std::fclose(f);
    benchmark::DoNotOptimize(in.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
  std::remove(path.c_str());
}

BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
