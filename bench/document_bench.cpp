// Saving and loading a large pattern document (1,000 needle drops in each
// sewing element, with its shape and command chain; 100, 1,000 and 4,000
// elements make 100k, 1M and 4M drops), next to plain file I/O of the same
// number of bytes at its best: the write is one fwrite into a fresh file,
// flushed to the disk and renamed over the target as a save is; the read
// fills a buffer allocated once. A second read baseline copies the bytes
// into freshly allocated arrays through a buffer, the least a load does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/document_check.h"
#include "app/document_globals.h"
#include "platform/memory_reuse.h"

namespace {

constexpr int kNeedles = 1000;
constexpr int kShapePoints = 100;
// Elements run along x in rows of this many (about 1,000,000 units long),
// each row 2,000 units above the one before: the largest pattern stays
// within the coordinate limit.
constexpr int kRowElements = 1000;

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

void BuildPattern(CVRD42KDoc& doc, int elements) {
  doc.OnNewDocument();
  doc.header.resolution = 50;
  IntPoint at{0, 0};
  for (int e = 0; e < elements; ++e) {
    // A new row: the element's first needle step jumps to its start.
    IntPoint jump{0, 0};
    if (e > 0 && e % kRowElements == 0) {
      const IntPoint rowStart{0, (e / kRowElements) * 2000};
      jump = {rowStart.x - at.x, rowStart.y - at.y};
      at = rowStart;
    }
    CShape* shape = NewShape();
    shape->flag = 1;
    shape->kind = 1;
    shape->pointCount = kShapePoints;
    for (int i = 0; i < kShapePoints; ++i) {
      shape->points.push_back(i == 0 ? at : IntPoint{10, (i % 2) ? 3 : -3});
      shape->displayPoints.push_back({at.x + 10 * i, at.y + ((i % 2) ? 3 : 0)});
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
      const IntPoint step = i == 0 ? jump : IntPoint{1, (i % 2) ? 1 : -1};
      if (i > 0) at = {at.x + step.x, at.y + step.y};
      sewing->steps.push_back(step);
      // Display points at zoom 1, as a file the editor saved holds them.
      if (i == 0) sewing->startPoint = at;
      sewing->endPoint = at;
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
  doc.header.totalStitchCount = elements * kNeedles;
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
  BuildPattern(doc, static_cast<int>(state.range(0)));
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
    BuildPattern(doc, static_cast<int>(state.range(0)));
    // A pattern as the editor saves it: a load finds nothing to repair.
    const std::string impossible = sq5::FirstImpossibleValue(doc);
    if (!impossible.empty()) state.SkipWithError(impossible.c_str());
    doc.OnSaveDocument(path.c_str());
  }
  CVRD42KDoc doc;
  // Warm, as the baselines: a program that has read a pattern before.
  if (!doc.OnOpenDocument(path.c_str())) state.SkipWithError(doc.LastFailure().c_str());
  for (auto _ : state)
    if (!doc.OnOpenDocument(path.c_str())) state.SkipWithError(doc.LastFailure().c_str());
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  std::remove(path.c_str());
}

// The document's size in bytes for a number of elements, measured once.
long DocumentBytes(int elements) {
  static std::map<int, long> sizes;
  auto found = sizes.find(elements);
  if (found != sizes.end()) return found->second;
  g_StartupDone = 1;
  CVRD42KDoc doc;
  BuildPattern(doc, elements);
  std::string path = BenchPath("size.sqd");
  doc.OnSaveDocument(path.c_str());
  long n = FileSize(path);
  std::remove(path.c_str());
  sizes[elements] = n;
  return n;
}

// The same bytes written as a save writes them: a fresh file, one fwrite,
// flushed to the disk, then renamed over the target.
void BM_PlainWrite(benchmark::State& state) {
  std::vector<char> data(size_t(DocumentBytes(static_cast<int>(state.range(0)))), 'x');
  std::string path = BenchPath("plain.bin");
  std::string temp = path + ".tmp";
  const auto write = [&] {
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr || std::fwrite(data.data(), 1, data.size(), f) != data.size() ||
        std::fflush(f) != 0 || fsync(fileno(f)) != 0) {
      state.SkipWithError("write failed");
    }
    if (f != nullptr) std::fclose(f);
    if (std::rename(temp.c_str(), path.c_str()) != 0) state.SkipWithError("rename failed");
  };
  write();  // warm: the first touch of new memory is not the write's
  for (auto _ : state) write();
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
  std::remove(path.c_str());
}

// The same bytes read whole into a buffer allocated once.
void BM_PlainRead(benchmark::State& state) {
  std::vector<char> data(size_t(DocumentBytes(static_cast<int>(state.range(0)))), 'x');
  std::string path = BenchPath("plainread.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
  std::vector<char> in(data.size());
  const auto read = [&] {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || std::fread(in.data(), 1, in.size(), f) != in.size()) {
      state.SkipWithError("read failed");
    }
    if (f != nullptr) std::fclose(f);
    benchmark::DoNotOptimize(in.data());
  };
  read();  // warm: the file's pages and the buffer touched once
  for (auto _ : state) read();
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
  std::remove(path.c_str());
}

// The same bytes read as a loader that keeps its arrays must at least read
// them: through a 256 KB buffer (the archive's), copied into arrays of one
// element's needle drops (8,000 bytes) that are freed and allocated again
// on every read, as a load frees the previous pattern and allocates the new
// one. No decoding, no objects: the floor of any load into separate arrays
// without mapping the file.
void BM_PlainReadIntoArrays(benchmark::State& state) {
  std::vector<char> data(size_t(DocumentBytes(static_cast<int>(state.range(0)))), 'x');
  std::string path = BenchPath("arrays.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
  constexpr size_t kArrayBytes = 8000;
  std::vector<char> buffer(256 * 1024);
  std::vector<std::vector<char>> arrays;
  const auto read = [&] {
    arrays.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    size_t total = 0;
    for (size_t got; f != nullptr && (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
      total += got;
      for (size_t at = 0; at < got;) {
        if (arrays.empty() || arrays.back().size() == kArrayBytes) {
          arrays.emplace_back();
          arrays.back().reserve(kArrayBytes);
        }
        std::vector<char>& array = arrays.back();
        size_t n = std::min(got - at, kArrayBytes - array.size());
        array.insert(array.end(), buffer.data() + at, buffer.data() + at + n);
        at += n;
      }
    }
    if (f == nullptr || total != data.size()) state.SkipWithError("read failed");
    if (f != nullptr) std::fclose(f);
    benchmark::DoNotOptimize(arrays.data());
  };
  read();  // warm: the arrays' memory touched once, as a program that read before
  for (auto _ : state) read();
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
  std::remove(path.c_str());
}

// 100k, 1M and 4M needle drops.
void DocumentSizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DocumentSave)->Apply(DocumentSizes);
BENCHMARK(BM_PlainWrite)->Apply(DocumentSizes);
BENCHMARK(BM_DocumentLoad)->Apply(DocumentSizes);
BENCHMARK(BM_PlainRead)->Apply(DocumentSizes);
BENCHMARK(BM_PlainReadIntoArrays)->Apply(DocumentSizes);

}  // namespace

// The allocator set as the editor sets it at start: freed pattern memory
// stays with the program for the next read.
int main(int argc, char** argv) {
  sq5::KeepFreedMemoryForReuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
