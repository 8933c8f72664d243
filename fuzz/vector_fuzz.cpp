// Feeds arbitrary bytes to the vector-file reader: the first byte chooses
// VDT or VD2, the rest is the file. What the reader accepts is written
// again and must read back whole (fuzz/read_back.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/vector_format.h"
#include "fuzz/machinedata_models.h"
#include "fuzz/read_back.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  if (size < 1) return 0;
  const int format = data[0] % 2 == 0 ? sq5::kVectorVdt : sq5::kVectorVd2;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  sq5::VectorImportInfo info;
  if (sq5::DecodeVector(bytes, format, *doc, &info) == 0) {
    std::string again;
    if (sq5::EncodeVector(*doc, format, &again) == 0) {
      static CSUBDoc* back = new CSUBDoc;
      back->OnNewDocument();
      RequireReadBack("vector file", sq5::DecodeVector(again, format, *back, &info), *doc, *back);
      back->DeleteContents();
    }
  }
  doc->DeleteContents();
  return 0;
}
