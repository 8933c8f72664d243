// Feeds arbitrary bytes to the machine-data header line reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/machinedata_models.h"
#include "machinedata/data_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  PatternHeader header{};
  RecordSource in(data, size);
  ReadDataHeader(in, header);
  return 0;
}
