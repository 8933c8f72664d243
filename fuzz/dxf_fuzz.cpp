// Feeds arbitrary text to the DXF reader (line reader, section scanners,
// entity walk, block expansion, polyline and arc conversion) and to the
// apparel pre-scans and reader, turns each drawing into document shapes
// and writes the document back as DXF.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/dxf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the resolution (0.005 .. 1.28 mm per unit).
  const double resolution = 0.005 * (1 + data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  sq5::DxfDrawing drawing;
  int message = 0, warning = 0, scan = 0;
  auto roundTrip = [&] {
    static CSUBDoc* doc = new CSUBDoc;
    doc->OnNewDocument();
    sq5::AddDxfShapes(drawing, *doc);
    (void)sq5::WriteDxf(*doc, 100);
    doc->DeleteContents();
  };
  if (sq5::ReadDxfText(text, resolution, &drawing, &message) >= 0) roundTrip();
  (void)sq5::ScanDxfBlocksForApparel(text, &scan, &message);
  (void)sq5::ScanDxfEntitiesForApparel(text, &scan, &message);
  if (sq5::ReadDxfWithHeader(text, resolution, &drawing, &message, &warning) >= 0) roundTrip();
  return 0;
}
