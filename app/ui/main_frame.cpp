#include "app/ui/main_frame.h"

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
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/helpers.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/ui/bar_layout.h"
#include "app/ui/bar_tables.h"
#include "app/settings_hooks.h"
#include "app/ui/tool_seigyo_dlg.h"
#include "app/ui/frame_factory.h"
#include "dialogs/ui/sb_douitudel_dlg.h"
#include "editing/editing_tools.h"
#include "dialogs/ui/sinki_dlg.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/resource_text.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/services.h"
#include "view/tool_selector.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"

namespace cmd = sq5::cmd;

namespace {

constexpr int kConfirmSaveOnExit = 22;
constexpr int kConfirmCloseEditedBitmap = 67;
constexpr int kCommandEndDigitizer = 631;

QString BundleText(const char* kind, int id) {
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8(kind, id);
  return text ? QString::fromStdString(*text) : QString();
}

QString BarCaption(int index) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), sq5::TableTextAt(g_BarTextTable, index), &utf8);
  return QString::fromStdString(utf8);
}

// The tool tip and status prompt of a command: "prompt\ntooltip".
void CommandTexts(int id, QString* prompt, QString* tip) {
  const QString text = BundleText("commands", id);
  const int cut = text.indexOf('\n');
  *prompt = cut < 0 ? text : text.left(cut);
  *tip = cut < 0 ? QString() : text.mid(cut + 1);
}

// A small button image: the first character of the tool tip on a tinted
// square, so that every button can be told apart.
QIcon ButtonIcon(int id, const QString& tip) {
  QPixmap pixmap(16, 15);
  const int hue = (id * 37) % 360;
  pixmap.fill(QColor::fromHsv(hue, 60, 235));
  QPainter painter(&pixmap);
  painter.setPen(QColor::fromHsv(hue, 200, 110));
  painter.drawRect(0, 0, 15, 14);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, tip.isEmpty() ? QStringLiteral("?") : tip.left(1));
  return QIcon(pixmap);
}

bool IsToolCommand(int id) { return sq5::FindToolCommand(id) != nullptr; }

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

CMainFrame::CMainFrame() {
  setObjectName(QStringLiteral("CMainFrame"));
  setAcceptDrops(true);
  view_ = new CVRD42KView(this);
  // The editing tools take their places in the view's tool table.
  sq5::RegisterEditingTools();
  view_->setObjectName(QStringLiteral("CVRD42KView"));
  view_->SetFrameControls(this);
  setCentralWidget(view_);
  InstallSaveAsFallback();
  OnCreate();
  InstallFrameHooks();
}

CMainFrame::~CMainFrame() {
  // The hooks point at this frame's bars: nothing may call them afterwards.
  sq5::Services().hideDigitizerBar = [] {};
  g_SettingsHooks.endFrameInput = nullptr;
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
}

void CMainFrame::InstallFrameHooks() {
  QPointer<CMainFrame> owner(this);
  sq5::Services().setEditMenuState = [owner](int mode) {
    if (owner != nullptr) owner->SetEditMenuState(mode);
  };
  sq5::Services().hideDigitizerBar = [owner] {
    if (owner == nullptr) return;
    if (QToolBar* b = owner->bar(sq5::kBarDigitizer)) b->hide();
  };
  // The editor reset ends a digitizer input that is still running: the
  // bar's end button does the whole of it.
  g_SettingsHooks.endFrameInput = [owner] {
    if (owner != nullptr) owner->EndDigitizerInput();
  };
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
  return 0;
}

QAction* CMainFrame::MakeAction(int id) {
  if (QAction* existing = actions_.value(id, nullptr)) return existing;
  auto* a = new QAction(this);
  a->setObjectName(QStringLiteral("command%1").arg(id));
  a->setData(id);
  QString prompt, tip;
  CommandTexts(id, &prompt, &tip);
  QString text = BundleText("menus", id);
  text = text.section('\t', 0, 0);
  a->setText(text.isEmpty() ? tip : text);
  a->setToolTip(tip);
  a->setStatusTip(prompt);
  a->setIcon(ButtonIcon(id, tip));
  if (IsToolCommand(id)) a->setCheckable(true);
  const QString keys = BundleText("accelerators", id);
  if (!keys.isEmpty()) {
    QList<QKeySequence> sequences;
    for (const QString& key : keys.split(';', Qt::SkipEmptyParts))
      sequences << QKeySequence(key);
    a->setShortcuts(sequences);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  connect(a, &QAction::triggered, this, [this, id] {
    // The tool buttons are checked by the tool selector, not by the click.
    if (QAction* self = action(id); self && self->isCheckable())
      self->setChecked(g_CheckedToolCmd[sq5::FindToolCommand(id)->group] == id);
    OnCommand(id);
  });
  actions_[id] = a;
  addAction(a);
  return a;
}

void CMainFrame::BuildMenus() {
  for (const sq5::MenuPopupSpec& popup : sq5::MainMenuTable()) {
    QMenu* menu = menuBar()->addMenu(BundleText("menus", popup.titleId));
    menu->setObjectName(QStringLiteral("menu%1").arg(popup.titleId));
    popups_ << menu;
    for (int id : popup.items) {
      if (id == 0) menu->addSeparator();
      else menu->addAction(MakeAction(id));
    }
  }
  if (QAction* a = action(cmd::kStatusBar)) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  // Accelerators without a menu item: the framework's help and next pane.
  MakeAction(cmd::kHelp);
  MakeAction(cmd::kNextPane);
  contextMenu_ = new QMenu(this);
  contextMenu_->setObjectName(QStringLiteral("menu131"));
  for (int id : sq5::ContextMenuTable()) {
    if (id == 0) {
      contextMenu_->addSeparator();
      continue;
    }
    QAction* a = contextMenu_->addAction(BundleText("contextmenus", id));
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
}

void CMainFrame::BuildToolBars() {
  for (const sq5::ToolBarSpec& spec : sq5::ToolBarTable()) {
    auto* toolbar = new QToolBar(BarCaption(spec.captionIndex), this);
    toolbar->setObjectName(QStringLiteral("Bar%1").arg(spec.barId, 0, 16));
    toolbar->setIconSize(QSize(16, 15));
    if (spec.wrapEvery > 0) {
      toolbar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
      toolbar->addWidget(BuildPalette(spec, toolbar));
    } else {
      for (int id : spec.buttons) {
        if (id == 0) toolbar->addSeparator();
        else toolbar->addAction(MakeAction(id));
      }
    }
    bars_[spec.barId] = toolbar;
  }
}

// A tool toolbar is a palette: its buttons wrap every wrapEvery buttons (at
// as many of those points as the table sets), so that the palettes stacked
// in one column stay short. Each button follows its command's action,
// including whether it is shown; a hidden button leaves no gap in its row.
QWidget* CMainFrame::BuildPalette(const sq5::ToolBarSpec& spec, QWidget* parent) {
  auto* palette = new QWidget(parent);
  palette->setObjectName(QStringLiteral("Palette%1").arg(spec.barId, 0, 16));
  auto* rows = new QVBoxLayout(palette);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  QHBoxLayout* row = nullptr;
  int index = 0;
  int wraps = 0;
  for (int id : spec.buttons) {
    if (id == 0) continue;
    const bool wrapHere = index > 0 && index % spec.wrapEvery == 0 &&
                          (spec.wrapCount < 0 || wraps < spec.wrapCount);
    if (row == nullptr || wrapHere) {
      if (row != nullptr) ++wraps;
      row = new QHBoxLayout;
      row->setSpacing(0);
      rows->addLayout(row);
    }
    QAction* a = MakeAction(id);
    auto* button = new QToolButton(palette);
    button->setObjectName(QStringLiteral("paletteButton%1").arg(id));
    button->setDefaultAction(a);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 15));
    button->setFocusPolicy(Qt::NoFocus);
    connect(a, &QAction::changed, button, [button, a] { button->setVisible(a->isVisible()); });
    row->addWidget(button);
    ++index;
  }
  for (int i = 0; i < rows->count(); ++i)
    if (auto* line = qobject_cast<QHBoxLayout*>(rows->itemAt(i)->layout())) line->addStretch(1);
  return palette;
}

// The default places of the bars (see app/ui/bar_layout.h for how they are
// worked out): the main toolbars and dialog bars in lines at the top, the
// palettes in one column on the left. A saved layout, when restored, moves
// them afterwards.
void CMainFrame::PlaceBarsByDefault() {
  const sq5::DefaultBarLayout layout = sq5::FrameDefaultBarLayout();
  const auto place = [this](Qt::ToolBarArea area, const sq5::DockLines& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) addToolBarBreak(area);
      for (int id : lines[i])
        if (QToolBar* b = bar(id)) addToolBar(area, b);
    }
  };
  place(Qt::TopToolBarArea, layout.top);
  place(Qt::LeftToolBarArea, layout.left);
}

QLineEdit* CMainFrame::AddField(QWidget* parent, QHBoxLayout* layout, int id, int width) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QStringLiteral("field%1").arg(id));
  field->setReadOnly(true);
  field->setFixedWidth(width);
  layout->addWidget(field);
  fields_[id] = field;
  return field;
}

QAbstractButton* CMainFrame::AddCheck(QWidget* parent, QHBoxLayout* layout, int id,
                                      const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QStringLiteral("button%1").arg(id));
  button->setCheckable(true);
  button->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(button);
  barButtons_[id] = button;
  connect(button, &QPushButton::clicked, this, [this, id](bool checked) { OnBarButton(id, checked); });
  return button;
}

void CMainFrame::AddSpin(QWidget* parent, QHBoxLayout* layout, int id) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int direction : {-1, 1}) {
    auto* arrow = new QToolButton(box);
    arrow->setObjectName(QStringLiteral("spin%1%2").arg(id).arg(direction < 0 ? "up" : "down"));
    arrow->setArrowType(direction < 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setFixedSize(16, 10);
    arrow->setAutoRepeat(true);
    column->addWidget(arrow);
    // The up arrow raises the value: its notification delta is negative.
    connect(arrow, &QToolButton::clicked, this, [this, id, direction] { OnSpin(id, direction); });
  }
  layout->addWidget(box);
}

QWidget* CMainFrame::BuildDialogBarBody(int templateId, QWidget* parent) {
  auto* body = new QWidget(parent);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(4, 1, 4, 1);
  row->setSpacing(3);
  const auto label = [&](int id) { row->addWidget(new QLabel(BundleText("bars", id), body)); };
  switch (templateId) {
    case 175:
      label(30001); AddField(body, row, 492, 60);
      label(30002); AddField(body, row, 496, 50);
      label(30003); label(30004); AddField(body, row, 529, 70);
      label(30005); AddField(body, row, 535, 70);
      break;
    case 176: {
      label(30006);
      gridEdit_ = new CGRIDINP(body);
      gridEdit_->setFixedWidth(56);
      row->addWidget(gridEdit_);
      fields_[sq5::kBarFieldGridPitch] = gridEdit_;
      AddSpin(body, row, 618);
      AddCheck(body, row, 527, BundleText("bars", 527));
      AddCheck(body, row, 533, BundleText("bars", 533));
      break;
    }
    case 177:
      label(30007); AddField(body, row, 614, 56); AddSpin(body, row, 542);
      label(30008); AddField(body, row, 617, 50); AddSpin(body, row, 424);
      break;
    case 185: {
      for (int id : {633, 631}) {
        auto* button = new QPushButton(BundleText("bars", id), body);
        button->setObjectName(QStringLiteral("button%1").arg(id));
        row->addWidget(button);
        barButtons_[id] = button;
      }
      break;
    }
    case 202:
      label(30009); AddCheck(body, row, 679, BarCaption(17));
      label(30010); AddCheck(body, row, 681, BarCaption(17));
      label(30011); AddCheck(body, row, 871, BarCaption(17));
      label(30012); AddCheck(body, row, 874, BarCaption(31));
      label(30013); AddCheck(body, row, 877, BarCaption(33));
      AddCheck(body, row, 876, BundleText("bars", 876));
      AddCheck(body, row, 880, BundleText("bars", 880));
      break;
    case 201:
      label(30004); AddField(body, row, 684, 70);
      label(30005); AddField(body, row, 685, 70);
      AddCheck(body, row, 682, BarCaption(17));
      break;
    case 203:
      label(30014); label(30004); AddField(body, row, 686, 70);
      label(30005); AddField(body, row, 687, 70);
      break;
    case 1054:
      label(30015); AddField(body, row, 718, 40); AddSpin(body, row, 719);
      AddCheck(body, row, 952, BundleText("bars", 952));
      label(30016); AddField(body, row, 1330, 40); AddSpin(body, row, 1331);
      break;
    case 371:
      label(30017); AddCheck(body, row, 948, BarCaption(25));
      label(30015); AddField(body, row, 949, 40); AddSpin(body, row, 950);
      AddCheck(body, row, 951, BundleText("bars", 951));
      break;
    case 1118:
      AddCheck(body, row, 953, BundleText("bars", 953));
      label(30018); AddField(body, row, 955, 120); label(30019);
      AddField(body, row, 954, 70);
      break;
    case 1119:
      label(30020); AddField(body, row, 956, 120); AddField(body, row, 957, 120);
      break;
    case 30724:
      label(30021); AddCheck(body, row, 25018, BundleText("bars", 25018));
      break;
    default:
      break;
  }
  row->addStretch(1);
  return body;
}

void CMainFrame::BuildDialogBars() {
  for (const sq5::DialogBarSpec& spec : sq5::DialogBarTable()) {
    auto* dialogBar = new QToolBar(BarCaption(spec.captionIndex), this);
    dialogBar->setObjectName(QStringLiteral("Bar%1").arg(spec.barId, 0, 16));
    dialogBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    dialogBar->addWidget(BuildDialogBarBody(spec.templateId, dialogBar));
    bars_[spec.barId] = dialogBar;
  }
}

void CMainFrame::BuildStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  messagePane_ = new QLabel(statusBar());
  messagePane_->setObjectName(QStringLiteral("pane0"));
  statusBar()->addWidget(messagePane_, 1);
  // The indicators kana, caps lock, num lock and scroll lock.
  int pane = 1;
  for (int id : {59142, 59137, 59138, 59139}) {
    std::string text;
    sq5::ActiveLanguageLibrary().LoadString(id, &text);
    std::string utf8;
    sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
    auto* indicator = new QLabel(QString::fromStdString(utf8), statusBar());
    indicator->setObjectName(QStringLiteral("pane%1").arg(pane++));
    indicator->setEnabled(false);
    statusBar()->addPermanentWidget(indicator);
  }
  sq5::SetPromptHandler([this](const char* text) {
    std::string utf8;
    sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text ? text : "", &utf8);
    ShowStatusText(QString::fromStdString(utf8));
  });
}

// Commands ----------------------------------------------------------------------

void CMainFrame::OnCommand(int id) {
  switch (id) {
    case cmd::kToolbars: OnToolbarDisplay(); return;
    case cmd::kAppExit: close(); return;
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
}

void CMainFrame::SetBarButtonChecked(int id, bool checked) {
  if (QAction* a = action(id)) {
    const QSignalBlocker block(a);
    a->setChecked(checked);
  }
  if (QAbstractButton* b = barButton(id)) {
    const QSignalBlocker block(b);
    b->setChecked(checked);
  }
}

void CMainFrame::LockMenus(int lock) {
  for (QMenu* menu : popups_)
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) a->setEnabled(lock == 0);
}

void CMainFrame::LockToolbars(int lock) {
  toolbarsLocked_ = lock;
  setAcceptDrops(lock == 0);
  for (int barId : {0xE800, 0xE901})
    if (QToolBar* b = bar(barId))
      for (QAction* a : b->actions()) a->setEnabled(lock == 0);
}

void CMainFrame::ShowStatusText(const QString& text) {
  if (messagePane_) messagePane_->setText(text);
}

void CMainFrame::ShowContextMenu(const QPoint& globalPos) {
  // Position 8 (the needle-point move) is checked with the point-group move
  // tool.
  const QList<QAction*> items = contextMenu_->actions();
  if (items.size() > 8) {
    items[8]->setCheckable(true);
    items[8]->setChecked(g_SubTool == 48);
  }
  contextMenu_->popup(globalPos);
}

void CMainFrame::SetFrameTitle(const QString& title) {
  setWindowTitle(title.isEmpty() ? QStringLiteral("SQ-5") : title + QStringLiteral(" - SQ-5"));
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
         g_DistanceMode || g_ShowRangeCheck || (s >= 10 && s <= 14) || (s >= 20 && s <= 23) ||
         s == 30 || s == 40 || s == 50 || (s == 140 && (g_SubTool == 125 || g_SubTool == 131));
}

// Companion files beside the current path, then the document itself.
// False when either fails; what was written stays written.
bool SaveFileWithCompanions() {
  if (g_Layer1Doc == nullptr) return false;
  if (sq5::Services().saveLoadCompanionFiles(g_DataFilePath, 1, g_SaveLayerRelations) != 0)
    return false;
  return g_Layer1Doc->SaveToCurrentPath() == 0;
}

// Save As until it saved (0), was cancelled (-1) or chose a path that the
// caller writes (-2); other results ask again.
bool SaveAsBeforeClose() {
  for (;;) {
    const int result = sq5::Services().savePatternAs(0);
    if (result == 0) return true;
    if (result == -1) return false;
    if (result == -2) return SaveFileWithCompanions();
  }
}

// Yes to the save question: the pattern goes back where it came from, or
// through Save As when it has no place of its own. A medium this code does
// not know also goes through Save As, so that the answer Yes never closes
// without saving.
bool SaveBeforeClose() {
  const int medium = g_CurrentMedium;
  if (g_NewPattern || sq5::Services().getSaveAsReason(0) != 0 || medium < 0 || medium > 4)
    return SaveAsBeforeClose();
  if (medium == 0) return SaveFileWithCompanions();
  return sq5::Services().writePatternToDevice(0) == 0;
}

}  // namespace

bool CMainFrame::CloseAllowed() {
  if (CloseBlockedByEditing()) return false;
  if (sq5::Services().switchLayer(1) != 0) return false;
  if (g_BitmapEdited &&
      sq5::ShowMessageBox(this, GetConfirmText(kConfirmCloseEditedBitmap), kAppCaption,
                          sq5::kMbYesNo) != sq5::kIdYes)
    return false;
  if (!g_PatternModified) return true;
  const int answer = sq5::ShowMessageBox(this, GetConfirmText(kConfirmSaveOnExit), kAppCaption,
                                         sq5::kMbYesNoCancel);
  if (answer == sq5::kIdNo) return true;
  if (answer == sq5::kIdYes) return SaveBeforeClose();
  // Cancel (and a box closed without an answer): the layer-2 link chosen
  // for this pattern is forgotten while layer 2 holds nothing.
  if (g_ActiveLayer == 1 && !g_Layer2InUse) g_Layer2FilePath[0] = '\0';
  return false;
}

void CMainFrame::FinishClose() {
  SaveMachineSettings(0);
  sq5::Services().freePointSelection();
  sq5::Services().discardBackgroundBitmap();
  EndDigitizerInput();
  if (g_RestoreBarLayout) SaveBarState();
}

void CMainFrame::EndDigitizerInput() {
  QToolBar* digitizer = bar(sq5::kBarDigitizer);
  if (digitizer == nullptr || digitizer->isHidden()) return;
  // The digitizer bar's end button ends the input (pick mode off, port
  // closed); without its handler the port is closed here.
  if (!sq5::RouteViewCommand(kCommandEndDigitizer)) sq5::Services().closeDigitizerPort();
  digitizer->hide();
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
  // A plain save dialog for pattern files until the file-dialog module
  // installs the real Save As: the chosen path becomes the current data
  // path and the caller writes the companion files and the document (-2);
  // -1 when cancelled or the path does not fit.
  QPointer<CMainFrame> owner(this);
  sq5::Services().savePatternAs = [owner](int) {
    const QString chosen = QFileDialog::getSaveFileName(
        owner.data(), QString(), QString(), QStringLiteral("SQ-5 (*.VRD *.VR2 *.SQD)"));
    if (chosen.isEmpty()) return -1;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".VRD");
    const QByteArray local = path.toLocal8Bit();
    if (local.size() >= static_cast<int>(sizeof g_DataFilePath)) return -1;
    std::memcpy(g_DataFilePath, local.constData(), local.size() + 1);
    return -2;
  };
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  static const QStringList kAccepted = {"vrd", "vr2", "sqd", "vdt", "vd2", "m3"};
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
  sq5::RegisterIdenticalPointDialog();
  if (g_Layer1Doc == nullptr) {
    g_Layer1Doc = new CVRD42KDoc;
    g_Layer1Doc->OnNewDocument();
  }
  g_EditDoc = g_Layer1Doc;
  auto* frame = new CMainFrame;
  frame->SetFrameTitle(QString());
  // SQ5_SCREENSHOT=<file.png>: after the second start-up phase the window
  // grabs itself into the file and the program ends (checks of the real
  // window under a virtual display).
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
