// The start-up launcher BUTTON_DLG: eight large buttons with which the user
// starts a new pattern, opens a pattern file, reads machine data from a
// medium, asks for help or ends the program. It is left only through its
// buttons: Esc and the close box bring it back.
#pragma once

#include <QDialog>

class BUTTON_DLG : public QDialog {
  Q_OBJECT

 public:
  // Result of a button that chose an action (the template number).
  static constexpr int kChosen = 163;
  // Result of a dialog that was cancelled.
  static constexpr int kCancelled = 2;

  explicit BUTTON_DLG(QWidget* parent = nullptr);

  void OnNew();
  void OnOpen();
  void OnHdInput();
  void OnFdInput();
  void OnMediaInput();
  void OnRomInput();
  void OnExit();
  void OnHelp();

  // True when the Exit button ended the program.
  bool exited() const { return exited_; }

 private:
  // The hard-disk, floppy and media-card input: the dialog's template, the
  // medium (1, 2, 4) and the browse device (1, 2, 3).
  void OnMediumInput(int templateId, int medium, int device);
  bool exited_ = false;
};

namespace sq5 {
// Shows the launcher until a button chose an action. 0 go on; 1 the
// program is ending (Exit).
int RunLauncherLoop(QWidget* parent);
// The launcher's Open through the view's open command: 0 a pattern file
// was read; -1 cancelled or nothing read (the data-file path stays as it
// was). 2 would hand machine data to the device reader; the open command
// offers pattern files only, so it does not occur.
int OpenPatternFileFromLauncher();
// The launcher texts by id from the language bundle (UTF-8).
QString LauncherText(int id);
}  // namespace sq5
