/*
 * Moves the trace pointer through the needle points, by timer or by button, and redraws the view
 * after each move. The window is either stopped or running, and two methods switch the controls,
 * the global running flag and the keyboard input between these states. Reaching the last point
 * stops a run just as the Stop button does. Closing is possible only while stopped; it releases
 * the locks and resets the tool, and the window then deletes itself.
 */
#include "dialogs/ui/trace_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/current_setting_block.h"
#include "app/notifications.h"
#include "app/startup.h"
#include "dialogs/needle_trace.h"
#include "dialogs/ui/keyboard_controls.h"
#include "editing/needle_trace_tool.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/identical_points.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/ui/window_place.h"

using namespace sq5;

HTRACE_DLG* g_TraceWindow = nullptr;

namespace {

constexpr int kInterval = 634;
// Everything that the running state disables (the up-down too).
constexpr int kStoppedOnly[] = {kInterval, 394, 396, 401, 407, 404, 2};

// The trace tool's cancel ends the trace through the open window.
class TraceWindowEnd final : public TraceWindowProvider {
 public:
  // Reports true whatever the window answers, also when there is no window or a running trace
  // refuses to end.
  bool EndTrace() override {
    if (g_TraceWindow != nullptr) g_TraceWindow->EndTrace();
    return true;
  }
};

TraceWindowEnd& WindowEnd() {
  // One object serves all openings and outlives each window, so it looks the window up through
  // g_TraceWindow at every call.
  static TraceWindowEnd end;
  return end;
}

}  // namespace

HTRACE_DLG::HTRACE_DLG(QWidget* view) : FormDialog(view, "HTRACE_DLG", 65320, 7007) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addWidget(NewLabel(1));
  intervals_ = NewCombo(kInterval);
  // Pads the number on the left to nine characters, so the intervals line up at the right.
  for (int ms : kTraceIntervals) intervals_->addItem(QStringLiteral("%1").arg(ms, 9));
  row->addWidget(intervals_);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  const auto button = [this](int control, int text) {
    auto* b = new QPushButton(Text(text), this);
    Name(b, control);
    // Otherwise a focused button would become the default one and Enter would press it instead of
    // the hidden dummy.
    b->setAutoDefault(false);
    return b;
  };
  const struct {
    int control, text, row, column;
    void (HTRACE_DLG::*handler)();
  } buttons[] = {{394, 2, 0, 0, &HTRACE_DLG::OnStartFromFirst},
                 {396, 3, 0, 1, &HTRACE_DLG::OnStart},
                 {399, 4, 0, 2, &HTRACE_DLG::OnStop},
                 {401, 5, 1, 0, &HTRACE_DLG::OnFirstPoint},
                 {407, 6, 1, 2, &HTRACE_DLG::OnLastPoint}};
  for (const auto& b : buttons) {
    QPushButton* pushed = button(b.control, b.text);
    connect(pushed, &QPushButton::clicked, this, b.handler);
    grid->addWidget(pushed, b.row, b.column);
  }
  auto* step = new QHBoxLayout;
  step->addWidget(NewLabel(7));
  step->addWidget(NewUpDown(404, [this](int delta) { OnSpin404(delta); }));
  grid->addLayout(step, 1, 1);
  auto* bottom = new QHBoxLayout;
  layout->addLayout(bottom);
  QPushButton* close = button(2, 8);
  connect(close, &QPushButton::clicked, this, &HTRACE_DLG::OnClose);
  bottom->addWidget(close);
  QPushButton* help = button(0, 9);
  help->setObjectName(QStringLiteral("help"));
  connect(help, &QPushButton::clicked, this, [this] { ::ShowHelpTopic(helpTopic()); });
  bottom->addWidget(help);
  // Enter has no effect: the default button is hidden and does nothing.
  auto* dummy = new QPushButton(QStringLiteral("DUMMY"), this);
  Name(dummy, 1);
  dummy->setDefault(true);
  dummy->hide();
  // Qt's default coarse timers may be off by about 5 percent, which would make the steps uneven.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &HTRACE_DLG::OnTimer);
  // Opening.
  g_TraceRunning = 0;
  intervals_->setCurrentIndex(StoredTraceIntervalIndex());
  g_ToolState = kStateNeedlePointTrace;
  HostLockMenus(1);
  HostLockToolbars(1);
  // Looks the controls up by id, so all of them must have been made by now.
  EnterStopped();
  g_TraceWindow = this;
  sq5::PlaceToolWindow(this, "HTRACE_DLG");
}

HTRACE_DLG::~HTRACE_DLG() {
  // Deletion follows closing with a delay, so a new window may already be registered here; the
  // test keeps its pointer from being cleared.
  if (g_TraceWindow == this) g_TraceWindow = nullptr;
}

int HTRACE_DLG::Open(QWidget* view) {
  if (g_TraceWindow != nullptr) return 0;
  (new HTRACE_DLG(view))->show();
  // The trace tool's cancel ends the trace through the window.
  InstallProvider<TraceWindowProvider>(WindowEnd());
  return 1;
}

void HTRACE_DLG::EnterRunning() {
  for (int control : kStoppedOnly) Control(control)->setEnabled(false);
  Control(399)->setEnabled(true);
  // The button just pressed is disabled now, so the focus moves to the one control that still
  // works.
  Control(399)->setFocus();
  // The interval is saved at each start and not when it is picked, so a choice that was never run
  // is not remembered.
  StoreTraceIntervalIndex(intervals_->currentIndex());
  g_TraceRunning = 1;
  EnableKeyboardInputControls(1);
}

void HTRACE_DLG::EnterStopped() {
  for (int control : kStoppedOnly) Control(control)->setEnabled(true);
  Control(399)->setEnabled(false);
  g_TraceRunning = 0;
  EnableKeyboardInputControls(0);
}

void HTRACE_DLG::Refresh() {
  sq5::PublishCurrentElementChanged();
  HostRedraw();
}

void HTRACE_DLG::StartTimer() {
  const int index = intervals_->currentIndex();
  // currentIndex() is -1 without a selection, and the first interval is then used.
  timer_.start(kTraceIntervals[index >= 0 ? index : 0]);
}

// The first point is shown before the timer starts, so it stays visible for one full interval.
void HTRACE_DLG::OnStartFromFirst() {
  MoveTracePointer(kTraceFirst);
  Refresh();
  StartTimer();
  EnterRunning();
}

// Goes on from wherever the pointer stands.
void HTRACE_DLG::OnStart() {
  StartTimer();
  EnterRunning();
}

void HTRACE_DLG::OnStop() {
  // The timer stops first, so no further step can follow and running() is false for the rest.
  timer_.stop();
  EnterStopped();
  MoveTracePointer(kTraceStopped);
  Refresh();
}

void HTRACE_DLG::OnTimer() {
  MoveTracePointer(kTraceForward);
  Refresh();
  // Tested after the step has been drawn, so the last point is shown before the run ends.
  if (TraceAtLastPoint()) OnStop();
}

void HTRACE_DLG::OnFirstPoint() {
  MoveTracePointer(kTraceFirst);
  Refresh();
}

void HTRACE_DLG::OnLastPoint() {
  MoveTracePointer(kTraceLast);
  Refresh();
}

void HTRACE_DLG::OnSpin404(int delta) {
  // A positive delta goes one point back, any other goes one forward.
  MoveTracePointer(delta > 0 ? kTraceBack : kTraceForward);
  Refresh();
}

void HTRACE_DLG::OnClose() { EndTrace(); }

// Closing a visible QDialog leads to reject(), so the close() in EndTrace comes back here. The
// flag lets that call through; without it OnClose would start over instead of closing.
void HTRACE_DLG::reject() {
  if (closing_)
    QDialog::reject();
  else
    OnClose();
}

int HTRACE_DLG::EndTrace() {
  // Esc and the Close button end here as well, so they have no effect until the trace is stopped.
  if (running()) return 0;
  HostLockMenus(0);
  HostLockToolbars(0);
  ResetToolState(2);
  g_ToolPickPending = 0;
  g_PointerOnNeedle = 0;
  g_CurNeedleIndex = 0;
  if (g_KeyboardWindow != nullptr) Editor().inputAids().FillKeyboardRowsFromSelection(-1);
  sq5::PublishCommandsChanged();
  Editor().undo().RefreshUndo();
  Editor().undo().RefreshRedo(0);
  // Cleared before close(), so a new window can open while this one still waits for its deletion.
  g_TraceWindow = nullptr;
  closing_ = true;
  close();
  return 1;
}
