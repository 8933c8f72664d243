// Feeds arbitrary text to the ROM-image reader and the pattern it finds to
// the ROM pattern reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/machinedata_models.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string pattern;
  if (!ReadHexImage(text, 0, &pattern)) return 0;
  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  FileFormatOptions options;
  ConvertFromMachineData(pattern, true, g_DataMachineType, options, *doc);
  doc->DeleteContents();
  return 0;
}
