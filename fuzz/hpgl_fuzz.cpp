// Feeds arbitrary text to the PLT import: the HPGL interpreter, the
// cleaning of its shapes, centring, ordering and normal sewing along
// them, into a document that is then written as a vector file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/plt_import.h"
#include "exchange/vector_format.h"
#include "fuzz/machinedata_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  if (size < 1) return 0;
  // The first byte chooses the options.
  const int options = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  const sq5::PltAsk ask = [options](const sq5::PltPlot& plot, sq5::PltChoices* choices) {
    choices->inputOrigin = options & 1;
    choices->reorder = (options >> 1) & 1;
    choices->needleDrops = (options >> 2) & 1;
    choices->divisionMode = (options >> 3) & 1;
    choices->pitch = 500 + 500 * ((options >> 4) & 7);
    if (options & 0x80) choices->pages = {plot.PageCount()};
    return true;
  };
  if (sq5::ImportPlt(text, "fuzz.plt", "", 0, *doc, ask, nullptr) >= 0) {
    std::string bytes;
    sq5::EncodeVector(*doc, sq5::kVectorVd2, &bytes);
  }
  doc->DeleteContents();
  return 0;
}
