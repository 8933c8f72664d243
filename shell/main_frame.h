// CMainFrame: the single-document main window of SQ-5. It creates and lays
// out the toolbars, the dialog bars, the status bar and the grid-pitch
// field, builds the menus, accelerators and context menu from the language
// bundle, keeps the bar layout across runs, accepts dropped files and
// controls closing. Commands go to the view; the dialog-bar controls are
// handled here.
#pragma once

#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <memory>
#include <vector>

#include "app/notifications.h"
#include "view/editor_context.h"
#include "view/ui/frame_controls.h"

class QAction;
class QAbstractButton;
class QLabel;
class QMenu;
class QToolBar;
class CVRD42KView;
class CommandHold;
class FrameSessionProvider;
class FrameUserHost;
namespace sq5 {
struct ToolBarLayout;
class DocumentSession;
}

// The grid-pitch edit field: validates its text once per Enter key press.
class CGRIDINP : public QLineEdit {
  Q_OBJECT
 public:
  explicit CGRIDINP(QWidget* parent = nullptr);
  int enterValidations() const { return validations_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int validations_ = 0;
};

class CMainFrame : public QMainWindow, public sq5::FrameControls {
  Q_OBJECT

 public:
  CMainFrame();
  ~CMainFrame() override;

  CVRD42KView* view() const { return view_; }
  // The numbers of the messages and confirmations shown, in order.
  const std::vector<int>& shownMessages() const;
  // The action of a command id (menus, toolbars, accelerators); null when
  // none.
  QAction* action(int id) const { return actions_.value(id, nullptr); }
  QToolBar* bar(int barId) const { return bars_.value(barId, nullptr); }
  QMenu* contextMenu() const { return contextMenu_; }
  QLineEdit* barField(int id) const { return fields_.value(id, nullptr); }
  QAbstractButton* barButton(int id) const { return barButtons_.value(id, nullptr); }
  CGRIDINP* gridEdit() const { return gridEdit_; }

  // Routes a command: the frame's own (1226, 1239, 59393, File > Save and
  // Save As through the document session) or the view's.
  void OnCommand(int id);
  // Writes the machine settings ([SINKI]); with settingsOnly 0 also cleans
  // the work folder and frees the message tables.
  static void SaveMachineSettings(int settingsOnly);
  // The bar layout file "FF.ini" beside the settings file.
  static std::string BarLayoutPath();
  void SaveBarState();
  // The Edit menu and toolbar: 0 greyed but Paste, 1 enabled but Paste, 2
  // Paste greyed, 3 Paste enabled.
  void SetEditMenuState(int mode);
  bool LoadBarState();

  // FrameControls.
  void SetBarFieldText(int field, const QString& text) override;
  void SetBarButtonChecked(int id, bool checked) override;
  void SetBarButtonEnabled(int id, bool enabled) override;
  void LockMenus(int lock) override;
  void LockToolbars(int lock) override;
  // Greys (1) or enables (0) the commands that need pattern data.
  void EnableDataMenus(int grey);
  void ShowStatusText(const QString& text) override;
  void ShowContextMenu(const QPoint& globalPos) override;
  // The context menu's items greyed or enabled from g_MenuStateFlags, as
  // the menu shows them when it opens.
  void ApplyContextMenuState();
  void SetFrameTitle(const QString& title) override;
  int RunLauncherLoop() override;
  void HoldForPreview(bool shown) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int OnCreate();
  QAction* MakeAction(int id);
  void BuildMenus();
  void BuildToolBars();
  // Entry `index` of the bar-text table.
  static QString BarCaption(int index);
  QWidget* BuildPalette(const sq5::ToolBarLayout& entry, QWidget* parent);
  void PlaceBarsByDefault();
  // Splits the palettes of the left side into as many columns as keep the
  // window's least height within its screen (with a line for the digitizer
  // bar to come); watched again whenever a palette is shown or hidden.
  void FitPalettesToScreen();
  // The palette buttons show the raised frame of a button under the
  // pointer only where the pointer is now (a dialog or menu that opened
  // over a button leaves it no leave event).
  // pointerInView: the pointer is known to be in the view.
  void RefreshPaletteHover(bool pointerInView = false);
  void WatchPaletteHover();
  void WatchPalettesFit();
  // Hiding `toolBar` again gives back the height its showing added.
  void KeepSizeAroundBar(QToolBar* toolBar);
  void BuildDialogBars();
  void BuildStatusBar();
  QWidget* BuildDialogBarBody(int templateId, QWidget* parent);
  void AddSpin(QWidget* parent, class QHBoxLayout* layout, int id);
  QAbstractButton* AddCheck(QWidget* parent, class QHBoxLayout* layout, int id,
                            const QString& text);
  QLineEdit* AddField(QWidget* parent, class QHBoxLayout* layout, int id, int width);
  void OnBarButton(int id, bool checked);
  void OnSpin(int id, int delta);
  void OnToolbarDisplay();
  // Close steps: whether closing may go on (the document session's
  // decision, with its questions and saves), then the clean-up before the
  // window goes.
  bool CloseAllowed();
  void OnFileClose();
  void FinishClose();
  void InstallFrameHooks();
  // Ends a running digitizer input as the bar's end button does.
  void EndDigitizerInput();
  void InstallSaveAsFallback();
  void WriteStateReport();
 public:
  // The keyboard add/move switch (1256): checked while the switch is on;
  // greyed, and the switch off, while the keyboard coordinate window is
  // open.
  // (It updates the needle-point display item as well.)
  void UpdateKeyboardDialogItem();
  // The needle-point display (1257, menu item and button): checked while
  // the user's switch is on.
  void UpdateNeedlePointItem();

 private:

  std::unique_ptr<FrameSessionProvider> sessionProvider_;
  std::unique_ptr<sq5::DocumentSession> session_;
  CVRD42KView* view_ = nullptr;
  // Asks the core's questions of the user while the frame is up.
  std::unique_ptr<FrameUserHost> userHost_;
  QMap<int, QAction*> actions_;
  QMap<int, QToolBar*> bars_;
  QMap<int, QLineEdit*> fields_;
  QMap<int, QAbstractButton*> barButtons_;
  QList<QMenu*> popups_;
  QMenu* contextMenu_ = nullptr;
  QLabel* messagePane_ = nullptr;
  CGRIDINP* gridEdit_ = nullptr;
  int toolbarsLocked_ = 0;
  // The commands greyed while a preview bar is shown.
  std::unique_ptr<CommandHold> previewHold_;
  // Template input is greyed on a model without template sewing; held: it
  // was enabled otherwise, and comes back with a template model.
  void ApplyTemplateInputState();
  bool templateInputHeld_ = false;
  bool applyingTemplateInput_ = false;
  QString stateReport_;
  bool reportReady_ = false;
  friend QMainWindow* CreateMainFrame();
  // The menus' and bars' subscriptions to the editor's notices, and the
  // frame's provider in the editor context: the plain Save As dialog.
  std::vector<sq5::Subscription> subscriptions_;
  std::unique_ptr<sq5::SaveAsProvider> saveAsDialog_;
};
