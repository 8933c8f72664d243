// Feeds arbitrary bytes to the buttonhole generator as its parameter file
// and runs the whole computation: parameter input over the defaults, the
// checks, the shape's builders, the post-pass and the result file. Every
// value that cannot be sewn must end in a status, never in undefined
// behaviour (a float stored into a 16-bit coordinate) or a write outside
// the result buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kfn_make/kfn_frame.h"
#include "kfn_make/kfn_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The result file is written into a private folder.
  static const bool inFolder = [] {
    char pattern[] = "/tmp/kfn_fuzz_XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  int16_t PatternData[kPatternCount] = {};
  int16_t MemoryData[kMemoryCount] = {};
  std::vector<int16_t> buffer(kBufferWords, 0);
  ParsePatternParameters(data, size, PatternData, MemoryData);

  KfnContext ctx;
  ctx.PatternData = PatternData;
  ctx.MemoryData = MemoryData;
  ctx.Buffer = buffer.data();
  GenerateButtonhole(ctx);
  if (ctx.pPatternData_Now > static_cast<std::size_t>(kBufferWords)) std::abort();
  if (inFolder) WriteResultFile(ctx);
  return 0;
}
