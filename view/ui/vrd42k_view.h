// The editing view: a scrolling window that paints the pattern from a
// persistent canvas image (so that elements are redrawn in place and
// rubber bands are drawn with an inverting raster operation), receives
// every command of the menus, toolbars, accelerators and context menu, and
// turns mouse, wheel and keys into tool events. It provides the tool host
// of the editing tools (view/tool_host.h) while it exists, and reaches the
// main frame through the frame controls (view/ui/frame_controls.h).
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <string>
#include <vector>

#include "app/notifications.h"
#include "view/tool_host.h"

class QPainter;

class CVRD42KView : public QAbstractScrollArea, public sq5::ToolHost {
  Q_OBJECT

 public:
  explicit CVRD42KView(QWidget* parent = nullptr);
  ~CVRD42KView() override;

  // Runs a command by id (menus, toolbars, accelerators, context menu).
  bool OnCommand(int id);
  // The second start-up phase; does its work once.
  void RunStartupSequence();
  // The first update: the scroll sizes become the client size.
  void OnInitialUpdate();
  // After a pattern was read (also on the notice of FinishPatternRead,
  // view/pattern_read.h): menus, undo, the current element and the extents
  // at Initial display.
  void RefreshAfterRead();
  // File > Open into the edited layer: the file of the start-up record
  // (g_StartupFile) when it is valid, else the one the file dialog
  // chooses. A changed pattern is offered for saving first, except for a
  // file named at start-up, or when `offerSave` is false. 0 opened, 1
  // refused (its message shown), -1 cancelled.
  int OpenStartupOrChosenFile(bool offerSave = true);
  // The File > Open command: OpenStartupOrChosenFile, then its dialog
  // again after every refused file until a file is opened or the dialog
  // is cancelled (the pattern is offered for saving once).
  void OnFileOpen();

  // The title of the layer-1 document shown by the main window: document
  // name, the model's kind name and model name, and "[Layer n]" while two
  // layers are edited. The series name is not shown.
  void UpdateWindowTitle(const char* documentName, const char* seriesName,
                         const char* modelName);
  // The title for the pattern being edited, named by its own file
  // (EditedPatternFileName), however it was opened, read or written.
  void ShowPatternTitle();

  // The canvas as last painted (tests, screenshots).
  const QImage& canvas() const { return canvas_; }
  int beepCount() const { return beeps_; }
  // Standard beeps of accepted input points (not counted as refusals).
  int standardBeepCount() const { return standardBeeps_; }
  bool startupQueued() const { return startupQueued_; }

  // ToolHost.
  void Beep() override;
  void StandardBeep() override;
  void ShowGuidance(int step) override;
  void ShowPrompt(int n) override;
  void SetBarField(int field, const std::string& text) override;
  void LockMenus(int lock) override;
  void LockToolbars(int lock) override;
  void SetButtonChecked(int command, bool checked) override;
  void SetButtonEnabled(int command, bool enabled) override;
  void Redraw() override;
  void SetScrollState(int canvasWidth, int canvasHeight, int scrollX,
                      int scrollY) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  int ScrollBarExtent() const override;

 signals:
  // Emitted once the second start-up phase has finished.
  void startupFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void RegisterViewCommands();
  // The pointer's shape from g_CursorKind (0 arrow, 1 cross, 2 wait, 3 the
  // pick hand).
  void ApplyCursor();
  void RenderCanvas();
  void DrawDragFeedback(QPainter& painter);
  void OnNewPattern();

  QImage canvas_;
  QSize lastClient_;
  bool startupQueued_ = false;
  bool startupRunning_ = false;
  bool syncingScrollBars_ = false;
  bool leftDown_ = false;
  int beeps_ = 0;
  int standardBeeps_ = 0;
  // A pattern was read (view/pattern_read.h): its title and the view at it.
  sq5::Subscription patternRead_;
};

// The one view (null before it exists).
CVRD42KView* ActiveView();

namespace sq5 {
// The file name of the pattern being edited (that of the edited layer):
// the name of its own file (a pattern document, or the machine data, ROM
// image, drawing or vector file it was read from), else its document's
// title (a new pattern).
std::string EditedPatternFileName();
// A file name as the user meets it: that of a ROM image (formats 11 and
// 16) followed by the pattern's slot in the image, " (N)".
std::string WithRomSlot(std::string name, int format, int slot);
// The launcher until it chose an action, then the chosen read (browsing a
// medium, reading from a device, with the launcher again after a failed
// read), the template dialog of the template-sewing models and the view
// prepared for editing. The second start-up phase runs it, and so does
// the view after a close. 0 done; -1 the program is ending.
int RunStartDialogLoop(CVRD42KView* view);
// Back to the empty start state after a failed or abandoned read: the
// edited pattern emptied (during a preview the previewed one), the tools
// and editor settings reset, the second layer left behind (message 514),
// then the launcher loop as at start-up. afterFailedRead 1 tells the user
// first that nothing could be read (message 238). With layer 2 edited the
// editor only goes back to layer 1 with layer 2 emptied, without the
// launcher. Returns RunStartDialogLoop's result (0 when the launcher was
// not run).
int ReturnToStartDialog(CVRD42KView* view, int afterFailedRead);
}  // namespace sq5
