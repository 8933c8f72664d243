// The template command (1292) and the template engine's provider: the
// dialog of the model runs, and its outcome becomes the pattern (OK) or the
// preview; the provider is what the start-up, the preview bar and the
// command router call.
#pragma once

#include <string>

#include "view/editor_context.h"

// The template dialogs of the two model kinds, run through the user host
// (app/user_host.h) as registered dialogs; the outcome is left in the
// template state. The print preview of a template run is the window
// kWindowTemplatePreview (the bar of the preview, OK and Back, over the view
// that shows the result); without it the result is only shown in the view.
inline constexpr int kDialogTemplateKfn = 219;
inline constexpr int kDialogTemplateYvk = 220;
// Non-zero when the printing has a default printer (the user host's
// answer; a template preview needs one); otherwise, with `show` set,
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
};

// Installs the provider (once) and the engine's hooks: the settings loader's
// start of the template state, the DAT reader's and writer's template runs
// (the template pattern engine of app/file_formats.h) and the template
// data as a pattern's companion file (app/companion_files.h). The provider
// lives for the program.
void InstallTemplateSewing();
void UninstallTemplateSewing();
