#include "exchange/exchange_formats.h"

#include "app/model_conformance.h"
#include "exchange/dat_format.h"
#include "exchange/dat_records.h"
#include "exchange/dat_scan.h"
#include "exchange/dxf_format.h"
#include "exchange/vector_format.h"
#include "machinedata/conversion_state.h"
#include "machinedata/device_files.h"
#include "platform/file_lock.h"

namespace {

// The pre-scan of a DAT file for the machine-data paths: the kind index (0
// vector data, 1 to 4 the parameter data of the models with code 101 to
// 401) and the active-tension reference.
int ScanDatFile(const std::string& path, int* kindIndex, int* reference) {
  constexpr size_t kLargestDatFile = size_t{256} << 20;
  std::string bytes;
  if (const int error = sq5::ReadWholeFile(path, &bytes, kLargestDatFile); error != 0)
    return FileErrorMessage(error, false, path);
  DatText text(bytes);
  int kindNumber = 0;
  if (!ScanStandardFormat(text, &kindNumber, reference))
    return g_DataErrorCode == 0 || g_DataErrorCode == 144 ? kDatNotStandardFormat : g_DataErrorCode;
  const int format = DatFormatOfKind(kindNumber);
  if (format == 0) return kDatNotStandardFormat;
  *kindIndex = format == 410 ? 0 : format - 420;
  return 0;
}

}  // namespace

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
  sq5::g_StandardFormatScan = ScanDatFile;
}
