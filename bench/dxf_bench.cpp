// DXF import and export next to plain buffered I/O of the same bytes:
// importing a drawing of 100,000 vertices (200 LWPOLYLINEs of 500 points,
// shapes only, the file's coordinates and order) against reading the file
// into a buffer; exporting a pattern of 1,000,000 needle drops (1,000
// elements of 1,000) against writing the same text with one fwrite.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/document.h"
#include "app/model_table.h"
#include "exchange/dxf_format.h"
#include "exchange/dxf_import.h"

namespace {

// The process id in the name keeps two runs at the same time from writing over each other's files.
std::string BenchPath(const char* name) {
  return "/tmp/sq5_dxf_bench_" + std::to_string(getpid()) + "_" + name;
}

MachineModelRecord g_Model{};

// Fills the one record and points the global model table at it, so index 0, which the import
// benchmark passes to ImportDxf, is this model. The record has static storage because the table
// holds only its address.
int UseModel() {
  std::snprintf(g_Model.seriesName, sizeof g_Model.seriesName, "UXM");
  std::snprintf(g_Model.modelName, sizeof g_Model.modelName, "UXM-2516");
  g_Model.largestPitch = 12.7f;
  g_Model.resolution = 0.1f;
  g_Model.maxSewSpeed = 2500;
  g_ModelTable = &g_Model;
  g_ModelCount = 1;
  return 0;
}

std::string Drawing() {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  char line[64];
  for (int p = 0; p < 200; ++p) {
    // Group 90 announces the vertex count, so its 500 must match the inner loop's bound; group 70
    // with 0 leaves the polyline open.
    text += "0\nLWPOLYLINE\n8\n0\n90\n500\n70\n0\n";
    for (int i = 0; i < 500; ++i) {
      // The longest pair comes at p = 199, i = 496: "10\n248.000\n20\n399.800\n" is 22 characters,
      // well inside the 64 of the buffer.
      std::snprintf(line, sizeof line, "10\n%.3f\n20\n%.3f\n", i * 0.5, p * 2.0 + (i % 7) * 0.3);
      text += line;
    }
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

// Returns an empty string when the file cannot be opened, the same result as for an empty file.
std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return out;
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void BM_ImportDxf(benchmark::State& state) {
  UseModel();
  const std::string path = BenchPath("in.dxf");
  WriteFile(path, Drawing());
  sq5::DxfChoices choices;
  choices.position = 1;
  choices.order = 1;
  choices.needleDrops = 1;
  const sq5::DxfAsk ask = [&](const sq5::DxfDrawing&, sq5::DxfChoices* out) {
    *out = choices;
    return true;
  };
  for (auto _ : state) {
    CSUBDoc doc;
    doc.OnNewDocument();
    // The file is read again inside the timed loop, so the import's time includes the read that
    // BM_ReadSameBytes measures alone.
    benchmark::DoNotOptimize(sq5::ImportDxf(ReadFile(path), 0, doc, ask, nullptr));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond);

void BM_ReadSameBytes(benchmark::State& state) {
  const std::string path = BenchPath("plain.dxf");
  WriteFile(path, Drawing());
  for (auto _ : state) benchmark::DoNotOptimize(ReadFile(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadSameBytes)->Unit(benchmark::kMillisecond);

void BuildPattern(CVRD42KDoc& doc) {
  doc.OnNewDocument();
  doc.header.resolution = 100;
  for (int e = 0; e < 1000; ++e) {
    CSewing* s = NewSewing();
    s->flag = 1;
    s->kind = kSewNormal;
    for (int i = 0; i < 1000; ++i) {
      // For i = 1, 2, 3 the y step is 0, 1, -1 and so on; over the 999 steps after the first these
      // sum to zero, while x advances by 999.
      s->steps.push_back(i == 0 ? IntPoint{e, 0} : IntPoint{1, (i % 3) - 1});
      s->pointCodes.push_back(0);
    }
    // Must equal the number of steps and point codes pushed above, one of each per drop.
    s->needleCount = 1000;
    doc.sewingList.AddTail(s);
  }
}

void BM_ExportDxf(benchmark::State& state) {
  CSUBDoc doc;
  BuildPattern(doc);
  const std::string path = BenchPath("out.dxf");
  // Making the text and writing it are both timed here.
  for (auto _ : state) WriteFile(path, sq5::WriteDxf(doc, 100));
  std::remove(path.c_str());
}
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond);

void BM_WriteSameBytes(benchmark::State& state) {
  CSUBDoc doc;
  BuildPattern(doc);
  // The text is made once, before the loop, so only the file write is timed and the gap to
  // BM_ExportDxf is the cost of WriteDxf.
  const std::string text = sq5::WriteDxf(doc, 100);
  const std::string path = BenchPath("plain_out.dxf");
  for (auto _ : state) WriteFile(path, text);
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
