// The element information window (ELMINF_DLG, template 173) and the command
// information window (MCNINF_DLG, template 200): small modeless windows
// beside the view, refilled by the code that changes what they show.
#pragma once

#include <map>

#include <QDialog>
#include <QPainter>

#include "app/elements.h"
#include "view/ui/info_texts.h"

class QLineEdit;
class QPushButton;

class ELMINF_DLG : public QDialog {
  Q_OBJECT
 public:
  explicit ELMINF_DLG(QWidget* parent);
  // Destroyed with its parent view: the window's pointer is cleared.
  ~ELMINF_DLG() override;
  // Shows the texts (bundle code page) in the value controls.
  void SetTexts(const sq5::InfoTexts& texts);
  // The text of a value control and the label beside it (UTF-8), for tests.
  QString Text(int control) const;
  QString Label(int control) const;
  QString CloseText() const;

 public:
  void reject() override;  // Close button and Esc

 private:
  std::map<int, QLineEdit*> fields_;
  QPushButton* close_ = nullptr;
};

class MCNINF_DLG : public QDialog {
  Q_OBJECT
 public:
  MCNINF_DLG(QWidget* parent, int changeMode);
  ~MCNINF_DLG() override;
  void SetTexts(const sq5::InfoTexts& texts);
  QString Text(int control) const;
  QString Label(int control) const;
  QString ButtonText() const;
  void SetButtonEnabled(bool enabled);
  bool ButtonEnabled() const;
  int changeMode = 0;

 public:
  void reject() override;

 private:
  std::map<int, QLineEdit*> fields_;
  QPushButton* button_ = nullptr;
};

extern ELMINF_DLG* g_ElementInfoDlg;
extern MCNINF_DLG* g_CommandInfoDlg;
// The commands the command window shows (state; the window pointers above
// are the windows themselves, owned by the frame).
struct InfoWindowState {
  CMachine* infoCommand = nullptr;
  CMachine* infoPickedCommand = nullptr;
};
extern InfoWindowState g_InfoWindowState;
inline CMachine*& g_InfoCommand = g_InfoWindowState.infoCommand;
inline CMachine*& g_InfoPickedCommand = g_InfoWindowState.infoPickedCommand;

// Command 1259: opens the element window (once) beside the view.
void OnElementInfo(QWidget* view);
void CloseElementInfo();
void RefreshElementInfo();
// Commands 1285 and 1250.
void OpenCommandInfo(QWidget* view);
void OpenCommandInfoForChange(QWidget* view);
void CloseCommandInfo();
void RefreshCommandInfo(int clear, CMachine* command);
// The command the open command window shows, while the pattern being
// edited still holds it; one it no longer holds (the pattern was replaced,
// closed, rescaled or restored) is forgotten, and null is returned.
CMachine* LiveInfoCommand();
// Forgets the commands the window shows or picked that the pattern being
// edited no longer holds.
void ForgetFreedInfoCommands();
// Forgets the commands the window shows and picked: the pattern was read
// or restored, its commands are all new objects (one may sit at the
// address of a command before, so holding it proves nothing).
void ForgetInfoCommands();
// Button-up in the view while the command window is open: 1 when a mark
// was picked.
int PickCommandInInfoMode(QPainter* dc, int x, int y);
