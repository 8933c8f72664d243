#include "shell/save_as_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "app/user_host.h"
#include "exchange/dat_format.h"
#include "machinedata/device_files.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "shell/main_frame.h"
#include "view/ui/file_filters.h"
#include "view/ui/myfiledlg.h"
#include "view/ui/vrd42k_view.h"

namespace sq5 {

namespace {

constexpr int kLongestName = 59;

// The save filter: the document, the machine data of the pattern's series
// and the exchange formats its model takes.
QStringList SaveDialogFilters(QStringList* markers) {
  const auto text = [](int i) { return std::string(GetFileFilterText(3, i - 1)); };
  const std::string series = g_SeriesName;
  const std::string uxm = g_UxmRomFileExt;
  const std::string qj = g_QjRomFileExt;
  std::string pairs = text(1);
  if (series.rfind("UXM", 0) == 0) {
    pairs += g_MachineType == 11 && !uxm.empty()
                 ? text(4) + uxm + text(5) + "*.J[-;" + text(6) + uxm + text(7)
                 : text(2);
  } else if (series == "QJ") {
    pairs += g_MachineType == 15 || qj.empty()
                 ? text(2)
                 : text(8) + qj + text(9) + "*.J-];" + text(10) + qj + text(11);
  } else if (series == "ZLX") {
    pairs += text(3);
  }
  if (const MachineModelRecord* model = GetModelRecord(g_ModelIndex)) {
    if (model->vectorOutput) pairs += text(12);
    if (model->vector2Output) pairs += text(16);
    if (model->standardVectorOutput) pairs += text(13);
    const bool template101or201 = model->modelCode == 101 || model->modelCode == 201;
    if (model->standardParameterOutput && !(template101or201 && g_SewingDataChanged))
      pairs += text(14);
  }
  pairs += text(15);
  return DialogFilters(pairs, markers);
}

// The extension a name without one takes: the first of the chosen entry.
QString FilterExtension(const QString& filter) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("\\(\\*(\\.[^ )*]+)")).match(filter);
  return m.hasMatch() ? m.captured(1) : QStringLiteral(".SQD");
}

// The DAT entries the filter offers the model: vector data, and the
// parameter data of its code unless a template pattern of code 101 or 201
// had its sewing changed.
bool OffersDatVector(const MachineModelRecord* model) {
  return model != nullptr && model->standardVectorOutput;
}
bool OffersDatParameters(const MachineModelRecord* model) {
  const bool template101or201 = model != nullptr && (model->modelCode == 101 || model->modelCode == 201);
  return model != nullptr && model->standardParameterOutput &&
         !(template101or201 && g_SewingDataChanged);
}

// The kind of DAT data a save writes (1 vector data, 2 parameter data):
// the DAT entry chosen in the dialog (`chosen` 1 or 2) decides; a DAT name
// given under another entry is vector data where the filter offers only
// that, parameter data otherwise, and the user is asked where it offers
// both. 0 when the user cancelled the question.
int ChooseDatKind(const MachineModelRecord* model, int chosen) {
  if (chosen == 1 || chosen == 2) return chosen;
  const bool vector = OffersDatVector(model);
  if (vector && OffersDatParameters(model)) {
    const int answer = AskDataConfirmation(kConfirmAsStandardVector, kMbYesNoCancel);
    if (answer == kIdCancel) return 0;
    return answer == kIdYes ? 1 : 2;
  }
  return vector ? 1 : 2;
}

// A DAT file: vector data or the parameter data of the model's code, by
// the entry chosen (ChooseDatKind), written through the machine-data
// output.
SaveAsResult SaveStandardFormat(const std::string& path, const MachineModelRecord* model,
                                const std::function<void(int)>& show, int chosenKind) {
  // The pattern's own file stays its file when nothing is written.
  CurrentDataFile before;
  if (!NameDataFile(path, g_FileFormat, &before)) {
    show(kMsgBadFileName);
    return kSaveAsAskAgain;
  }
  const int plain = ChooseDatKind(model, chosenKind);
  if (plain == 0) {
    RestoreDataFile(before);
    return kSaveAsAskAgain;
  }
  if (SetStandardFormatState(1, model != nullptr ? model->modelCode : 0, plain) != 0 ||
      WriteLayerPatternToDevice(0) != 0) {
    RestoreDataFile(before);
    return kSaveAsAskAgain;
  }
  g_DocFileFormat = g_FileFormat;
  // Machine data and exchange files keep no history of the edits.
  ResetUndoAndRedo();
  return kSaveAsSaved;
}

}  // namespace

SaveAsResult SaveChosenPath(const std::string& path, const std::function<void(int)>& show,
                            int datKind) {
  const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
  if (info.completeBaseName().toLocal8Bit().size() > kLongestName) {
    show(kMsgBadFileName);
    return kSaveAsAskAgain;
  }
  if (path.size() >= sizeof g_DataFilePath ||
      info.absolutePath().toLocal8Bit().size() >= static_cast<int>(sizeof g_HdDataFolder)) {
    show(kMsgBadFileName);
    return kSaveAsAskAgain;
  }
  const std::string ext = UpperExtension(path);
  if (ext == ".VRD" || ext == ".VR2") {
    show(kMsgOlderDocument);
    return kSaveAsAskAgain;
  }
  if (ext == ".DXF") {
    show(kMsgDxfNotSaved);
    return kSaveAsAskAgain;
  }
  std::snprintf(g_HdDataFolder, sizeof g_HdDataFolder, "%s",
                info.absolutePath().toLocal8Bit().constData());
  const FileFormat* format = FindFileFormat(path);
  // The ROM image extensions the settings give the images are machine data
  // of the image's machine type; any other extension the editor does not
  // read back is refused, so that what is saved can be opened again.
  const bool uxmImage = !ext.empty() && ext == UpperExtension(std::string("x.") + g_UxmRomFileExt);
  const bool qjImage = !ext.empty() && ext == UpperExtension(std::string("x.") + g_QjRomFileExt);
  if (format == nullptr && !ext.empty() && ext != ".SQD" && !uxmImage && !qjImage) {
    show(kMsgBadFileName);
    return kSaveAsAskAgain;
  }
  if (format == nullptr && (uxmImage || qjImage)) {
    if (!((uxmImage && g_MachineType == 11) || (qjImage && g_MachineType == 16))) {
      show(kMsgKindNotWritable);
      return kSaveAsAskAgain;
    }
  } else if (format == nullptr || format->write == PatternDocumentFormat().write) {
    // The editor's own document: the caller writes it with its companions.
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", path.c_str());
    g_CurrentMedium = 0;
    g_FileFormat = 1;
    g_DocFileFormat = 1;
    return kSaveAsCallerWrites;
  }
  // A kind that is only read (a plot), and the vector files for a model
  // that does not take them, are not written.
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  if ((format != nullptr && format->write == nullptr) ||
      (ext == ".VDT" && (model == nullptr || !model->vectorOutput)) ||
      (ext == ".VD2" && (model == nullptr || !model->vector2Output))) {
    show(kMsgKindNotWritable);
    return kSaveAsAskAgain;
  }
  if (ext == ".DAT") return SaveStandardFormat(path, model, show, datKind);
  // Machine data, ROM images and vector files go out through the
  // machine-data output, as a device write does: the pattern is conformed
  // to the model first (its questions and refusals), then written. The
  // pattern's own file stays its file when nothing was written.
  const std::string series = g_SeriesName;
  int code = ext == ".VDT" ? 30 : ext == ".VD2" ? 31 : 10;
  if (series == "UXM" && g_MachineType == 11) code = 11;
  if (series == "QJ" && g_MachineType == 16) code = 16;
  if (format == nullptr) code = uxmImage && g_MachineType == 11 ? 11 : 16;
  CurrentDataFile before;
  if (!NameDataFile(path, code, &before)) {
    show(kMsgBadFileName);
    return kSaveAsAskAgain;
  }
  g_CurrentMedium = 0;
  if (WriteLayerPatternToDevice(0) != 0) {
    RestoreDataFile(before);
    return kSaveAsAskAgain;
  }
  g_DocFileFormat = g_FileFormat;
  // Machine data and exchange files keep no history of the edits.
  ResetUndoAndRedo();
  return kSaveAsSaved;
}

SaveAsResult ExportChosenDxf(const std::string& path,
                             const std::function<void(int, const std::string&)>& show) {
  if (UpperExtension(path) != ".DXF") return SaveChosenPath(path, [&show](int message) { show(message, {}); });
  const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
  if (info.completeBaseName().toLocal8Bit().size() > kLongestName ||
      path.size() >= sizeof g_DataFilePath ||
      info.absolutePath().toLocal8Bit().size() >= static_cast<int>(sizeof g_HdDataFolder)) {
    show(kMsgBadFileName, {});
    return kSaveAsAskAgain;
  }
  std::snprintf(g_HdDataFolder, sizeof g_HdDataFolder, "%s",
                info.absolutePath().toLocal8Bit().constData());
  // The drawing is a copy: the pattern keeps its file, its format state,
  // its changed flag and its undo history.
  CVRD42KDoc* doc = GetEditDoc();
  if (doc != nullptr) doc->PrepareForSave();
  int message = 0;
  if (WriteLayerPatternFile(path.c_str(), &message) == 0) {
    // Why the drawing is not written: the writer's message and what it
    // names (the element and the limit, or the system's reason).
    if (message != kFileCancelled) {
      std::string detail = GetMessageText(message);
      if (std::string reason = doc != nullptr ? doc->LastFailure() : std::string(); !reason.empty()) {
        std::string shown;
        if (!Utf8ToUiCodePage(CurrentUiCodePage(), reason, &shown)) shown = reason;
        detail += (detail.empty() ? "" : "\n") + shown;
      }
      show(kMsgDxfNotSaved, detail);
    }
    return kSaveAsAskAgain;
  }
  return kSaveAsExported;
}

SaveAsResult PatternSaveAsDialog::SavePatternAs(int) { return Run(false); }

SaveAsResult PatternSaveAsDialog::ExportDxf() { return Run(true); }

SaveAsResult PatternSaveAsDialog::Run(bool dxfExport) {
  QString start = QString::fromLocal8Bit(GetHdDataFolder());
  const int remembered = g_CurrentMedium;
  g_CurrentMedium = 0;
  QStringList markers;
  const QStringList filters =
      dxfExport ? DialogFilters(std::string(GetFileFilterText(3, 16)) + GetFileFilterText(3, 17),
                                &markers)
                : SaveDialogFilters(&markers);
  // The name proposed is the pattern's own (without its extension, which
  // the chosen type gives); a pattern without a file gets "VD00".
  const QString own = QFileInfo(QString::fromLocal8Bit(g_DataFilePath)).completeBaseName();
  MYFILEDLG dialog(frame_.data(), false, start, filters,
                   own.isEmpty() ? QStringLiteral("VD00") : own);
  if (dialog.DoModal() != 1 || dialog.GetPathName().isEmpty()) {
    g_CurrentMedium = remembered;
    return kSaveAsCancelled;
  }
  const QString chosen = dialog.GetPathName();
  const QString selected = dialog.selectedNameFilter();
  // The two DAT entries share their extension; the one chosen is the kind.
  const QString marker = markers.value(filters.indexOf(selected));
  const int datKind = marker == QLatin1String("D[-") ? 1 : marker == QLatin1String("D-]") ? 2 : 0;
  if (g_CurrentMedium != 0) {
    // A device of the panel: the name is the pattern number.
    const QString name = chosen.section('/', -1);
    const QString ext = name.contains('.') ? name.section('.', -1).toUpper()
                                           : FilterExtension(selected).mid(1).toUpper();
    const QString numbered = name.contains('.') ? name : name + QLatin1Char('.') + ext;
    QString kind = ext;
    if (ext == QLatin1String("DAT")) {
      const int chosenKind = ChooseDatKind(GetModelRecord(g_ModelIndex), datKind);
      if (chosenKind == 0) return kSaveAsAskAgain;
      kind = chosenKind == 1 ? QStringLiteral("D[-") : QStringLiteral("D-]");
    }
    if (Editor().machineDataOutput().WriteNamedToDevice(numbered.toLocal8Bit().constData(),
                                                        kind.toLocal8Bit().constData()) != 0)
      return kSaveAsAskAgain;
    ResetUndoAndRedo();
    return kSaveAsSaved;
  }
  QString path = chosen;
  if (QFileInfo(path).suffix().isEmpty()) path += FilterExtension(selected);
  // `detail` in the texts' code page after the message.
  const auto show = [this](int message, const std::string& detail) {
    if (frame_ == nullptr || frame_->view() == nullptr) return;
    std::string text = GetMessageText(message);
    if (!detail.empty()) text += (text.empty() ? "" : "\n\n") + detail;
    UserMessage(message, text);
  };
  const std::string target = path.toLocal8Bit().toStdString();
  const SaveAsResult result =
      dxfExport ? ExportChosenDxf(target, show)
                : SaveChosenPath(target, [&show](int message) { show(message, {}); }, datKind);
  if (result == kSaveAsExported && frame_ != nullptr && frame_->view() != nullptr)
    frame_->view()->Redraw();
  return result;
}

}  // namespace sq5
