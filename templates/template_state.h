// The template engine's state (which model a template run is for, the
// parameter tables in play, the outcome of a dialog), the two control
// tables, and the access to single parameter values: look-up, text checks,
// range-checked setters and the active-tension limits.
#pragma once

#include <string>

#include "templates/param_table.h"

// The text of a message or confirmation of the message tables ("" when
// missing).
std::string TemplateMessage(int n);
std::string TemplateConfirm(int n);

// Model kinds.
enum TemplateModelKind : int { kTemplateNone = 0, kTemplateKfn = 1, kTemplateYvk = 2 };

struct TemplateSlot {
  int modelIndex = -1;
  int kind = kTemplateNone;
  double resultUnit = 0.0;  // mm per result unit
  int tensionBase = -1;
  int relativeTension = 1;
};

struct TemplateState {
  int context = 0;  // 0 none, 1 main slot, 2 or 3 second slot
  TemplateSlot templateSlots[2];
  int templatePresent = 0;
  int pendingState = -1;  // -1 nothing, 0 prepared, 1 values pending, 2 committed
  int dialogResult = 0;
  int runMode = 0;  // table a result is read against: 0 current, 1 pending, 2 standard format
  int reentry = 0;
  int documentOrigin = 0;
  int askBeforeReplace = 1;
  int previewStitchCount = 0;
  ParamTable current, pending, standard;
};

// The state of the editing layer in use.
extern TemplateState g_TemplateState;

// Process-wide template data: the control tables, the folder the control
// files are read from and the generators are started from (the program's
// folder), and the folder in which this copy makes its run folders (its
// work folder).
struct TemplateFiles {
  ParamTable control[2];  // [0] buttonhole, [1] button sewing
  std::string programFolder;
  std::string runParent;
  // Time limit of one generator run, seconds (settings [TEMPLATE] TOOL_TIMEOUT).
  int timeLimitSeconds = 60;
  // This copy's private run folder in runParent (empty until a run needs
  // it; the reset removes it).
  std::string runFolder;
  // The system's error number of the last parameter-table file access
  // (0 none).
  int lastFileErrno = 0;
  // 1 while a template dialog or generator run is in progress.
  int runBusy = 0;
  // What the next template command is asked for (1 after a new pattern,
  // 2 new pattern, 3 data read, 5 read data at start-up; 0 none).
  int templateRequest = 0;
};
extern TemplateFiles g_TemplateFiles;

inline int& g_TemplateRunBusy = g_TemplateFiles.runBusy;
inline int& g_TemplateRequest = g_TemplateFiles.templateRequest;

// File names of a model kind (1 or 2); empty for another kind.
const char* TemplateParameterFileName(int kind);
const char* TemplateResultFileName(int kind);
const char* TemplateControlFileName(int kind);
const char* TemplateProgramName(int kind);  // "kfn_make", "Yvk_make"
ParamTable* ControlTable(int kind);

// State ---------------------------------------------------------------------------
int InitTemplateState();
int ResetTemplateData();
// request 1..4; 1 or 0 (not a template model).
int SelectTemplateContext(int request);
// -2 without a context.
int GetTemplateModelIndex();
double GetResultUnit();
const TemplateSlot* CurrentTemplateSlot();
void CommitTemplateSettings(bool freePageTexts);
void DiscardPendingTemplate();
// The table a result is read against (run mode).
ParamTable& TableInUse();

// Control files ------------------------------------------------------------------
// 0, or -1 when a control file was not read for lack of memory.
int LoadControlFiles();
// which 0 both, 1 buttonhole, 2 button sewing. 1, or the first failing code.
int ReadControlFiles(int which, int mask, int* failedFile);
void FreeControlTableSections(int which, int mask);

// Parameter values ---------------------------------------------------------------
int16_t FindParamColumn(int number, int type, const ParamTable& t);
// Column or -1; value and def point into the table.
int16_t FindParamValue(int number, int type, int row, ParamTable& t, int16_t** value,
                       const ParamDef** def);
int16_t GetParameterRange(int number, int type, int row, ParamTable& t, double* lo, double* hi);
double ParameterValueToReal(int16_t value, const ParamDef& def);
int ParameterValueToInt(int16_t value, const ParamDef& def);
double RoundHalfAwayTolerant(double x);
// 0, or 1 when x lies outside the int16 range.
int RoundToStep(double x, int16_t step, int16_t* out);
// 2 nothing to do, 1 stored, 0 not stored or stored clamped.
int SetParameterFromReal(int number, int type, int row, int enabled, int mode, double x,
                         int factor, ParamTable& t);
int SetParameterFromInt(int number, int type, int row, int enabled, int mode, int16_t v,
                        ParamTable& t);
void SetPendingParamRecord(ParamTable& target, int position, const ParamTable& source,
                           int sourceColumn, int type, int number, double x, int row);
// 0 valid, 1 empty or not a number, 2 out of range, 3 not on the step.
int CheckParamText(const char* text, const ParamDef& def);
int CheckRelativeParameterText(const char* text, const ParamDef& def, int* lower, int* upper);
// 0, or 1 without a template model.
int GetActiveTensionLimits(int* lower, int* upper, int* present);
int IsWithinActiveTensionLimits(int modelIndex, int value);
// -1 without a template model, 0 inside, 1 outside (replaced when store).
int ClampActiveTensionValue(int16_t* value, const ParamDef& def, bool store);
