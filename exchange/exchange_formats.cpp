#include "exchange/exchange_formats.h"

#include "exchange/dat_format.h"
#include "exchange/dxf_format.h"
#include "exchange/vector_format.h"

void RegisterExchangeFormats() {
  RegisterDatFormat();
  RegisterVectorFormats();
  RegisterDxfFormat();
}
