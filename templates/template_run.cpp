/*
 * Runs the external generator for a template and turns the status in its result file into a return
 * code and a message. Each run writes the parameter file, deletes the old result, starts the tool
 * and then checks the new result. Positive check codes allow one more run with cleared send flags,
 * while negative ones end the attempt. g_TemplateRunBusy is shared state that keeps a second run
 * from starting meanwhile.
 */
#include "templates/template_run.h"

#include "app/message_ids.h"
#include "app/message_tables.h"
#include "templates/template_state.h"
#include "templates/tool_run.h"

namespace {


// Reads the kind's result; -1 (text set) when unreadable, else 1 with stats.
int ReadResult(int kind, ToolResultStats& stats, std::string* text) {
  ToolWordTable words;
  // The word table depends on the kind and must be set up before the result is read with it.
  InitToolWordTable(kind, words);
  const std::string path = TemplateRunPath(TemplateResultFileName(kind));
  if (path.empty() || ReadToolResultFile(path, words, stats) != 1) {
    if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIncomplete, TemplateProgramName(kind));
    return -1;
  }
  return 1;
}

}  // namespace

int CheckYvkResult(std::string* text) {
  ToolResultStats s;
  if (ReadResult(kTemplateYvk, s, text) < 0) return -1;
  const char* program = TemplateProgramName(kTemplateYvk);
  switch (s.status) {
    case 0:
      // A negative longest stitch skips the pitch check and counts as success.
      if (s.longestStitch >= 0 && ExceedsMaxPitch(s.longestStitch)) {
        if (text != nullptr) *text = TemplateMessage(sq5::kMsgMaximumPitchExceeded);
        return 10;
      }
      return 0;
    // Apart from the pitch code 10, this is the one status with a positive result, so it alone of
    // the non-zero statuses can lead to a retry.
    case 1:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIncomplete, program);
      return 1;
    case 2:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationFatal, program);
      return -2;
    case 12:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIo, program);
      return -2;
    default:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIncomplete, program);
      return -2;
  }
}

int CheckKfnResult(std::string* text) {
  ToolResultStats s;
  if (ReadResult(kTemplateKfn, s, text) < 0) return -1;
  const char* program = TemplateProgramName(kTemplateKfn);
  switch (s.status) {
    case 0:
      if (s.longestStitch >= 0 && ExceedsMaxPitch(s.longestStitch)) {
        if (text != nullptr) *text = TemplateMessage(sq5::kMsgMaximumPitchExceeded);
        return 10;
      }
      return 0;
    case 496:
      if (text != nullptr) *text = TemplateMessage(sq5::kMsgNoNeedlePoints);
      return 4;
    case 497:
      if (text != nullptr) *text = TemplateMessage(sq5::kMsgKnifeSize);
      return 3;
    case 498:
    case 499:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIncomplete, program);
      return 2;
    default:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIncomplete, program);
      return -2;
  }
}

int CheckTemplateResult(int kind, std::string* text) {
  if (kind == kTemplateKfn) return CheckKfnResult(text);
  if (kind == kTemplateYvk) return CheckYvkResult(text);
  return -1;
}

int GenerateTemplateStitches(int kind, ParamTable& t, bool retry, std::string* text) {
  if (kind != kTemplateKfn && kind != kTemplateYvk) return -1;
  // Never two runs at once (the window keeps handling events while one
  // runs).
  if (g_TemplateRunBusy != 0) return -1;
  // The destructor clears the busy mark on every return below, including the early failures.
  struct Busy {
    Busy() { g_TemplateRunBusy = 1; }
    ~Busy() { g_TemplateRunBusy = 0; }
  } busy;
  for (int run = 1;; ++run) {
    if (WriteToolParameterFile(t, 1, TemplateParameterFileName(kind), text) != 0) return -1;
    // The old result must go first; otherwise a tool that wrote nothing would be judged by the
    // previous run's file.
    if (!DeleteRunFile(TemplateResultFileName(kind))) {
      if (text != nullptr) *text = TemplateMessage(sq5::kMsgIntermediateNotDeleted);
      return -4;
    }
    if (RunConsoleTool(TemplateProgramName(kind), text) != 0) return -1;
    const int r = CheckTemplateResult(kind, text);
    if (r < 0) return -1;
    if (r == 0) return run == 1 ? 0 : 1;
    if (!retry || run >= 2) return r == 10 ? -3 : -2;
    // The cleared modes take effect when the parameter file is written again. They stay cleared in
    // the caller's table after the return.
    for (ParamFlag& f : t.sewFlags) f.mode = 0;
    for (ParamFlag& f : t.machineFlags) f.mode = 0;
  }
}
