#include "view/editor_context.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5 {

void SelectLastElementOf(const CVRD42KDoc& doc) {
  ClearCurrentElement();
  if (!doc.sewingList.IsEmpty()) {
    g_CurElementKind = 2;
    g_CurSewingPos = doc.sewingList.GetTailPosition();
  } else if (!doc.shapeList.IsEmpty()) {
    g_CurElementKind = 1;
    g_CurShapePos = doc.shapeList.GetTailPosition();
  } else if (!doc.pointShapeList.IsEmpty()) {
    g_CurElementKind = 3;
    g_CurPointShapePos = doc.pointShapeList.GetTailPosition();
  }
}

void PlaceholderEditCommandProvider::SelectLastElement() {
  if (CVRD42KDoc* doc = GetEditDoc()) SelectLastElementOf(*doc);
}

void MachineDataInputProvider::ExchangeDocumentSettings(int toDocument, CVRD42KDoc* doc) {
  if (doc == nullptr) return;
  if (toDocument == 1) doc->CopySettingsToHeader();
  else doc->CopyHeaderToSettings();
}

void EditorContext::Reset() {
  undo_.Reset();
  layers_.Reset();
  machineDataInput_.Reset();
  machineDataOutput_.Reset();
  saveAs_.Reset();
  inputAids_.Reset();
  templates_.Reset();
  editCommands_.Reset();
  infoWindows_.Reset();
}

std::vector<std::string> EditorContext::Placeholders() const {
  const struct {
    const char* name;
    const Provider& provider;
  } slots[] = {{"undo", undo_.get()},
               {"layers", layers_.get()},
               {"machine data input", machineDataInput_.get()},
               {"machine data output", machineDataOutput_.get()},
               {"save as", saveAs_.get()},
               {"input aids", inputAids_.get()},
               {"template sewing", templates_.get()},
               {"edit commands", editCommands_.get()},
               {"info windows", infoWindows_.get()}};
  std::vector<std::string> names;
  for (const auto& slot : slots)
    if (slot.provider.IsPlaceholder()) names.emplace_back(slot.name);
  return names;
}

EditorContext& Editor() {
  static EditorContext context;
  return context;
}

void ResetEditorContext() { Editor().Reset(); }

int IsModelCode101or201(int modelIndex) {
  if (g_ModelTable == nullptr || modelIndex < 0 || modelIndex >= g_ModelCount)
    return 0;
  const int code = g_ModelTable[modelIndex].modelCode;
  return code == 101 || code == 201 ? 1 : 0;
}

}  // namespace sq5
