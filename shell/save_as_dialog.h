// File > Save As of the main frame: the save dialog offers the editor's
// own document and the formats the current model takes, and the extension
// chosen decides the format. The document itself is left to the caller
// (its companion files go with it); every other format is written here
// through the file-format registry.
#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "view/editor_context.h"

class CMainFrame;

namespace sq5 {

class PatternSaveAsDialog final : public SaveAsProvider {
 public:
  explicit PatternSaveAsDialog(CMainFrame* frame) : frame_(frame) {}
  SaveAsResult SavePatternAs(int flag) override;
  SaveAsResult ExportDxf() override;

 private:
  SaveAsResult Run(bool dxfExport);
  QPointer<CMainFrame> frame_;
};

// What Save As does once its dialog chose `path`: the document is left to
// the caller (kSaveAsCallerWrites, the path in g_DataFilePath), another
// writable format is written (kSaveAsSaved); a refusal shows its message
// through `show` and gives kSaveAsAskAgain. `datKind` is the DAT entry of
// the dialog's filter chosen (1 vector data, 2 parameter data, 0 another
// entry): a DAT name saved under it is written as that kind without asking.
SaveAsResult SaveChosenPath(const std::string& path, const std::function<void(int message)>& show,
                            int datKind = 0);
// What File > DXF export does once its dialog chose `path`: a DXF name is
// written as a drawing of the pattern (kSaveAsExported), which keeps its
// own file, format state and changed flag; any other name goes as
// SaveChosenPath takes it. A refusal or a failed write shows its message
// through `show` and gives kSaveAsAskAgain: a drawing that is not written
// shows message 386 with `detail` (in the texts' code page) saying why:
// the writer's message and what it refused (the element and the limit),
// or the system's reason.
SaveAsResult ExportChosenDxf(const std::string& path,
                             const std::function<void(int message, const std::string& detail)>& show);

}  // namespace sq5
