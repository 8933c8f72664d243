// What the two template dialogs decide, without a window: the page texts
// of every shape, the preparation before a dialog opens, the check of the
// typed values, the pending table built from them, the generator run of OK
// and Preview with the outcome left in the template state, and the
// template files of Open and Save.
#pragma once

#include <string>
#include <vector>

#include "templates/param_table.h"
#include "templates/template_shapes.h"

struct PageText {
  std::string text;
  int radio = -1;
};

struct TemplateDialogSettings {
  int series = 0;
  int combo = 0;
  int registration = 0;
  std::string number = "1";
  int tab = -1;
};

// Page texts and dialog settings of a model (kind 1 or 2), kept from the
// preparation until Cancel or the commit after OK (a preview keeps them).
struct TemplateDialogData {
  std::vector<std::vector<PageText>> texts;  // [pattern][slot]; empty when freed
  TemplateDialogSettings settings;
  // The page texts of the last parameter-data set ([slot]; empty when it
  // has no shape row).
  std::vector<PageText> datTexts;
};
TemplateDialogData& DialogData(int kind);
void FreePageTexts(int kind);

struct FieldState {
  int column = -1;
  int state = 1;  // 0 valid, 1 invalid or missing, 2 disabled valid, 3 disabled invalid
};

// The shape row offered for a kind: button sewing by series and combo
// position, buttonhole by combo position (series ignored). Null when none.
const TemplateShapeDef* ShapeForCombo(int kind, int series, int combo, const TemplateFieldDef** layout);
// The number of choices of a kind's combo in a series.
int ComboCount(int kind, int series);

// 0 ready, 1 control data incomplete, -1 failed (message shown).
int PrepareTemplateTables(int kind, bool showIncomplete);
// Fills one pattern's page texts from row `row` of a table (control or
// template). A template (`fromTemplate`) names its buttonhole under-sewing
// switch in its header: the switch is shown as the template was made, not
// guessed from the under-sewing values (which it keeps when the switch is
// off).
void FillPageTexts(int kind, std::vector<PageText>& texts, ParamTable& table, int row,
                   const TemplateFieldDef* layout, bool fromTemplate);

// The page texts of the last parameter-data computation into the scratch
// texts, and the standard-format table's header (the template model's
// series and model names, the pattern number). 1 when the pattern has no
// shape row (the scratch texts are then empty).
int FillYvkPageTextsFromDatSet();
int FillKfnPageTextsFromDatSet();

// Whether the field is enabled with the page texts as they stand.
bool FieldEnabled(int kind, const std::vector<PageText>& texts, const TemplateFieldDef* layout, int slot);

struct CheckOutcome {
  int result = 0;     // 1 stopped at a field, else a mask of 2 and 4
  int slot = -1;      // the field that stopped it
  std::string message;
};
CheckOutcome CheckTemplateValues(int kind, const TemplateShapeDef& row, bool report,
                                 std::vector<FieldState>& states);
// 0, 1 no row, -1 out of memory (message shown).
int BuildPendingTable(int kind, const TemplateShapeDef& row, const std::vector<FieldState>& states);

struct RunOutcome {
  int result = 0;  // 0 done (committed or preview), 1 stays open
  int focusSlot = -1;
  int showPage = -1;
  std::string message;
};
// OK (preview false) or Preview: check, pending table, generator run, result
// check; the template state tells the outcome.
RunOutcome RunTemplateDialog(int kind, const TemplateShapeDef& row, bool preview);
void CancelTemplateDialog(int kind);

// Open: the pattern row read (or null) and the messages shown. Save: 0
// written, else not.
const TemplateShapeDef* OpenTemplateFile(int kind, const std::string& path);
int SaveTemplateFile(int kind, const TemplateShapeDef& row, const std::string& path);
// Help topic of the template dialogs.
inline constexpr int kTemplateHelpTopic = 8006;
