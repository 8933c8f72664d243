// Feeds arbitrary class-0 data (parameter block and blocks, after the header
// line) to the reader; the first byte chooses type 2 or 3. What the reader
// accepts is written again and must read back whole (fuzz/read_back.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/machinedata_models.h"
#include "fuzz/read_back.h"
#include "machinedata/class0.h"
#include "machinedata/file_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  if (size < 1) return 0;
  const int type = data[0] % 2 == 0 ? 2 : 3;
  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  g_DataMachineType = type;
  RecordSource in(data + 1, size - 1);
  if (ReadMachineDataClass0(in, *doc)) {
    std::string bytes;
    if (ConvertToMachineData(*doc, DataKindModelIndex(type), false, &bytes) == 0) {
      static CSUBDoc* back = new CSUBDoc;
      back->OnNewDocument();
      RequireReadBack("class-0 machine data", ConvertFromMachineData(bytes, false, 0, FileFormatOptions{}, *back),
                      *doc, *back);
      back->DeleteContents();
    }
  }
  g_ReadParameterBlock.clear();
  doc->DeleteContents();
  return 0;
}
