// The needle-point trace window HTRACE_DLG (template 1316): modeless, one
// at a time (g_TraceWindow), opened by the needle-point trace command. It
// steps the pointer through the needle points on a timer, with the menus
// and toolbars locked; while it runs only "Stop" is enabled.
#pragma once

#include <QTimer>

#include "dialogs/ui/dialog_form.h"

class QComboBox;

class HTRACE_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 1316;
  explicit HTRACE_DLG(QWidget* view);
  ~HTRACE_DLG() override;

  // Opens the window: 1, or 0 when one is open already.
  static int Open(QWidget* view);
  // The end of the trace as the cancel-function command asks for it: 0
  // without effect while the trace runs, else the window closes (1).
  int EndTrace();

  void OnStartFromFirst();
  void OnStart();
  void OnStop();
  void OnFirstPoint();
  void OnLastPoint();
  void OnSpin404(int delta);
  void OnClose();
  void OnTimer();
  bool running() const { return timer_.isActive(); }
  int interval() const { return timer_.interval(); }
  void OnOK() override {}
  void OnCancel() override { OnClose(); }
  void reject() override;

 private:
  void EnterRunning();
  void EnterStopped();
  void StartTimer();
  void Refresh();
  QTimer timer_;
  QComboBox* intervals_ = nullptr;
  bool closing_ = false;
};

// The open trace window, null when none.
extern HTRACE_DLG* g_TraceWindow;
