// Writing and reading a pattern of 1,000,000 needle drops as class-1 machine
// data (type 15), and converting its document file to machine data, next
// to writing and reading the same bytes with one fwrite and one fread.
//
// The conversion runs on several kinds of pattern (the argument): 0 the
// straight runs below; 1 the view benchmark's pattern (1,000 rows of 1,000
// zigzag drops, each sewn from a polyline of 21 vertices and ending in a
// trim); 2 to 5 plots of 1,000, 5,000, 25,000 and 125,000 two-point
// strokes imported as the PLT import makes them (the drops show in the
// `drops` counter). Each is measured beside reading its document file and
// writing its machine data's bytes with the sync (BM_PlainReadAndWriteSynced
// of the same argument): the ratio of the two is the conversion's cost over
// its floor, and it must not grow with the pattern's size.
//
// With `--documents_to=FOLDER` it writes the document file of each kind
// into FOLDER instead (straight1M, zigzag1M, plot1k ... plot125k .SQD), for
// measuring `sq5-convert` on them from outside; with
// `--machine_data_to=FOLDER` the machine data the conversion makes of each
// (NAME.M3), for comparing the writer's output before and after a change.
//
// The program keeps freed memory for reuse as the editor does
// (platform/memory_reuse.h): each iteration reads into the document the
// previous one filled, as reopening or browsing patterns does.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/file_formats.h"
#include "bench/median.h"
#include "bench/row_shapes.h"
#include "exchange/plt_import.h"
#include "fuzz/machinedata_models.h"
#include "machinedata/file_formats.h"
#include "platform/file_lock.h"
#include "platform/memory_reuse.h"
#include "platform/message_box.h"
#include "platform/task_pool.h"

namespace {

constexpr int kElements = 1000;
constexpr int kNeedles = 1000;  // per element
constexpr int kType15Model = 4;  // index in the in-memory model table

std::string BenchPath(const char* name) {
  return "/tmp/sq5_machinedata_bench_" + std::to_string(getpid()) + "_" + name;
}

// 1,000 normal-sewing elements on polylines, each of 1,000 drops in ten
// straight runs, zigzagging within the type's coordinate range. With
// `splines` the shapes are open splines through the same points, their
// drops coded as the editor codes a spline's (1, the last 0): the writer
// finds the drop of each control point itself.
void BuildPattern(CVRD42KDoc& doc, bool splines = false) {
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
    if (splines) {
      shape->kind = kShapeOpenSpline;
      for (size_t i = 1; i + 1 < s->pointCodes.size(); ++i) s->pointCodes[i] = 1;
    }
    s->needleCount = kNeedles;
    s->maxPoint = IntPoint{1000, 1000};
    s->minPoint = IntPoint{-1000, -1000};
    doc.shapeList.AddTail(shape);
    doc.sewingList.AddTail(s);
  }
}

// The pattern of straight runs, or (splines) the same drops sewn on
// splines, built once.
CSUBDoc& Pattern(bool splines = false) {
  static CSUBDoc* docs[2] = {};
  CSUBDoc*& doc = docs[splines ? 1 : 0];
  if (doc == nullptr) {
    InstallFuzzModels();
    doc = new CSUBDoc;
    BuildPattern(*doc, splines);
  }
  return *doc;
}

// A pattern written as type-15 machine data, and that data read back (the
// drops and the splines read in counters).
void WriteType15(benchmark::State& state, CSUBDoc& doc, const char* name) {
  const std::string path = BenchPath(name);
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  for (auto _ : state) {
    if (WriteMachineDataFile(path, doc, options) != 0) state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
}

void ReadType15(benchmark::State& state, CSUBDoc& doc, const char* name) {
  const std::string path = BenchPath(name);
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  if (WriteMachineDataFile(path, doc, options) != 0) state.SkipWithError("write failed");
  CSUBDoc back;
  for (auto _ : state) {
    if (ReadMachineDataFile(path, back, options) != 0) state.SkipWithError("read failed");
  }
  double drops = 0, splines = 0;
  for (const CSewing* s : back.sewingList) {
    drops += s->needleCount;
    if (s->sourceShape != nullptr && s->sourceShape->kind == kShapeOpenSpline) ++splines;
  }
  state.counters["drops"] = drops;
  if (splines > 0) state.counters["splines"] = splines;
  std::remove(path.c_str());
}

void BM_WriteClass1(benchmark::State& state) { WriteType15(state, Pattern(), "write.M3"); }
BENCHMARK(BM_WriteClass1)->Unit(benchmark::kMillisecond);

void BM_ReadClass1(benchmark::State& state) { ReadType15(state, Pattern(), "read.M3"); }
BENCHMARK(BM_ReadClass1)->Unit(benchmark::kMillisecond);

// The same drops sewn on splines: written (each control point's drop
// found by walking the drops) and read (each drop's code rebuilt from the
// control points), against BM_WriteClass1 and BM_ReadClass1 of the same
// run as their floor.
void BM_WriteClass1Splines(benchmark::State& state) {
  WriteType15(state, Pattern(true), "write_splines.M3");
}
BENCHMARK(BM_WriteClass1Splines)->Unit(benchmark::kMillisecond);

void BM_ReadClass1Splines(benchmark::State& state) {
  ReadType15(state, Pattern(true), "read_splines.M3");
}
BENCHMARK(BM_ReadClass1Splines)->Unit(benchmark::kMillisecond);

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

// What `sq5-convert PATTERN.SQD PATTERN.M3` does after its start-up: a
// pattern read from its document file into a new document and written as
// class-1 machine data, through the file-format registry; beside the same
// bytes read and written plainly (one fread of the document file into a
// buffer allocated for it, one fwrite of the machine data and the sync).
// Each iteration reads into a document of its own, as the tool does, and
// frees it outside the measured time (the tool's release build leaves it
// to the system at its exit).

// The view benchmark's pattern: rows of 1,000 zigzag drops 20 units apart,
// each sewn from a polyline of 21 vertices (every 50 drops) and ending in a
// thread trim.
void BuildZigzagPattern(CVRD42KDoc& doc) {
  doc.OnNewDocument();
  IntPoint last{0, 0};
  for (int r = 0; r < 1000; ++r) {
    CSewing* s = NewSewing();
    s->kind = kSewNormal;
    s->attribute = NewAtrNormal();
    s->needleCount = 1000;
    const IntPoint start{0, r * 20};
    s->startPoint = start;
    s->steps.push_back({start.x - last.x, start.y - last.y});
    IntPoint p = start;
    for (int i = 1; i < 1000; ++i) {
      const IntPoint step{20, (i % 2) != 0 ? 8 : -8};
      s->steps.push_back(step);
      p = {p.x + step.x, p.y + step.y};
    }
    s->pointCodes.assign(1000, 0);
    s->endPoint = p;
    s->minPoint = {0, start.y};
    s->maxPoint = {p.x, start.y + 8};
    last = p;
    CShape* shape = sq5bench::RowPolylineShape(r, s);
    doc.shapeList.AddTail(shape);
    doc.sewingList.AddTail(s);
    CMachine* c = NewMachine();
    c->flag = 1;
    c->kind = kCmdThreadTrim;
    c->owner = s;
    c->needleIndex = 999;
    s->chainHeads.push_back(c);
    s->chainNeedleIndexes.push_back(999);
    s->commandPointCount = 1;
    doc.commandList.AddTail(c);
  }
}

// A plot of `strokes` two-point strokes over 1 m square (plotter units of
// 25 um), as the import benchmark makes it.
std::string Plot(int strokes) {
  uint64_t state = 12345;
  auto next = [&state](double range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * range;
  };
  std::string text = "IN;SP1;";
  char buffer[96];
  for (int i = 0; i < strokes; ++i) {
    const int x = static_cast<int>(next(40000)), y = static_cast<int>(next(40000));
    std::snprintf(buffer, sizeof buffer, "PU%d,%d;PD%d,%d;", x, y, x + 40 + static_cast<int>(next(160)),
                  y + static_cast<int>(next(160)));
    text += buffer;
  }
  return text + "PU;SP0;";
}

constexpr int kPlotStrokes[] = {1000, 5000, 25000, 125000};

struct ConversionCase {
  std::string document;  // the pattern's document file
  std::string bytes;     // its machine data
  double drops = 0;
};

std::vector<std::string> g_DocumentFiles;

// The document file of a pattern kind and its machine data, made once.
ConversionCase& Case(int kind) {
  static ConversionCase cases[2 + std::size(kPlotStrokes)];
  ConversionCase& c = cases[kind];
  if (!c.document.empty()) return c;
  c.document = BenchPath(("convert" + std::to_string(kind) + ".SQD").c_str());
  g_DocumentFiles.push_back(c.document);
  CSUBDoc* made = nullptr;
  CSUBDoc local;
  if (kind == 0) {
    made = &Pattern();
  } else if (kind == 1) {
    InstallFuzzModels();
    BuildZigzagPattern(local);
    made = &local;
  } else {
    InstallFuzzModels();
    local.OnNewDocument();
    if (sq5::ImportPlt(Plot(kPlotStrokes[kind - 2]), c.document, "", kType15Model, local, nullptr,
                       nullptr) < 0)
      std::abort();
    made = &local;
  }
  // A pattern file holds the screen points beside the stored ones.
  for (CShape* shape : made->shapeList) shape->displayPoints.assign(shape->points.size(), {0, 0});
  for (CSewing* s : made->sewingList) s->displayPoints.assign(s->steps.size(), {0, 0});
  if (FindFileFormat(c.document)->write(c.document, *made, FileFormatOptions{}) != 0) std::abort();
  // The machine data as the conversion writes it, from the file read back.
  CSUBDoc back;
  back.OnNewDocument();
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  if (FindFileFormat(c.document)->read(c.document, back, options) != 0 ||
      ConvertToMachineData(back, kType15Model, false, &c.bytes) != 0)
    std::abort();
  for (const CSewing* s : back.sewingList) c.drops += s->needleCount;
  return c;
}

void BM_ConvertDocumentToClass1(benchmark::State& state) {
  ConversionCase& c = Case(int(state.range(0)));
  const std::string out = BenchPath("convert.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  for (auto _ : state) {
    auto doc = std::make_unique<CSUBDoc>();
    doc->OnNewDocument();
    if (FindFileFormat(c.document)->read(c.document, *doc, options) != 0 ||
        FindFileFormat(out)->write(out, *doc, options) != 0)
      state.SkipWithError("conversion failed");
    // The tool leaves the pattern to the system at its exit (its release
    // build): freeing it is no part of the wait.
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["drops"] = c.drops;
  std::remove(out.c_str());
}

// The reader alone: the document file of a conversion read into a new
// document, for finding where the conversion's reading half goes.
void BM_ReadDocumentOfConversion(benchmark::State& state) {
  ConversionCase& c = Case(int(state.range(0)));
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  for (auto _ : state) {
    auto doc = std::make_unique<CSUBDoc>();
    doc->OnNewDocument();
    if (FindFileFormat(c.document)->read(c.document, *doc, options) != 0)
      state.SkipWithError("read failed");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["drops"] = c.drops;
}

// The writer alone: the machine data of a pattern read once, made in
// memory (no file), for finding where the conversion's writing half goes.
void BM_MachineDataOfDocument(benchmark::State& state) {
  ConversionCase& c = Case(int(state.range(0)));
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  CSUBDoc doc;
  doc.OnNewDocument();
  if (FindFileFormat(c.document)->read(c.document, doc, options) != 0) std::abort();
  std::string bytes;
  for (auto _ : state) {
    if (ConvertToMachineData(doc, kType15Model, false, &bytes) != 0)
      state.SkipWithError("conversion failed");
  }
  state.counters["drops"] = c.drops;
}

// The minor page faults of the whole program so far (every thread's).
double MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// The processor time of the whole program so far (every thread's), in ms.
double ProgramCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The writing half of a conversion as the conversion meets it: on a
// document read from its file just before (each iteration reads into a
// document of its own, the read and the free outside the measured time),
// the machine data made in memory (`file` false) or written to their file
// through the file-format registry (`file` true, WriteMachineDataFile:
// the temporary file, the sync and the rename). `faults` counts the minor
// page faults of each measured write, `all_threads_cpu_ms` the processor
// time of all its threads.
void MachineDataOfFreshDocument(benchmark::State& state, bool file) {
  ConversionCase& c = Case(int(state.range(0)));
  const std::string out = BenchPath("fresh.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  std::unique_ptr<CSUBDoc> doc;
  double faults = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.reset();
    doc = std::make_unique<CSUBDoc>();
    doc->OnNewDocument();
    if (FindFileFormat(c.document)->read(c.document, *doc, options) != 0) std::abort();
    const double before = MinorFaults(), cpuBefore = ProgramCpuMs();
    state.ResumeTiming();
    if (file) {
      if (FindFileFormat(out)->write(out, *doc, options) != 0) state.SkipWithError("write failed");
    } else {
      std::string bytes;
      if (ConvertToMachineData(*doc, kType15Model, false, &bytes) != 0)
        state.SkipWithError("conversion failed");
      state.PauseTiming();  // the bytes freed outside the measured time
    }
    faults += MinorFaults() - before;
    cpu += ProgramCpuMs() - cpuBefore;
    if (!file) state.ResumeTiming();
  }
  state.counters["drops"] = c.drops;
  state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["all_threads_cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  std::remove(out.c_str());
}
// The conversion in its three steps, each timed on its own, one straight
// after the other as the conversion runs them: the document file read
// (`read_ms`), the machine data made in memory (`data_ms`,
// ConvertToMachineData) and written to their file (`file_ms`, through the
// system's one write path as WriteMachineDataFile writes them).
void BM_ReadThenMachineData(benchmark::State& state) {
  ConversionCase& c = Case(int(state.range(0)));
  const std::string out = BenchPath("steps.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  double read = 0, data = 0, file = 0;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    auto doc = std::make_unique<CSUBDoc>();
    const Clock::time_point t0 = Clock::now();
    doc->OnNewDocument();
    if (FindFileFormat(c.document)->read(c.document, *doc, options) != 0) state.SkipWithError("read failed");
    const Clock::time_point t1 = Clock::now();
    std::string bytes;
    if (ConvertToMachineData(*doc, kType15Model, false, &bytes) != 0)
      state.SkipWithError("conversion failed");
    const Clock::time_point t2 = Clock::now();
    if (sq5::ReplaceFile(out, bytes) != 0) state.SkipWithError("write failed");
    const Clock::time_point t3 = Clock::now();
    read += ms(t1 - t0);
    data += ms(t2 - t1);
    file += ms(t3 - t2);
    state.PauseTiming();
    doc.reset();
    bytes = std::string();
    state.ResumeTiming();
  }
  state.counters["drops"] = c.drops;
  state.counters["read_ms"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
  state.counters["data_ms"] = benchmark::Counter(data, benchmark::Counter::kAvgIterations);
  state.counters["file_ms"] = benchmark::Counter(file, benchmark::Counter::kAvgIterations);
  std::remove(out.c_str());
}

// The read of a conversion after each kind of step that may come before
// it, taken in turn iteration by iteration, so that the machine's drift
// falls on all alike: each iteration reads the document into the memory
// the previous one freed, times the read, then takes the next step of the
// cycle, whose effect the next read shows. Counters: each read's median
// after a read alone (`after_read`), after the writer on the pool's threads
// (`after_writer`), on one thread (`after_writer_one_thread`), after the
// file write alone (`after_file`), and after the writer on the pool whose
// elements the reading thread then wrote to, line by line
// (`after_writer_owned`). The last shows what the second would cost:
// memory that other cores have read is slow to write to until it is the
// writing core's own again, unless asked for ahead (the element pools do,
// app/element_classes.cpp).
void BM_ReadAfterEachStep(benchmark::State& state) {
  ConversionCase& c = Case(int(state.range(0)));
  const std::string out = BenchPath("steps_read.M3");
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  using Clock = std::chrono::steady_clock;
  enum Step { kRead, kWriter, kWriterOneThread, kFile, kWriterOwned, kSteps };
  const char* const names[kSteps] = {"after_read", "after_writer", "after_writer_one_thread",
                                     "after_file", "after_writer_owned"};
  std::vector<double> reads[kSteps];
  // Writes each 64-byte line of [from, from + bytes) with what it holds
  // (the lines counted from their boundaries, so that the last is not
  // missed where the range starts within a line).
  const auto own = [](const void* from, size_t bytes) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(from);
    for (uintptr_t at = first & ~uintptr_t{63}; at < first + bytes; at += 64) {
      volatile char* p = reinterpret_cast<volatile char*>(std::max(at, first));
      *p = *p;
    }
  };
  int before = kRead, cycle = 0;
  for (auto _ : state) {
    auto doc = std::make_unique<CSUBDoc>();
    doc->OnNewDocument();
    const Clock::time_point t0 = Clock::now();
    if (FindFileFormat(c.document)->read(c.document, *doc, options) != 0) state.SkipWithError("read failed");
    reads[before].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    const int step = cycle++ % kSteps;
    std::string bytes;
    const int threads = sq5::g_TaskPoolState.threads;
    if (step == kWriterOneThread) sq5::g_TaskPoolState.threads = 1;
    if ((step == kWriter || step == kWriterOneThread || step == kWriterOwned) &&
        ConvertToMachineData(*doc, kType15Model, false, &bytes) != 0)
      state.SkipWithError("conversion failed");
    sq5::g_TaskPoolState.threads = threads;
    if (step == kFile && sq5::ReplaceFile(out, c.bytes) != 0) state.SkipWithError("write failed");
    if (step == kWriterOwned) {
      for (const CSewing* e : doc->sewingList) {
        own(e, sizeof(CSewing));
        if (e->attribute != nullptr) own(e->attribute, sizeof(CObject));
        own(e->steps.data(), e->steps.size() * sizeof(IntPoint));
        own(e->displayPoints.data(), e->displayPoints.size() * sizeof(IntPoint));
        own(e->pointCodes.data(), e->pointCodes.size() * sizeof(int32_t));
      }
    }
    doc.reset();
    before = step;
  }
  for (int step = 0; step < kSteps; ++step)
    if (!reads[step].empty()) state.counters[names[step]] = sq5bench::Median(reads[step]);
  state.counters["drops"] = c.drops;
  std::remove(out.c_str());
}

void BM_MachineDataOfFreshDocument(benchmark::State& state) { MachineDataOfFreshDocument(state, false); }
void BM_MachineDataFileOfFreshDocument(benchmark::State& state) { MachineDataOfFreshDocument(state, true); }

// The pattern read into memory and the machine data's bytes written in one
// go; `synced` also waits until they are on disk (fsync), as the product
// must before it reports a file written.
void PlainReadAndWrite(benchmark::State& state, bool synced) {
  ConversionCase& c = Case(int(state.range(0)));
  const std::string out = BenchPath("plain_convert");
  for (auto _ : state) {
    FILE* f = std::fopen(c.document.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const size_t size = size_t(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    std::string data(size, '\0');
    if (std::fread(data.data(), 1, size, f) != size) state.SkipWithError("read failed");
    std::fclose(f);
    benchmark::DoNotOptimize(data.data());
    f = std::fopen(out.c_str(), "wb");
    if (f == nullptr || std::fwrite(c.bytes.data(), 1, c.bytes.size(), f) != c.bytes.size())
      state.SkipWithError("write failed");
    if (f != nullptr && synced && (std::fflush(f) != 0 || ::fsync(fileno(f)) != 0))
      state.SkipWithError("sync failed");
    if (f != nullptr) std::fclose(f);
  }
  state.counters["drops"] = c.drops;
  std::remove(out.c_str());
}
void BM_PlainReadAndWrite(benchmark::State& state) { PlainReadAndWrite(state, false); }
void BM_PlainReadAndWriteSynced(benchmark::State& state) { PlainReadAndWrite(state, true); }

// Each kind of pattern's conversion right beside its floor.
void ConversionPairs() {
  for (int kind = 0; kind < int(2 + std::size(kPlotStrokes)); ++kind) {
    benchmark::RegisterBenchmark("BM_ConvertDocumentToClass1", BM_ConvertDocumentToClass1)
        ->Arg(kind)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainReadAndWriteSynced", BM_PlainReadAndWriteSynced)
        ->Arg(kind)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_PlainReadAndWrite", BM_PlainReadAndWrite)
      ->Arg(0)->Unit(benchmark::kMillisecond);
  // The conversion's halves, each for every kind.
  const std::pair<const char*, void (*)(benchmark::State&)> halves[] = {
      {"BM_ReadDocumentOfConversion", BM_ReadDocumentOfConversion},
      {"BM_MachineDataOfDocument", BM_MachineDataOfDocument},
      {"BM_MachineDataOfFreshDocument", BM_MachineDataOfFreshDocument},
      {"BM_ReadThenMachineData", BM_ReadThenMachineData},
      {"BM_ReadAfterEachStep", BM_ReadAfterEachStep},
      {"BM_MachineDataFileOfFreshDocument", BM_MachineDataFileOfFreshDocument},
  };
  for (const auto& [name, bench] : halves)
    for (int kind = 0; kind < int(2 + std::size(kPlotStrokes)); ++kind)
      benchmark::RegisterBenchmark(name, bench)->Arg(kind)->Unit(benchmark::kMillisecond);
}

// The pattern names WriteDocuments gives the kinds' document files.
const char* const kKindNames[] = {"straight1M", "zigzag1M", "plot1k", "plot5k", "plot25k", "plot125k"};
static_assert(std::size(kKindNames) == 2 + std::size(kPlotStrokes));

// `--documents_to=FOLDER`: the document file of every kind of pattern
// written into FOLDER (NAME.SQD) instead of the measurements, for
// measuring `sq5-convert` on them (memory, time) from outside.
int WriteDocuments(const std::string& folder) {
  for (int kind = 0; kind < int(std::size(kKindNames)); ++kind) {
    const std::string to = folder + "/" + kKindNames[kind] + ".SQD";
    if (std::rename(Case(kind).document.c_str(), to.c_str()) != 0) {
      std::perror(to.c_str());
      return 1;
    }
    std::printf("%s: %.0f drops\n", to.c_str(), Case(kind).drops);
  }
  return 0;
}

// `--machine_data_to=FOLDER`: every kind's document file converted as the
// measurement converts it, into FOLDER/NAME.M3.
int WriteMachineData(const std::string& folder) {
  FileFormatOptions options;
  options.modelIndex = kType15Model;
  for (int kind = 0; kind < int(std::size(kKindNames)); ++kind) {
    const std::string to = folder + "/" + kKindNames[kind] + ".M3";
    CSUBDoc doc;
    doc.OnNewDocument();
    if (FindFileFormat(Case(kind).document)->read(Case(kind).document, doc, options) != 0 ||
        FindFileFormat(to)->write(to, doc, options) != 0) {
      std::fprintf(stderr, "%s: conversion failed\n", to.c_str());
      return 1;
    }
    std::printf("%s\n", to.c_str());
  }
  for (const std::string& path : g_DocumentFiles) std::remove(path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  sq5::KeepFreedMemoryForReuse();
  // The plot import's notes (what it dropped or joined) are answered OK.
  sq5::SetMessageBoxHandler([](void*, const std::string& text, const std::string&, int) {
    if (!text.empty()) std::fprintf(stderr, "message: %s\n", text.c_str());
    return static_cast<int>(sq5::kIdOk);
  });
  RegisterMachineDataFormats();
  RegisterElementClasses();
  constexpr const char kDocumentsTo[] = "--documents_to=";
  constexpr const char kMachineDataTo[] = "--machine_data_to=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kDocumentsTo, std::strlen(kDocumentsTo)) == 0)
      return WriteDocuments(argv[i] + std::strlen(kDocumentsTo));
    if (std::strncmp(argv[i], kMachineDataTo, std::strlen(kMachineDataTo)) == 0)
      return WriteMachineData(argv[i] + std::strlen(kMachineDataTo));
  }
  ConversionPairs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& path : g_DocumentFiles) std::remove(path.c_str());
  return 0;
}
