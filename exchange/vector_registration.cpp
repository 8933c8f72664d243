#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/current_setting_block.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "exchange/import_model.h"
#include "exchange/plt_import.h"
#include "exchange/plt_input.h"
#include "exchange/vector_format.h"
#include "exchange/vector_io.h"
#include "machinedata/file_formats.h"

namespace {

// A vector file: its model becomes the target model with that model's
// sewing conditions, and what the reader corrected is shown once the
// pattern is there.
int ReadVector(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options,
               int format) {
  sq5::VectorImportInfo info;
  const int code = sq5::ImportVector(path, doc, format, &info);
  if (code != 0) return code;
  const int model = FindDocumentModel(doc);
  if (GetModelRecord(model) != nullptr) {
    LoadSewingConditionSettings(model, doc.header.clampReverse);
    g_TargetModelIndex = model;
  }
  // A speed warning (a text of the confirmation table, shown as a plain
  // message) comes before the mismatch message; it never comes with the
  // version or data-fault message.
  if (options.notices != nullptr) {
    for (const int confirmation : info.confirmations)
      options.notices->push_back(FileNotice{sq5::kMsgOwnText, GetConfirmText(confirmation)});
    for (const int message : info.messages) options.notices->push_back(FileNotice{message, {}});
  }
  if (options.facts != nullptr) {
    options.facts->vectorVersion = info.versionLevel;
    options.facts->activeTension = info.activeTension;
    options.facts->activeTension2 = info.activeTension2;
    options.facts->hasActiveTension2 = true;
  }
  return 0;
}
int ReadVdt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  return ReadVector(path, doc, options, sq5::kVectorVdt);
}
int ReadVd2(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  return ReadVector(path, doc, options, sq5::kVectorVd2);
}
// Written for the model of the options (the converter's --model, the
// editor's current model), else for the document's own.
int WriteVdt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  return sq5::ExportVector(path, doc, sq5::kVectorVdt, options.modelIndex);
}
int WriteVd2(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  return sq5::ExportVector(path, doc, sq5::kVectorVd2, options.modelIndex);
}

// A plot: the pages and options as the PLT input dialog chooses them (or,
// without the dialog, every page as the options stand).
int ReadPlt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string text;
  if (int error = 0; !ReadWholeFile(path, &text, &error)) return FileFailure(doc, path, error, false);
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
  // Read, perhaps partly: the messages say what was left out.
  if (options.notices != nullptr) {
    for (const int message : report.messages) {
      // The unsupported-data message names the log it wrote.
      std::string text;
      if (message == sq5::kPltUnsupported) {
        text = GetMessageText(message);
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, report.logPath);
      }
      options.notices->push_back(FileNotice{message, text});
    }
  }
  return 0;
}

}  // namespace

void RegisterVectorFormats() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFileFormat({"vector", ".VDT", ReadVdt, WriteVdt, nullptr, true});
  RegisterFileFormat({"vector 2", ".VD2", ReadVd2, WriteVd2, nullptr, true});
  RegisterFileFormat({"plot", ".PLT", ReadPlt, nullptr});
}
