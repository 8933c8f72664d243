#include "app/editor_globals.h"
#include "app/model_table.h"
#include "exchange/import_model.h"
#include "exchange/plt_import.h"
#include "exchange/plt_input.h"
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

// A plot: the pages and options as the PLT input dialog chooses them (or,
// without the dialog, every page as the options stand).
int ReadPlt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return sq5::kVecSystemIo;
  int model = options.modelIndex >= 0 ? options.modelIndex : FindDocumentModel(doc);
  if (GetModelRecord(model) == nullptr) model = g_ModelIndex;
  if (GetModelRecord(model) == nullptr) return sq5::kVecModelUnknown;
  sq5::ApplyModelToHeader(model, doc.header);
  sq5::PltImportReport report;
  const int result =
      sq5::ImportPlt(text, path, g_PltErrorLogPath, model, doc, sq5::ChoosePltInput(doc), &report);
  if (result == -1) return sq5::kPltNotPlt;
  // Cancelled in the dialog: the document keeps the plot's shapes.
  if (result == 2 && !report.messages.empty()) return report.messages.back();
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
