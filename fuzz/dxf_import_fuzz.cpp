// Feeds arbitrary text to the whole DXF import after the parser: the
// pre-scans, the general or apparel reader, cleaning, splitting, the extent
// checks, placing, ordering, sewing and the image layer, with the dialog's
// choices taken from the first bytes, into a document of a model of the
// fuzz model table; what is imported is written as DXF and as a vector
// file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/dxf_format.h"
#include "exchange/dxf_import.h"
#include "exchange/vector_format.h"
#include "fuzz/machinedata_models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  if (size < 3) return 0;
  const uint8_t a = data[0], b = data[1], c = data[2];
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  const bool cancel = (c & 0x80) != 0;
  const sq5::DxfAsk ask = [&](const sq5::DxfDrawing& drawing, sq5::DxfChoices* choices) {
    if (cancel) return false;
    choices->position = a & 1;
    choices->order = (a >> 1) & 1;
    choices->corner = (a >> 2) & 1;
    choices->needleDrops = (a >> 3) & 1;
    choices->pitch = (b & 0x3F) * 100;
    choices->speed = b >> 6;
    // Some layers as pictures, when the drawing has any.
    if ((c & 1) && !drawing.shapes.empty()) choices->imageLayers.push_back(drawing.shapes[0].layer);
    return true;
  };
  static CSUBDoc* doc = new CSUBDoc;
  doc->OnNewDocument();
  sq5::DxfImportReport report;
  const int model = (a >> 4) % 8;
  const int result = sq5::ImportDxf(text, model, *doc, ask, &report);
  if (result == 0 || result == 1) {
    (void)sq5::WriteDxf(*doc, doc->header.resolution > 0 ? doc->header.resolution : 100);
    std::string bytes;
    (void)sq5::EncodeVector(*doc, sq5::kVectorVdt, &bytes);
  }
  doc->DeleteContents();
  return 0;
}
