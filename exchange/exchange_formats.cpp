#include "exchange/exchange_formats.h"

#include "app/model_conformance.h"
#include "exchange/dat_format.h"
#include "exchange/dat_records.h"
#include "exchange/dxf_format.h"
#include "exchange/vector_format.h"

namespace {

// The easing and seam tables of the sewing-standard variants, which the
// model check before output builds (and asks about an empty section).
class StandardTables final : public sq5::StandardTableProvider {
 public:
  int BuildEasingTable(CVRD42KDoc* doc) override {
    return doc != nullptr ? ::BuildEasingTable(*doc) : -1;
  }
  int BuildSeamTable(CVRD42KDoc* doc) override {
    return doc != nullptr ? ::BuildSeamTable(*doc) : -1;
  }
};

}  // namespace

void RegisterExchangeFormats() {
  RegisterDatFormat();
  RegisterVectorFormats();
  RegisterDxfFormat();
  static StandardTables tables;
  sq5::InstallProvider<sq5::StandardTableProvider>(tables);
}
