// Feeds arbitrary class-1 data to the readers: the first byte chooses the
// machine type, the rest is the data after the header line (for types 11
// and 16 the stitch-section reader of ROM patterns). What a reader accepts
// is written again and must read back whole (fuzz/read_back.h). The
// readers are those of machinedata/class1_reader.cpp (both sections, and
// the stitch section alone), the writer that of class1_writer.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/machinedata_models.h"
#include "fuzz/read_back.h"
#include "machinedata/class1.h"
#include "machinedata/file_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  if (size < 1) return 0;
  static const int kTypes[] = {9, 10, 11, 12, 14, 15, 16};
  const int type = kTypes[data[0] % 7];
  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  g_DataMachineType = type;
  RecordSource in(data + 1, size - 1);
  const int ok = type == 11 || type == 16 ? ReadMachineDataClass1Ext(in, *doc)
                                          : ReadMachineDataClass1(in, *doc);
  if (ok) {
    std::string bytes;
    const bool rom = type == 11 || type == 16;
    if (ConvertToMachineData(*doc, DataKindModelIndex(type == 9 ? 10 : type), rom, &bytes) == 0) {
      static CSUBDoc* back = new CSUBDoc;
      back->OnNewDocument();
      RequireReadBack("class-1 machine data",
                      ConvertFromMachineData(bytes, rom, type, FileFormatOptions{}, *back), *doc, *back);
      back->DeleteContents();
    }
  }
  doc->DeleteContents();
  return 0;
}
