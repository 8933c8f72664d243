// Feeds arbitrary text to the sewing standard format (DAT): the checking
// pass, the copy pass and the interpretation of the vector data, the
// parameter and easing record readers on the raw text; what the reader
// accepts is written again and must read back whole (fuzz/read_back.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/dat_format.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "exchange/dat_scan.h"
#include "exchange/dat_writer.h"
#include "fuzz/machinedata_models.h"
#include "fuzz/read_back.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  // The notices are answered without a box.
  sq5::SetMessageBoxHandler([](void*, const std::string&, const std::string&, int) { return sq5::kIdOk; });
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The record readers on the raw text.
  DatText raw(bytes);
  ReadTemplateParameterRecords(raw, 1);
  ReadTemplateParameterRecords(raw, 2);
  ParseGCodeText(raw);
  ResetEasingData();

  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  FileFormatOptions options;
  options.modelIndex = 4;
  if (ReadDatText(bytes, *doc, options) == 0) {
    std::string text;
    if (WriteStandardFormat(*doc, 410, GetModelRecord(4), &text) == 0) {
      CSUBDoc again;
      again.OnNewDocument();
      RequireShapesReadBack("DAT vector data", ReadDatText(text, again, options), *doc, again);
    }
  }
  doc->DeleteContents();
  return 0;
}
