#include <algorithm>

#include "app/editor_globals.h"
#include "app/model_table.h"
#include "exchange/plt_import.h"
#include "exchange/vector_format.h"
#include "exchange/vector_io.h"
#include "machinedata/file_formats.h"

namespace {

int ReadVdt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ImportVector(path, doc, sq5::kVectorVdt, nullptr);
}
int ReadVd2(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ImportVector(path, doc, sq5::kVectorVd2, nullptr);
}
int WriteVdt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ExportVector(path, doc, sq5::kVectorVdt);
}
int WriteVd2(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ExportVector(path, doc, sq5::kVectorVd2);
}

// A plot read without the dialog: every page, the options as they stand,
// normal sewing at 2 mm (within the model's pitch range) at top speed.
int ReadPlt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string text;
  if (!sq5::vec::ReadFile(path, &text)) return sq5::kVecSystemIo;
  int model = options.modelIndex >= 0 ? options.modelIndex : FindDocumentModel(doc);
  if (GetModelRecord(model) == nullptr) model = g_ModelIndex;
  if (GetModelRecord(model) == nullptr) return sq5::kVecModelUnknown;
  const sq5::PltAsk choose = [&doc](const sq5::PltPlot&, sq5::PltChoices* choices) {
    choices->pitch = std::clamp(2000, doc.header.minSewPitch, std::max(doc.header.minSewPitch, doc.header.maxSewPitch));
    choices->speed = 0;
    return true;
  };
  sq5::PltImportReport report;
  const int result = sq5::ImportPlt(text, path, g_PltErrorLogPath, model, doc, choose, &report);
  if (result == -1) return sq5::kPltNotPlt;
  if (result == 2) return report.messages.empty() ? sq5::kPltNothingShown : report.messages.back();
  return 0;
}

}  // namespace

void RegisterVectorFormats() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFileFormat({"vector", ".VDT", ReadVdt, WriteVdt});
  RegisterFileFormat({"vector 2", ".VD2", ReadVd2, WriteVd2});
  RegisterFileFormat({"plot", ".PLT", ReadPlt, nullptr});
}
