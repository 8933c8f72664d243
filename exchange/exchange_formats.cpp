#include "exchange/exchange_formats.h"

#include "app/model_conformance.h"
#include "exchange/dat_format.h"
#include "exchange/dat_records.h"
#include "exchange/dxf_format.h"
#include "exchange/vector_format.h"

void RegisterExchangeFormats() {
  RegisterDatFormat();
  RegisterVectorFormats();
  RegisterDxfFormat();
  // The easing and seam tables of the sewing-standard variants, which the
  // model check before output builds (and asks about an empty section).
  sq5::g_ConformanceHooks.buildEasingTable = [](CVRD42KDoc* doc) {
    return doc != nullptr ? BuildEasingTable(*doc) : -1;
  };
  sq5::g_ConformanceHooks.buildSeamTable = [](CVRD42KDoc* doc) {
    return doc != nullptr ? BuildSeamTable(*doc) : -1;
  };
}
