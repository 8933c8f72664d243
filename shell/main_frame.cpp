#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_session.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/user_host.h"
#include "machinedata/device_files.h"
#include "dialogs/ui/dialog_commands.h"
#include "dialogs/ui/sb_douitudel_dlg.h"
#include "dialogs/ui/sewing_order_dlg.h"
#include "dialogs/ui/sinki_dlg.h"
#include "shell/app_object_dialogs.h"
#include "shell/frame_user_host.h"
#include "dialogs/ui/sub_pattern_command.h"
#include "dialogs/feed_runs.h"
#include "dialogs/transforms.h"
#include "editing/edit_commands.h"
#include "editing/editing_tools.h"
#include "editing/sewing_order.h"
#include "editing/transforms.h"
#include "exchange/ui/dxf_input_dlg.h"
#include "exchange/ui/plt_input_dlg.h"
#include "exchange/exchange_formats.h"
#include "input/bitmap_controller.h"
#include "input/bitmap_underlay.h"
#include "input/ui/bitmap_window.h"
#include "input/ui/input_aids.h"
#include "machinedata/machine_data_providers.h"
#include "machinedata/ui/machine_data_commands.h"
#include "machinedata/file_formats.h"
#include "machinedata/ui/serial_link_windows.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/resource_text.h"
#include "shell/bar_layout.h"
#include "shell/bar_tables.h"
#include "shell/command_hold.h"
#include "shell/frame_factory.h"
#include "shell/launcher.h"
#include "shell/save_as_dialog.h"
#include "shell/tool_seigyo_dlg.h"
#include "templates/ui/template_dialogs.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "templates/template_state.h"
#include "view/paint_state.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/tool_selector.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"

namespace cmd = sq5::cmd;

namespace {

constexpr int kCommandEndDigitizer = 631;

}  // namespace

// ---------------------------------------------------------------------------

CGRIDINP::CGRIDINP(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("CGRIDINP"));
}

void CGRIDINP::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // One validation per key press: a held key's repeats and the
    // character message of the same press do not validate again.
    if (event->isAutoRepeat()) return;
    ++validations_;
    if (!sq5::OnGridEnter(text().toStdString())) return;  // swallowed
  }
  QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------

namespace {

// The edit commands (cut, copy, paste, delete, the transforms).
void InstallEditCommands() {
  sq5::InstallEditCommands();
  sq5::InstallRotationFeedRunCollector();
}

}  // namespace

CMainFrame::CMainFrame()
    : sessionProvider_(std::make_unique<FrameSessionProvider>(this)),
      session_(std::make_unique<sq5::DocumentSession>()) {
  setObjectName(QStringLiteral("CMainFrame"));
  setAcceptDrops(true);
  view_ = new CVRD42KView(this);
  userHost_ = std::make_unique<FrameUserHost>(view_);
  // The editing tools take their places in the view's tool table.
  sq5::RegisterEditingTools();
  InstallEditCommands();
  view_->setObjectName(QStringLiteral("CVRD42KView"));
  sq5::InstallProvider<sq5::FrameControls>(*this);
  setCentralWidget(view_);
  InstallSaveAsFallback();
  OnCreate();
  InstallFrameHooks();
  sq5::SetActiveDocumentSession(session_.get());
  sq5::RegisterMachineDataCommands(view_);
  sq5::RegisterSubPatternCommand(view_);
  sq5::RegisterSewingOrderWindow(view_);
  KeepSizeAroundBar(bar(sq5::kBarDigitizer));
  WatchPaletteHover();
}

namespace {

// Calls `done` once, from the event loop, after a paint of `widget` that
// came while its window was on the screen (exposed): what it painted has
// been put on the screen then, not only into the window's back buffer.
class PaintedOnScreenWatch : public QObject {
 public:
  PaintedOnScreenWatch(QWidget* widget, std::function<void()> done)
      : QObject(widget), widget_(widget), done_(std::move(done)) {
    widget->installEventFilter(this);
    widget->update();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget_ || event->type() != QEvent::Paint || fired_) return false;
    const QWindow* window = widget_->window()->windowHandle();
    if (window == nullptr || !window->isExposed()) return false;
    fired_ = true;
    // Queued: the paint and the flush to the screen that follows it end
    // first.
    QTimer::singleShot(0, this, [this] {
      widget_->removeEventFilter(this);
      done_();
      deleteLater();
    });
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void()> done_;
  bool fired_ = false;
};

// Watches a bar that comes and goes (the digitizer bar): when showing it
// made the window taller (the bars and palettes leave the view no room to
// give up), hiding it gives the height back, unless the window was resized
// meanwhile.
class BarSizeWatch : public QObject {
 public:
  BarSizeWatch(QWidget* window, QToolBar* bar) : QObject(bar), window_(window), bar_(bar) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (window_ == nullptr) return false;
    if (watched == window_) {
      // The window's size while the bar is away.
      if (event->type() == QEvent::Resize && bar_->isHidden()) hiddenSize_ = window_->size();
      return false;
    }
    if (event->type() == QEvent::Show) {
      before_ = hiddenSize_;
    } else if (event->type() == QEvent::Hide && before_.isValid()) {
      // Taller by no more than the bar, and as wide: the growth the bar
      // made, not the user's resizing.
      const QSize now = window_->size();
      const int grown = now.height() - before_.height();
      if (now.width() == before_.width() && grown > 0 && grown <= bar_->height() + 8) {
        // Once the layout has let the bar go (its smaller minimum).
        QTimer::singleShot(0, this, [this, size = before_] {
          if (window_ == nullptr) return;
          if (window_->layout() != nullptr) window_->layout()->activate();
          window_->resize(size);
        });
      }
      before_ = QSize();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QToolBar* bar_;
  QSize hiddenSize_, before_;
};

}  // namespace

void CMainFrame::KeepSizeAroundBar(QToolBar* toolBar) {
  if (toolBar == nullptr) return;
  auto* watch = new BarSizeWatch(this, toolBar);
  toolBar->installEventFilter(watch);
  installEventFilter(watch);
}

const std::vector<int>& CMainFrame::shownMessages() const { return userHost_->shownMessages(); }

CMainFrame::~CMainFrame() {
  // The providers point at this frame: nothing may call them afterwards.
  if (sq5::ActiveDocumentSession() == session_.get()) sq5::SetActiveDocumentSession(nullptr);
  subscriptions_.clear();
  sq5::Editor().Uninstall(*saveAsDialog_);
  sq5::UninstallEditCommands();
  sq5::UninstallRotationFeedRunCollector();
  UninstallTemplateDialogs();
  QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  sq5::UninstallProvider<sq5::FrameControls>(*this);
}

void CMainFrame::SetEditMenuState(int mode) {
  if (popups_.size() < 3) return;
  // The Edit menu by position (its actions are the Edit toolbar's buttons
  // too): 0 to 12 but Paste greyed (0) or enabled (1); Paste (5) greyed
  // (2) or enabled (3).
  const QList<QAction*> items = popups_[2]->actions();
  for (int i = 0; i < items.size() && i <= 12; ++i) {
    if (items[i]->isSeparator()) continue;
    if (i == 5 ? mode >= 2 : mode <= 1) items[i]->setEnabled(mode == 1 || mode == 3);
  }
  // The context menu follows: its Edit group (0, 1) or its Paste (2, 3).
  if (mode <= 1) {
    for (int flag : {kMenuFlagDelete, kMenuFlagCut, kMenuFlagCopy, kMenuFlagReverseDirection,
                     kMenuFlagMoveNeedlePoints, kMenuFlagMoveOrigin})
      g_MenuStateFlags[flag] = mode == 0 ? 1 : 0;
  } else {
    g_MenuStateFlags[kMenuFlagPaste] = mode == 2 ? 1 : 0;
  }
}

void CMainFrame::InstallFrameHooks() {
  // The menus, the Undo and Redo commands and the dialog bars follow what
  // the editor publishes.
  subscriptions_.clear();
  subscriptions_.push_back(sq5::Subscribe(sq5::Notice::UndoStateChanged, [this](const sq5::Notification& n) {
    if (QAction* a = action(n.part == sq5::kUndoCommand ? cmd::kEditUndo : cmd::kEditRedo))
      a->setEnabled(n.value != 0);
  }));
  subscriptions_.push_back(sq5::Subscribe(sq5::Notice::DocumentChanged, [this](const sq5::Notification& n) {
    if (n.part == sq5::kDocumentData) {
      EnableDataMenus(n.value);
      ApplyTemplateInputState();
    }
    if (n.part == sq5::kEditMenuMode) SetEditMenuState(n.value);
  }));
  subscriptions_.push_back(sq5::Subscribe(sq5::Notice::ToolChanged, [this](const sq5::Notification& n) {
    if (n.part == sq5::kToolSelection) {
      RefreshPaletteHover();
      ApplyTemplateInputState();
    }
    if (n.part != sq5::kDigitizerInput || n.value != 0) return;
    if (QToolBar* b = bar(sq5::kBarDigitizer)) b->hide();
  }));
  // The editor reset ends a digitizer input that is still running: the
  // bar's end button does the whole of it.
  subscriptions_.push_back(sq5::Subscribe(sq5::Notice::StateReset, [this](const sq5::Notification& n) {
    if (n.part == sq5::kEditorGlobalsReset) EndDigitizerInput();
  }));
}

int CMainFrame::OnCreate() {
  const std::string thozon = GetProfileString("TOOLBAR", "THOZON", "");
  if (thozon.empty()) {
    g_RestoreBarLayout = 0;
    WriteProfileString("TOOLBAR", "THOZON", "0");
  } else {
    g_RestoreBarLayout = std::atoi(thozon.c_str());
  }
  g_NoSavedBarLayout = 0;
  if (g_RestoreBarLayout) {
    sq5::ProfileFile layout(BarLayoutPath());
    if (layout.GetString("FF.ini-Summary", "Bars", "").empty()) g_NoSavedBarLayout = 1;
  }
  BuildMenus();
  BuildToolBars();
  BuildDialogBars();
  BuildStatusBar();
  PlaceBarsByDefault();
  if (g_RestoreBarLayout != 1 || g_NoSavedBarLayout) {
    for (int id : {sq5::kBarDigitizer, sq5::kBarInputPoint, sq5::kBarSubBars,
                   sq5::kBarMachineData, sq5::kBarSelectedCommand, sq5::kBarPerforation})
      if (QToolBar* b = bar(id)) b->hide();
    std::string emphasis = GetProfileString("TOOLBAR", "EMPHASIS", "");
    if (emphasis.empty()) {
      WriteProfileString("TOOLBAR", "EMPHASIS", "0");
      emphasis = "0";
    }
    if (QToolBar* b = bar(sq5::kBarEmphasis)) b->setVisible(emphasis == "1");
    if (g_RestoreBarLayout != 0) LoadBarState();
  } else {
    LoadBarState();
  }
  if (QAction* a = action(cmd::kMovePointGroupKeys)) a->setVisible(false);
  FitPalettesToScreen();
  WatchPalettesFit();
  // Whoever enables Template input, the model decides.
  if (QAction* a = action(cmd::kTemplateInput))
    connect(a, &QAction::changed, this, [this] { ApplyTemplateInputState(); });
  return 0;
}

// Commands ----------------------------------------------------------------------

void CMainFrame::OnCommand(int id) {
  switch (id) {
    case cmd::kToolbars: OnToolbarDisplay(); return;
    case cmd::kAppExit: close(); return;
    case cmd::kFileSave:
      ResetToolState(2);
      session_->Save();
      return;
    case cmd::kFileSaveAs:
      ResetToolState(2);
      session_->SaveAs();
      return;
    case cmd::kDxfExport:
      ResetToolState(2);
      session_->ExportDxf();
      return;
    case cmd::kFileClose:
      OnFileClose();
      return;
    case cmd::kStatusBar:
      statusBar()->setVisible(!statusBar()->isVisible());
      if (QAction* a = action(cmd::kStatusBar)) a->setChecked(statusBar()->isVisible());
      return;
    case cmd::kNeedlePointBar:
    case cmd::kSewingChangeBar:
    case cmd::kShapeBar:
    case cmd::kSewingBar:
    case cmd::kCommandBar1:
    case cmd::kCommandBar2:
    case cmd::kPerforationBar: {
      static const QMap<int, int> kBars = {
          {cmd::kShapeBar, 0xE802},       {cmd::kSewingBar, 0xE803},
          {cmd::kNeedlePointBar, 0xE804}, {cmd::kSewingChangeBar, 0xE805},
          {cmd::kCommandBar1, 0xE806},    {cmd::kCommandBar2, 0xE817},
          {cmd::kPerforationBar, 0xE821}};
      if (QToolBar* b = bar(kBars.value(id))) b->setVisible(!b->isVisible());
      return;
    }
    default:
      view_->OnCommand(id);
      return;
  }
}

void CMainFrame::OnBarButton(int id, bool checked) {
  using namespace sq5;
  switch (id) {
    case kBtnGridDisplay:
      OnGridDisplayButton(checked, gridEdit_->text().toStdString());
      view_->setFocus();
      break;
    case kBtnGridSnap:
      OnGridSnapButton(checked, gridEdit_->text().toStdString());
      view_->setFocus();
      break;
    case kBtnAddMode: case kBtnMoveMode: case kBtnDeleteMode: case kBtnJunction:
    case kBtnCommandPosition: case kBtnInputRelative: case kBtnPresserMode:
      OnOptionButton(id, checked);
      if (QAbstractButton* b = barButton(id)) b->setText(BarCaption(OptionCaption(id, checked)));
      view_->setFocus();
      break;
    case kBtnTensionColours: case kBtnPresserColours: case kBtnDistance:
    case kBtnCommandCopy: case kBtnEmphasis: case kBtnCommandMove:
      OnDisplayModeButton(id, checked);
      view_->setFocus();
      break;
    default:
      // The digitizer, preview and page set-up buttons: registered handlers.
      RouteViewCommand(id);
      break;
  }
}

void CMainFrame::OnSpin(int id, int delta) {
  switch (id) {
    case sq5::kSpinGrid: sq5::OnGridSpin(delta, gridEdit_->text().toStdString()); break;
    case sq5::kSpinSewingPitch: sq5::OnSewingPitchSpin(delta); break;
    case sq5::kSpinSewingSpeed: sq5::OnSewingSpeedSpin(delta); break;
    default: sq5::RouteSpin(id, delta); break;  // the view's reference spins
  }
}

void CMainFrame::OnToolbarDisplay() {
  TOOL_SEIGYO dialog(this, [this](int barId) -> QWidget* { return bar(barId); });
  dialog.exec();
}

// FrameControls -------------------------------------------------------------------

void CMainFrame::SetBarFieldText(int field, const QString& text) {
  if (QLineEdit* edit = barField(field)) edit->setText(text);
  WriteStateReport();
}

// SQ5_STATE=<file>: the title, the bar fields, the view's place on the
// screen and the enabled state of the data commands, rewritten whenever one
// of them changes (checks of the real window under a virtual display).
void CMainFrame::WriteStateReport() {
  if (stateReport_.isEmpty()) return;
  QString text = QStringLiteral("title=%1\n").arg(windowTitle());
  const QPoint corner = view_->viewport()->mapToGlobal(QPoint(0, 0));
  text += QStringLiteral("view=%1 %2 %3 %4\n")
              .arg(corner.x()).arg(corner.y())
              .arg(view_->viewport()->width()).arg(view_->viewport()->height());
  for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
    text += QStringLiteral("field%1=%2\n").arg(it.key()).arg(it.value()->text());
  for (int id : {57643, 57644, 57635, 57634, 57637, 1133})
    if (QAction* a = action(id)) text += QStringLiteral("enabled%1=%2\n").arg(id).arg(a->isEnabled());
  // Where the polyline, polygon, normal-sewing and satin buttons are on the
  // screen, and whether they are pressed.
  for (int id : {1154, 1157, 1168, 1170}) {
    auto* w = findChild<QToolButton*>(QStringLiteral("paletteButton%1").arg(id));
    if (w == nullptr || !w->isVisible()) continue;
    const QPoint centre = w->mapToGlobal(w->rect().center());
    text += QStringLiteral("button%1=%2 %3 %4\n")
                .arg(id).arg(centre.x()).arg(centre.y()).arg(w->isChecked() ? 1 : 0);
  }
  text += QStringLiteral("ready=%1\n").arg(g_StartupDone == 1 && reportReady_ ? 1 : 0);
  QSaveFile file(stateReport_);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(text.toUtf8());
    file.commit();
  }
}

void CMainFrame::SetBarButtonChecked(int id, bool checked) {
  if (QAction* a = action(id)) {
    const QSignalBlocker block(a);
    a->setChecked(checked);
  }
  if (QAbstractButton* b = barButton(id)) {
    const QSignalBlocker block(b);
    b->setChecked(checked);
    // An option button's caption tells its state.
    if (const int caption = sq5::OptionCaption(id, checked); caption >= 0)
      b->setText(BarCaption(caption));
  }
  WriteStateReport();
}

void CMainFrame::LockMenus(int lock) {
  if (g_PreviewState == 1) return;
  // Menus 0 to 6 by position, but Paste, the scale bar, the zoom commands,
  // the needle-point display and the keyboard entries stay as they are.
  static const int kCounts[] = {18, 15, 14, 16, 7, 4, 3};
  const auto kept = [](int menu, int position) {
    if (menu == 2) return position == 5;
    if (menu == 3)
      return position == 2 || (position >= 4 && position <= 7) || position == 11;
    if (menu == 4) return position == 2 || position == 3;
    return false;
  };
  for (int menu = 0; menu < 7 && menu < popups_.size(); ++menu) {
    const QList<QAction*> items = popups_[menu]->actions();
    for (int i = 0; i < items.size() && i < kCounts[menu]; ++i)
      if (!items[i]->isSeparator() && !kept(menu, i)) items[i]->setEnabled(lock == 0);
  }
  for (int id : {1133, 57634, 57635, 57643})
    if (QAction* a = action(id)) a->setEnabled(lock == 0);
  // The context menu's delete, cut, copy, direction, needle-point move and
  // origin move (applied when it opens).
  for (int flag : {kMenuFlagDelete, kMenuFlagCut, kMenuFlagCopy, kMenuFlagReverseDirection,
                   kMenuFlagMoveNeedlePoints, kMenuFlagMoveOrigin})
    g_MenuStateFlags[flag] = lock != 0 ? 1 : 0;
  if (lock != 0) {
    if (QAction* a = action(57644)) a->setEnabled(false);
  } else {
    sq5::Editor().undo().RefreshUndo();
    sq5::Editor().undo().RefreshRedo(0);
  }
  WriteStateReport();
}

void CMainFrame::EnableDataMenus(int grey) {
  if (g_PreviewState == 1) return;
  // The commands that need pattern data, in the menus and on the bars
  // (a command's menu item and buttons share its action).
  static const int kDataCommands[] = {
      57603, 1238, 20004, 1279, 57607,                     // File
      1235, 1222, 1291, 1224,                              // Machine data
      57643, 57644, 57635, 57634, 57637, 1133, 1208, 1209, 1211, 1210, 20003,  // Edit
      1212, 1315,                                          // View
      1227, 1228, 1229, 1230};                             // pointer
  for (int id : kDataCommands)
    if (QAction* a = action(id)) a->setEnabled(grey == 0);
  // The context menu's items but the release function (applied when it
  // opens).
  for (int flag = 0; flag < 8; ++flag)
    if (flag != kMenuFlagCancelFunction) g_MenuStateFlags[flag] = grey != 0 ? 1 : 0;
  // Paste has something to place only while a cut, copy or sub-pattern
  // waits at its picked target.
  const bool pasteWaits = g_AreaSelected != 0 && (g_ToolState == sq5::kStateCutSelection ||
                                                  g_ToolState == sq5::kStateCopySelection ||
                                                  g_ToolState == sq5::kStatePlaceSubPattern);
  if (QAction* a = action(cmd::kEditPaste)) a->setEnabled(grey == 0 && pasteWaits);
  g_MenuStateFlags[kMenuFlagPaste] = grey == 0 && pasteWaits ? 0 : 1;
  if (QAction* a = action(1277)) a->setEnabled(true);
  // Undo and redo as far as there is something to undo or redo.
  if (QAction* a = action(57643)) a->setEnabled(grey == 0 && g_UndoAvailable != 0);
  if (QAction* a = action(57644)) a->setEnabled(grey == 0 && g_RedoAvailable != 0);
  WriteStateReport();
}

void CMainFrame::LockToolbars(int lock) {
  toolbarsLocked_ = lock;
  setAcceptDrops(lock == 0);
  // The file, view, tool and bar-switch buttons. The needle-point display
  // (1257) shares its action with its menu item, which stays usable while
  // a tool input runs.
  static const int kLocked[] = {
      1240, 1241, 57600, 57601, 57603, 1237, 1279, 57607, 1202, 1203, 1204, 1205, 1206, 1212,
      1259, 1285, 1294, 1292, 1293, 1311,                                    // standard
      1227, 1228, 1230, 1229,                                                // pointer
      1217, 1218, 1219, 1220, 1308, 1251, 20015,                             // bar switcher
      1154, 1155, 1156, 1157, 1158, 1159, 1160, 1161, 1162, 1163, 1164, 1165, 1252, 1253, 1272,
      1271,                                                                  // shape input
      1221, 1222, 1290, 1291, 1223, 1224, 1225,                              // machine data
      1208, 1209, 1210, 1211, 20003,                                         // delete
      1174, 1175, 1176, 1248, 1249, 1247, 1274, 1275, 20009,                 // needle point
      1177, 1178, 1179, 1180, 1184, 1185, 1310,                              // sewing change
      1186, 1187, 1189, 1190, 1191, 1192, 1193, 1194, 1197, 1198, 1199, 1201, 1295, 1296, 1297,
      1304, 1305, 1302, 1306, 20002, 20005, 20006, 20007, 20008, 1250,       // commands 1
      1195, 1196, 1200, 1299, 1303,                                          // commands 2
      20012, 20011, 20013, 20014, 20017, 20016};                             // perforation
  for (int id : kLocked) {
    bool enabled = lock == 0;
    // The running parameter change and correction-point mode keep their
    // buttons, to be released again.
    if (id == 1250 && g_SubTool == sq5::kSubChangeParameter) enabled = true;
    if (id == 20016 && g_CorrectionPointMode == 1) enabled = true;
    if (QAction* a = action(id)) a->setEnabled(enabled);
  }
  // The sewing buttons follow the shape button pressed when unlocked.
  const int* sewing = sq5::SewingButtons();
  for (int i = 0; i < sq5::kSewingButtonCount; ++i)
    if (QAction* a = action(sewing[i]))
      a->setEnabled(lock == 0 && sq5::SewingButtonEnabled(sewing[i]));
  WriteStateReport();
}

void CMainFrame::SetBarButtonEnabled(int id, bool enabled) {
  if (QAction* a = action(id)) a->setEnabled(enabled);
  if (QAbstractButton* b = barButton(id)) b->setEnabled(enabled);
}

void CMainFrame::ShowStatusText(const QString& text) {
  if (messagePane_) messagePane_->setText(text);
}

void CMainFrame::ShowContextMenu(const QPoint& globalPos) {
  ApplyContextMenuState();
  contextMenu_->popup(globalPos);
}

void CMainFrame::ApplyContextMenuState() {
  // Each item greyed or enabled by its flag.
  static const QMap<int, int> kFlags = {
      {1133, kMenuFlagDelete},           {1277, kMenuFlagCancelFunction},
      {57635, kMenuFlagCut},             {57634, kMenuFlagCopy},
      {57637, kMenuFlagPaste},           {20000, kMenuFlagReverseDirection},
      {20001, kMenuFlagMoveNeedlePoints}, {1323, kMenuFlagMoveOrigin}};
  const QList<QAction*> items = contextMenu_->actions();
  for (QAction* a : items) {
    const auto flag = kFlags.constFind(a->data().toInt());
    if (flag != kFlags.constEnd()) a->setEnabled(g_MenuStateFlags[flag.value()] == 0);
  }
  // Position 8 (the needle-point move) is checked with the point-group move
  // tool.
  if (items.size() > 8) {
    items[8]->setCheckable(true);
    items[8]->setChecked(g_SubTool == sq5::kSubPointGroupMove);
  }
}

void CMainFrame::SetFrameTitle(const QString& title) {
  setWindowTitle(title.isEmpty() ? QStringLiteral("SQ-5") : title + QStringLiteral(" - SQ-5"));
  WriteStateReport();
}

int CMainFrame::RunLauncherLoop() { return sq5::RunLauncherLoop(view_); }

void CMainFrame::HoldForPreview(bool shown) {
  if (!shown) {
    previewHold_.reset();
    WriteStateReport();
    return;
  }
  if (previewHold_ != nullptr) return;
  // What only looks at the pattern shown, prints it (the number under the
  // cursor) or arranges the window stays; every other command, the context
  // menu's edits and the fields and buttons of the dialog bars are held.
  static const QSet<int> kKept = {
      cmd::kZoomIn,       cmd::kZoomOut,      cmd::kZoomInitial,   cmd::kRedisplay,
      cmd::kShowExtents,  cmd::kScaleBar,     cmd::kNeedlePoints,  cmd::kElementInfo,
      cmd::kCommandInfo,  cmd::kPointerFirst, cmd::kPointerPrevious, cmd::kPointerNext,
      cmd::kPointerLast,  cmd::kToolbars,     cmd::kStatusBar,     cmd::kShapeBar,
      cmd::kSewingBar,    cmd::kNeedlePointBar, cmd::kCommandBar1, cmd::kSewingChangeBar,
      cmd::kCommandBar2,  cmd::kPerforationBar, cmd::kFilePrint,   cmd::kCancelFunction,
      cmd::kHelpContents, cmd::kHelpSearch,   cmd::kVersion,       cmd::kHelp,
      cmd::kNextPane};
  QList<QAction*> held;
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
    if (!kKept.contains(it.key())) held << it.value();
  for (QAction* a : contextMenu_->actions())
    if (!a->isSeparator() && !kKept.contains(a->data().toInt())) held << a;
  // The bars that only show values keep them readable.
  static const QSet<int> kShowOnly = {sq5::kBarEditInfo, sq5::kBarRelativeInput,
                                      sq5::kBarSelectedCommand};
  QList<QWidget*> fields;
  for (const sq5::DialogBarLayout& entry : sq5::DialogBarTable())
    if (!kShowOnly.contains(entry.barId)) fields << bar(entry.barId);
  // An open layer window switches no layer and moves none under it.
  for (QWidget* w : findChildren<QWidget*>(QStringLiteral("LAYER_DLG"))) fields << w;
  previewHold_ = std::make_unique<CommandHold>(held, fields);
  WriteStateReport();
}

// Layout store ------------------------------------------------------------------

// The layout lives in the settings file itself, under the profile name
// "FF.ini": the section "FF.ini-Summary" (its key "Bars" tells whether a
// layout was ever saved), the window state in "FF.ini-Layout" and one
// section per bar.
std::string CMainFrame::BarLayoutPath() { return GetProfileName(); }

void CMainFrame::SaveBarState() {
  sq5::ProfileFile layout(BarLayoutPath());
  const QByteArray state = saveState().toBase64();
  layout.WriteString("FF.ini-Summary", "Bars", std::to_string(bars_.size()));
  layout.WriteString("FF.ini-Layout", "State", state.toStdString());
  for (auto it = bars_.begin(); it != bars_.end(); ++it)
    layout.WriteString(("FF.ini-Bar" + std::to_string(it.key() & 0xFFF)).c_str(), "Visible",
                       it.value()->isVisible() ? "1" : "0");
}

bool CMainFrame::LoadBarState() {
  sq5::ProfileFile layout(BarLayoutPath());
  if (layout.GetString("FF.ini-Summary", "Bars", "").empty()) return false;
  const std::string state = layout.GetString("FF.ini-Layout", "State", "");
  if (!restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)))) return false;
  for (auto it = bars_.begin(); it != bars_.end(); ++it) {
    const std::string visible =
        layout.GetString(("FF.ini-Bar" + std::to_string(it.key() & 0xFFF)).c_str(), "Visible", "");
    if (!visible.empty()) it.value()->setVisible(visible == "1");
  }
  return true;
}

// Closing -------------------------------------------------------------------------

void CMainFrame::SaveMachineSettings(int settingsOnly) {
  WriteProfileString("SINKI", "MTYPE", g_SeriesName);
  WriteProfileString("SINKI", "MODEL", g_ModelName);
  WriteProfileInt("SINKI", "SYOTAI", g_MachineType);
  const char* keys[] = {"EPNTUX", "EPNTUY", "EPNTDX", "EPNTDY"};
  for (int i = 0; i < 4; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(g_EditArea[i]));
    WriteProfileString("SINKI", keys[i], text);
  }
  if (settingsOnly == 0) {
    CleanWorkFolder();
    // The view's modeless windows go with the frame (they are its
    // children); the view has no separate function that frees them and its
    // buffers earlier.
    FreeMessageTables();
  }
}

namespace {

// A tool input, the pointer, a machine-data preview, an exclusive display
// mode or a modal tool state holds the window open.
bool CloseBlockedByEditing() {
  const int s = g_ToolState;
  return g_PointerActive || g_PreviewState != 0 || g_ShowTensionColours || g_ShowPresserColours ||
         g_DistanceMode || g_ShowRangeCheck ||
         (s >= sq5::kStateScale && s <= sq5::kStateDeleteArea) ||
         (s >= sq5::kStateCutSelection && s <= sq5::kStateSewingOrderWindow) ||
         s == sq5::kStatePlaceSubPattern || s == sq5::kStateBitmapRegistration ||
         s == sq5::kStateNeedlePointTrace || sq5::IsCommandMoveCopy();
}

}  // namespace

// What the document session asks of the frame (its SessionProvider): the
// first layer from the layers' provider of the editor context, the bitmap
// and the tools' state, the window title. It is provided while the frame
// lives.
class FrameSessionProvider : public sq5::SessionProvider {
 public:
  explicit FrameSessionProvider(CMainFrame* frame) : frame_(frame) {
    sq5::InstallProvider<sq5::SessionProvider>(*this);
  }
  ~FrameSessionProvider() override { sq5::UninstallProvider<sq5::SessionProvider>(*this); }
  FrameSessionProvider(const FrameSessionProvider&) = delete;
  FrameSessionProvider& operator=(const FrameSessionProvider&) = delete;

  bool BitmapEdited() override { return g_BitmapEdited != 0; }
  bool BitmapUnderlayLoaded() override { return sq5::g_BitmapUnderlay.loaded == 1; }
  bool EditingHoldsOpen() override { return CloseBlockedByEditing(); }
  int ReturnToFirstLayer() override { return sq5::Editor().layers().SwitchLayer(1); }
  int OpenStartupFile() override {
    return frame_->view() != nullptr ? frame_->view()->OpenStartupOrChosenFile() : -1;
  }
  void SavedUnderNewName() override {
    const std::string path = g_DataFilePath;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() < sizeof g_DataFileName)
      std::snprintf(g_DataFileName, sizeof g_DataFileName, "%s", name.c_str());
    if (frame_->view() != nullptr) frame_->view()->ShowPatternTitle();
  }

 private:
  CMainFrame* frame_;
};

bool CMainFrame::CloseAllowed() { return session_->MayClose(); }

// File > Close: layer 2 is emptied and the editor goes back to layer 1; on
// layer 1 the pattern is put away and the launcher offers what to do next,
// as at start-up. A changed pattern is offered for saving first.
void CMainFrame::OnFileClose() {
  ResetToolState(2);
  {
    // Layer 1's save links layer 2 with the offset it had before the
    // close emptied it.
    const sq5::KeptLayerOffsetScope keptOffset;
    if (sq5::Editor().layers().SwitchLayer(0) != 0) return;
    // Cancel and a save that failed keep the link of the emptied layer 2
    // with its offset for the next save. The window shows what
    // stays: layer 1 alone when layer 2 was let go.
    if (!session_->OfferSave(true)) {
      view_->ShowPatternTitle();
      view_->Redraw();
      return;
    }
  }
  if (g_ActiveLayer == 2) {
    ClearLayer2();
    ToggleActiveLayer(1);
    g_Layer2FilePath[0] = '\0';
    view_->Redraw();
    return;
  }
  // The pattern put away takes its layer-2 link with it: the next pattern
  // saved links no file it did not see in layer 2.
  g_Layer2FilePath[0] = '\0';
  SaveMachineSettings(1);
  sq5::Editor().inputAids().DiscardBackgroundBitmap();
  if (g_Layer1Doc != nullptr) g_Layer1Doc->OnNewDocument();
  g_EditDoc = g_Layer1Doc;
  // An information window left open shows nothing of the pattern closed.
  sq5::PublishCurrentElementChanged();
  sq5::PublishCommandsChanged();
  view_->Redraw();
  ReleaseAllTools(0);
  g_TemplateRunBusy = 0;
  ResetEditorGlobals(0);
  LoadMachineSettings();
  g_NewPattern = 1;
  g_PatternModified = 0;
  g_DataFilePath[0] = '\0';
  g_BrowseAgain = 0;
  g_MediaDriveWork = GetProfileInt("MEDIA", "MEDIA_DRIVE_WK", 0);
  // The launcher's Exit ends the program.
  if (sq5::RunStartDialogLoop(view_) < 0) close();
}

void CMainFrame::FinishClose() {
  SaveMachineSettings(0);
  sq5::Editor().editCommands().FreePointSelection();
  sq5::Editor().inputAids().DiscardBackgroundBitmap();
  EndDigitizerInput();
  if (g_RestoreBarLayout) SaveBarState();
}

void CMainFrame::EndDigitizerInput() {
  QToolBar* digitizer = bar(sq5::kBarDigitizer);
  if (digitizer == nullptr || digitizer->isHidden()) return;
  // The digitizer bar's end button ends the input (pick mode off, port
  // closed); without its handler the port is closed here.
  if (!sq5::RouteViewCommand(kCommandEndDigitizer)) sq5::Editor().inputAids().CloseDigitizerPort();
  digitizer->hide();
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::WindowActivate) {
    QTimer::singleShot(0, this, [this] {
      RefreshPaletteHover();
      ApplyTemplateInputState();  // a dialog may have changed the model
    });
  }
  return QMainWindow::event(event);
}

void CMainFrame::ApplyTemplateInputState() {
  QAction* a = action(cmd::kTemplateInput);
  if (a == nullptr || applyingTemplateInput_) return;
  const bool templates = sq5::IsModelCode101or201(g_ModelIndex) != 0;
  applyingTemplateInput_ = true;
  if (!templates && a->isEnabled()) {
    templateInputHeld_ = true;
    a->setEnabled(false);
  } else if (templates && templateInputHeld_) {
    templateInputHeld_ = false;
    a->setEnabled(true);
  } else if (a->isEnabled()) {
    templateInputHeld_ = false;
  }
  applyingTemplateInput_ = false;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!CloseAllowed()) {
    event->ignore();
    return;
  }
  FinishClose();
  event->accept();
}

void CMainFrame::InstallSaveAsFallback() {
  saveAsDialog_ = std::make_unique<sq5::PatternSaveAsDialog>(this);
  sq5::Editor().Install(*saveAsDialog_);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // A preview takes no file in place of the pattern it shows.
  if (previewHold_ != nullptr) {
    event->ignore();
    return;
  }
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  if (previewHold_ != nullptr) {
    event->ignore();
    return;
  }
  static const QStringList kAccepted = {"vrd", "vr2", "sqd", "vdt", "vd2", "m3",
                                        "dat", "plt", "hex", "qj"};
  for (const QUrl& url : event->mimeData()->urls()) {
    const QFileInfo info(url.toLocalFile());
    if (!kAccepted.contains(info.suffix().toLower())) continue;
    const QByteArray path = info.absoluteFilePath().toLocal8Bit();
    const QByteArray folder = info.absolutePath().toLocal8Bit();
    sq5::RememberStartupFile(path.toStdString(), folder.toStdString());
    if (g_StartupFile.valid) {
      g_StartupFile.openedAtStartup = 0;
      g_StartupFile.dropState = 2;
      OnCommand(cmd::kFileOpen);
    }
    break;
  }
  event->acceptProposedAction();
}

// The frame of the application object ------------------------------------------

QMainWindow* CreateMainFrame() {
  sq5::RegisterStartDialogs();
  RegisterVersionDialog();
  sq5::RegisterIdenticalPointDialog();
  sq5::RegisterParameterDialogs();
  sq5::RegisterSerialLinkCommands();
  RegisterMachineDataFormats();
  RegisterExchangeFormats();
  sq5::InstallMachineDataProviders();
  if (g_Layer1Doc == nullptr) {
    g_Layer1Doc = new CVRD42KDoc;
    g_Layer1Doc->OnNewDocument();
  }
  g_EditDoc = g_Layer1Doc;
  auto* frame = new CMainFrame;
  sq5::RegisterPltInputDialog(frame);
  sq5::RegisterDxfInputDialog(frame);
  sq5::InstallBitmapUnderlay();
  InstallTemplateDialogs(frame);
  sq5::InputAids& aids =
      sq5::InstallInputAids(frame, frame->view(), frame->bar(sq5::kBarDigitizer));
  aids.discardBackgroundBitmap = [] { sq5::DiscardBackgroundBitmap(); };
  aids.openBitmapWindow = [frame] { sq5::OpenBitmapWindow(frame); };
  frame->SetFrameTitle(QString());
  // SQ5_SCREENSHOT=<file.png>: after the second start-up phase the window
  // grabs itself into the file and the program ends (checks of the real
  // window under a virtual display).
  if (const char* state = std::getenv("SQ5_STATE"); state != nullptr && *state != '\0') {
    frame->stateReport_ = QString::fromLocal8Bit(state);
    // Ready once the pattern opened at the start is on the screen: the
    // first paint of the view after the start-up, in a window shown.
    QObject::connect(frame->view(), &CVRD42KView::startupFinished, frame, [frame] {
      new PaintedOnScreenWatch(frame->view()->viewport(), [frame] {
        frame->reportReady_ = true;
        frame->WriteStateReport();
      });
    });
  }
  if (const char* shot = std::getenv("SQ5_SCREENSHOT"); shot != nullptr && *shot != '\0') {
    const QString path = QString::fromLocal8Bit(shot);
    QObject::connect(frame->view(), &CVRD42KView::startupFinished, frame, [frame, path] {
      QTimer::singleShot(500, frame, [frame, path] {
        frame->grab().save(path, "PNG");
        QApplication::exit(0);
      });
    });
  }
  return frame;
}
