// Feeds arbitrary bytes to the button-sewing generator as each of its input
// files: the parameter file (read, then the stitch list built and the
// result file written) and a control or template file dumped as CSV.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Yvk_make/yvk_control_table.h"
#include "Yvk_make/yvk_parameters.h"
#include "Yvk_make/yvk_result_file.h"
#include "Yvk_make/yvk_stitch_list.h"

namespace {

bool WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The generator reads and writes its files in the current folder.
  static const bool inFolder = [] {
    char pattern[] = "/tmp/yvk_fuzz_XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  if (!inFolder) return 0;

  if (WriteInput("Yvk514_prm.bin", data, size)) {
    YvkParameters parameters;
    YvkMachineValues machine;
    int result = LoadYvkParameters(parameters, machine);
    std::vector<StitchPoint> list;
    if (result == 1) result = BuildStitchList(parameters, machine, list);
    WriteYvkResultFile(result, list, parameters, machine);
  }
  if (WriteInput("input_ctl.bin", data, size)) {
    DumpControlFileCsv("input_ctl.bin", false, "ctl_dump.csv");
    DumpControlFileCsv("input_ctl.bin", true, "ctl_dump.csv");
  }
  return 0;
}
