/*
 * Backs the editor context and the small defaults behind the placeholder providers. Nothing is
 * stored in the context object: each query or reset goes to the provider slot of the interface
 * concerned, so whatever reaches a slot by another route sees the same state. The placeholder edit
 * commands and the free selection function share one routine that writes the current-element
 * globals. The default settings exchange only passes the call on to the document.
 */
#include "view/editor_context.h"

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "view/paint_state.h"
#include "view/view_globals.h"

namespace sq5 {

// The old selection is cleared first because only one branch runs, and none runs when all three
// lists are empty. The kind code and its position variable must be set as a pair: 2 sewing, 1
// shape, 3 point shape.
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

// Only the exact value 1 copies towards the header; 0 and any other value copy the header back
// into the settings.
void MachineDataInputProvider::ExchangeDocumentSettings(int toDocument, CVRD42KDoc* doc) {
  if (doc == nullptr) return;
  if (toDocument == 1) doc->CopySettingsToHeader();
  else doc->CopyHeaderToSettings();
}

void EditorContext::Reset() {
  ResetProvider<UndoProvider>();
  ResetProvider<LayerProvider>();
  ResetProvider<MachineDataInputProvider>();
  ResetProvider<MachineDataOutputProvider>();
  ResetProvider<SaveAsProvider>();
  ResetProvider<InputAidProvider>();
  ResetProvider<TemplateProvider>();
  ResetProvider<EditCommandProvider>();
  ResetProvider<InfoWindowProvider>();
}

std::vector<std::string> EditorContext::Placeholders() const {
  // The table is rebuilt on each call, so the answer follows later installs. A new provider needs
  // an entry here and a line in Reset.
  const struct {
    const char* name;
    bool placeholder;
  } slots[] = {{"undo", HoldsPlaceholder<UndoProvider>()},
               {"layers", HoldsPlaceholder<LayerProvider>()},
               {"machine data input", HoldsPlaceholder<MachineDataInputProvider>()},
               {"machine data output", HoldsPlaceholder<MachineDataOutputProvider>()},
               {"save as", HoldsPlaceholder<SaveAsProvider>()},
               {"input aids", HoldsPlaceholder<InputAidProvider>()},
               {"template sewing", HoldsPlaceholder<TemplateProvider>()},
               {"edit commands", HoldsPlaceholder<EditCommandProvider>()},
               {"info windows", HoldsPlaceholder<InfoWindowProvider>()}};
  std::vector<std::string> names;
  for (const auto& slot : slots)
    if (slot.placeholder) names.emplace_back(slot.name);
  return names;
}

EditorContext& Editor() {
  // Built on the first call, so the start-up order of other source files does not matter.
  static EditorContext context;
  return context;
}

void ResetEditorContext() { Editor().Reset(); }

// An index outside the table, or a table not yet loaded, answers 0 instead of reading past the
// end.
int IsModelCode101or201(int modelIndex) {
  if (g_ModelTable == nullptr || modelIndex < 0 || modelIndex >= g_ModelCount)
    return 0;
  const int code = g_ModelTable[modelIndex].modelCode;
  return code == 101 || code == 201 ? 1 : 0;
}

}  // namespace sq5
