// The template command (1292) and the template engine's provider: the
// dialog of the model runs, and its outcome becomes the pattern (OK) or the
// preview; the provider is what the start-up, the preview bar and the
// command router call.
#pragma once

#include <functional>
#include <string>

#include "view/editor_context.h"

// Runs the template dialog of a model kind (1 buttonhole, 2 button sewing)
// modally; the outcome is left in the template state. Installed by the
// window layer; unset, the command does nothing.
extern std::function<void(int kind)> g_TemplateDialogRunner;

// The print preview of a template run: shows the bar of the preview (OK,
// Back) over the view, which shows the result; false when it cannot be
// shown. Installed by the window layer; unset, the result is only shown in
// the view. g_EndTemplatePreview takes the bar away again.
extern std::function<bool()> g_StartTemplatePreview;
extern std::function<void()> g_EndTemplatePreview;
// Whether the printing has a default printer; installed by the window
// layer (unset: none). A template preview needs one.
extern std::function<bool()> g_HasDefaultPrinter;
// Non-zero when there is a default printer; otherwise, with `show` set,
// message 397.
int CheckDefaultPrinter(int show);

// 0 applied, 1 cancelled or refused, 2 preview, -1 failed or nothing to do.
int OnTemplateCommand();
// The result of the last run into the edit document (run mode 1: as a
// preview, the pattern of before kept in the preview work file). 0, or
// negative.
int ApplyTemplateResult();

class TemplateEngineProvider final : public sq5::TemplateProvider {
 public:
  int LoadControlFiles() override;
  void ResetTemplateData() override;
  void CommitTemplateSettings(int flag) override;
  void TemplateCommand() override;
  void ResumeFromParameterData() override;
  int TemplateRequest() override;
  void SetTemplateRequest(int request) override;
  void SetTemplateSelection(int first, int second) override;
  int TemplateCancelled() override;
  void SetTemplateCancelled(int cancelled) override;
};

// Installs the provider (once) and the engine's hooks: the settings loader's
// start of the template state, the DAT reader's and writer's template runs
// (the template pattern engine of app/file_formats.h) and the template
// data as a pattern's companion file (app/companion_files.h). The provider
// lives for the program.
void InstallTemplateSewing();
void UninstallTemplateSewing();
