// The template models' parameter data of the sewing standard format (DAT):
// a parameter block read from a file becomes a parameter set, a generator
// run and elements; the current template becomes the block the DAT writer
// writes.
#pragma once

// Parameter set of one template (either model), by parameter number.
struct TemplateParameterSet {
  double value[65] = {};
  bool present[65] = {};
  double knife = 0;  // buttonhole machine parameter 13
  void Set(int n, double v) {
    value[n] = v;
    present[n] = true;
  }
};

// The last parameter-data computation: the model kind and index, the
// active-tension reference, the pattern chosen (-1 none) and the set
// computed. The template dialog presets itself from it after such a
// document was opened and the dialog cancelled.
struct LastDatComputation {
  int kind = 0;
  int modelIndex = -1;
  int reference = 0;
  int pattern = -1;
  TemplateParameterSet set;
};

struct TemplateDatState {
  // Adjustment flags of the last computation (see the DAT reader's notice).
  int adjustFlags = 0;
  LastDatComputation lastComputation;
};
extern TemplateDatState g_TemplateDatState;
inline int& g_TemplateAdjustFlags = g_TemplateDatState.adjustFlags;
inline LastDatComputation& g_LastDatComputation = g_TemplateDatState.lastComputation;

// A parameter of the set by number and type (0 sewing, 1 machine): false
// when the model's set has no such parameter. The buttonhole's shape
// ratio (6) is given as a percentage.
bool GetYvkParameterValue(int number, int type, const TemplateParameterSet& set, double* value);
bool GetKfnParameterValue(int number, int type, const TemplateParameterSet& set, double* value);

// Pattern number of the button record (-1 not a shape, -2 no button).
int FindYvkShapeDef();
// Pattern number of the ends (-1 not a shape, -2 an end missing).
int FindKfnShapeDef();
// From the records read and the standard-format table's row 0 (the
// pattern's control defaults) into `set`; 1 when a flag was raised.
int ComputeYvkParameters(int modelIndex, int reference, TemplateParameterSet& set);
int ComputeKfnParameters(int modelIndex, int reference, TemplateParameterSet& set);
// The writer's records from the current template: 0, -2 no template, 167,
// 394 (no outline for the pattern).
int FillYvkParameterRecords();
int FillKfnParameterRecords();
// Installs the template engine of the DAT reader and writer beside the
// file formats (TemplatePatternProvider of app/file_formats.h), and removes
// it.
void RegisterDatTemplateEngine();
void UnregisterDatTemplateEngine();
