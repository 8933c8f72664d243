// The main frame's bars: the actions of every command, the menus, the
// toolbars and tool palettes, the dialog bars with their fields and the
// status bar, and the bars' default places.
#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "dialogs/ui/keyboard_controls.h"
#include "input/keyboard_input.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/resource_text.h"
#include "platform/ui/screen_fit.h"
#include "shell/bar_icons.h"
#include "shell/bar_layout.h"
#include "shell/bar_tables.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/tool_selector.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"

namespace cmd = sq5::cmd;

namespace {

// Button pictures are square SVG drawings at the bars' button size; on a
// screen with a higher pixel ratio they are drawn at that ratio.
constexpr int kBarIconSize = 16;

QString BundleText(const char* kind, int id) {
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8(kind, id);
  return text ? QString::fromStdString(*text) : QString();
}

// The tool tip and status prompt of a command: "prompt\ntooltip".
void CommandTexts(int id, QString* prompt, QString* tip) {
  const QString text = BundleText("commands", id);
  const int cut = text.indexOf('\n');
  *prompt = cut < 0 ? text : text.left(cut);
  *tip = cut < 0 ? QString() : text.mid(cut + 1);
}

bool IsToolCommand(int id) { return sq5::FindToolCommand(id) != nullptr; }

}  // namespace

QString CMainFrame::BarCaption(int index) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), sq5::TableTextAt(g_BarTextTable, index), &utf8);
  return QString::fromStdString(utf8);
}

QAction* CMainFrame::MakeAction(int id) {
  if (QAction* existing = actions_.value(id, nullptr)) return existing;
  auto* a = new QAction(this);
  a->setObjectName(QStringLiteral("command%1").arg(id));
  a->setData(id);
  QString prompt, tip;
  CommandTexts(id, &prompt, &tip);
  const QString menuText = BundleText("menus", id);
  const QString text = menuText.section('\t', 0, 0);
  const QString namedKey = menuText.section('\t', 1, 1);
  a->setText(text.isEmpty() ? tip : text);
  a->setToolTip(tip);
  a->setStatusTip(prompt);
  a->setIcon(sq5::CommandIcon(id));
  if (IsToolCommand(id)) a->setCheckable(true);
  const QString keys = BundleText("accelerators", id);
  if (!keys.isEmpty()) {
    QList<QKeySequence> sequences;
    for (const QString& key : keys.split(';', Qt::SkipEmptyParts)) {
      // The menu shows the first key: the one its text names comes first.
      const QKeySequence sequence(key);
      if (!namedKey.isEmpty() && sequence == QKeySequence(namedKey)) sequences.prepend(sequence);
      else sequences << sequence;
    }
    a->setShortcuts(sequences);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  connect(a, &QAction::triggered, this, [this, id] {
    // The tool buttons are checked by the tool selector, not by the click.
    if (QAction* self = action(id); self && IsToolCommand(id))
      self->setChecked(g_CheckedToolCmd[sq5::FindToolCommand(id)->group] == id);
    OnCommand(id);
    UpdateKeyboardDialogItem();
  });
  actions_[id] = a;
  addAction(a);
  return a;
}

void CMainFrame::UpdateKeyboardDialogItem() {
  UpdateNeedlePointItem();
  QAction* a = action(cmd::kKeyboardDialogToggle);
  if (a == nullptr) return;
  const bool windowOpen = g_KeyboardWindow != nullptr;
  if (windowOpen) sq5::g_KeyboardMoveDialogOn = 0;
  const QSignalBlocker block(a);
  a->setChecked(sq5::g_KeyboardMoveDialogOn == 1);
  a->setEnabled(!windowOpen);
}

void CMainFrame::UpdateNeedlePointItem() {
  QAction* a = action(cmd::kNeedlePoints);
  if (a == nullptr) return;
  const QSignalBlocker block(a);
  a->setChecked(g_NeedlePointDisplay != 0);
}

void CMainFrame::BuildMenus() {
  for (const sq5::MenuPopupLayout& popup : sq5::MainMenuTable()) {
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
  if (QAction* a = action(cmd::kKeyboardDialogToggle)) a->setCheckable(true);
  if (QAction* a = action(cmd::kNeedlePoints)) a->setCheckable(true);
  for (QMenu* menu : popups_)
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateKeyboardDialogItem);
  // The coordinate window opens and closes by itself too: the switch
  // follows whenever the focus moves between windows.
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateKeyboardDialogItem(); });
  UpdateKeyboardDialogItem();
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
  for (const sq5::ToolBarLayout& entry : sq5::ToolBarTable()) {
    auto* toolbar = new QToolBar(BarCaption(entry.captionIndex), this);
    toolbar->setObjectName(QStringLiteral("Bar%1").arg(entry.barId, 0, 16));
    toolbar->setIconSize(QSize(kBarIconSize, kBarIconSize));
    if (entry.wrapEvery > 0) {
      toolbar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
      toolbar->addWidget(BuildPalette(entry, toolbar));
    } else {
      for (int id : entry.buttons) {
        if (id == 0) toolbar->addSeparator();
        else toolbar->addAction(MakeAction(id));
      }
    }
    bars_[entry.barId] = toolbar;
  }
}

// A tool toolbar is a palette: its buttons wrap every wrapEvery buttons (at
// as many of those points as the table sets), so that the palettes stacked
// in one column stay short. Each button follows its command's action,
// including whether it is shown; a hidden button leaves no gap in its row.
QWidget* CMainFrame::BuildPalette(const sq5::ToolBarLayout& entry, QWidget* parent) {
  auto* palette = new QWidget(parent);
  palette->setObjectName(QStringLiteral("Palette%1").arg(entry.barId, 0, 16));
  auto* rows = new QVBoxLayout(palette);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  QHBoxLayout* row = nullptr;
  int index = 0;
  int wraps = 0;
  for (int id : entry.buttons) {
    if (id == 0) continue;
    const bool wrapHere = index > 0 && index % entry.wrapEvery == 0 &&
                          (entry.wrapCount < 0 || wraps < entry.wrapCount);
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
    button->setIconSize(QSize(kBarIconSize, kBarIconSize));
    button->setFocusPolicy(Qt::NoFocus);
    connect(a, &QAction::changed, button, [button, a] { button->setVisible(a->isVisible()); });
    row->addWidget(button);
    ++index;
  }
  for (int i = 0; i < rows->count(); ++i)
    if (auto* line = qobject_cast<QHBoxLayout*>(rows->itemAt(i)->layout())) line->addStretch(1);
  return palette;
}

// The default places of the bars (see shell/bar_layout.h for how they are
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

namespace {

// Calls the frame's fit once after palettes were shown or hidden.
class PaletteFitWatch : public QObject {
 public:
  PaletteFitWatch(QObject* parent, std::function<void()> fit) : QObject(parent), fit_(std::move(fit)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && !pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        fit_();
      });
    }
    return false;
  }

 private:
  std::function<void()> fit_;
  bool pending_ = false;
};

}  // namespace

void CMainFrame::FitPalettesToScreen() {
  // The palettes on the left side, in their default order.
  std::vector<QToolBar*> palettes;
  for (const std::vector<int>& column : sq5::FrameDefaultBarLayout().left)
    for (int id : column)
      if (QToolBar* b = bar(id); b != nullptr && toolBarArea(b) == Qt::LeftToolBarArea) palettes.push_back(b);
  if (palettes.empty()) return;
  const int room = sq5::ScreenRoom(this).height();
  // The digitizer bar adds a line of its own while its input runs.
  const QToolBar* digitizer = bar(sq5::kBarDigitizer);
  const int reserve = digitizer != nullptr && digitizer->isHidden() ? digitizer->sizeHint().height() : 0;
  const auto fits = [&] {
    layout()->invalidate();
    return minimumSizeHint().height() + reserve <= room;
  };
  if (fits()) return;
  int total = 0, tallest = 0;
  for (QToolBar* b : palettes) {
    if (b->isHidden()) continue;
    total += b->sizeHint().height();
    tallest = std::max(tallest, b->sizeHint().height());
  }
  const int count = static_cast<int>(palettes.size());
  for (int columns = 2; columns <= count; ++columns) {
    // Each column filled in order up to an even share of the height.
    const int share = std::max(tallest, (total + columns - 1) / columns);
    for (QToolBar* b : palettes)
      if (toolBarBreak(b)) removeToolBarBreak(b);
    int height = 0, used = 1;
    for (QToolBar* b : palettes) {
      const int h = b->isHidden() ? 0 : b->sizeHint().height();
      if (height > 0 && h > 0 && height + h > share && used < columns) {
        addToolBarBreak(Qt::LeftToolBarArea);
        height = 0;
        ++used;
      }
      addToolBar(Qt::LeftToolBarArea, b);
      height += h;
    }
    if (fits()) return;
  }
}

void CMainFrame::RefreshPaletteHover(bool pointerInView) {
  QWidget* under = pointerInView ? nullptr : QApplication::widgetAt(QCursor::pos());
  bool cleared = false;
  for (QToolButton* button : findChildren<QToolButton*>()) {
    if (!button->objectName().startsWith(QLatin1String("paletteButton"))) continue;
    const bool hovered = button == under && button->isVisible() && QApplication::activeModalWidget() == nullptr;
    if (button->testAttribute(Qt::WA_UnderMouse) == hovered) continue;
    button->setAttribute(Qt::WA_UnderMouse, hovered);
    button->update();
    cleared = cleared || !hovered;
  }
  // The button's description goes with its frame, and the guidance shows
  // again.
  if (cleared) statusBar()->clearMessage();
}

namespace {

// The pointer in the view: a palette button it left while a dialog or a
// menu was over it may still think the pointer on it.
class ViewPointerWatch : public QObject {
 public:
  ViewPointerWatch(QObject* parent, std::function<void()> refresh)
      : QObject(parent), refresh_(std::move(refresh)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonPress)
      refresh_();
    return false;
  }

 private:
  std::function<void()> refresh_;
};

}  // namespace

void CMainFrame::WatchPaletteHover() {
  if (view_ == nullptr) return;
  auto* watch = new ViewPointerWatch(this, [this] { RefreshPaletteHover(true); });
  view_->viewport()->installEventFilter(watch);
}

void CMainFrame::WatchPalettesFit() {
  auto* watch = new PaletteFitWatch(this, [this] { FitPalettesToScreen(); });
  for (const std::vector<int>& column : sq5::FrameDefaultBarLayout().left)
    for (int id : column)
      if (QToolBar* b = bar(id)) b->installEventFilter(watch);
  if (QToolBar* b = bar(sq5::kBarDigitizer)) b->installEventFilter(watch);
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
        connect(button, &QPushButton::clicked, this, [this, id] { OnBarButton(id, false); });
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
      label(30018); AddField(body, row, 955, 70); label(30019);
      {
        // The offset "(x, y)" is read whole, up to four digits before the
        // point on both axes and a sign.
        QLineEdit* offset = AddField(body, row, 954, 70);
        offset->setFixedWidth(
            offset->fontMetrics().horizontalAdvance(QStringLiteral("(-0000.000, -0000.000)")) + 16);
      }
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
  for (const sq5::DialogBarLayout& entry : sq5::DialogBarTable()) {
    auto* dialogBar = new QToolBar(BarCaption(entry.captionIndex), this);
    dialogBar->setObjectName(QStringLiteral("Bar%1").arg(entry.barId, 0, 16));
    dialogBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    dialogBar->addWidget(BuildDialogBarBody(entry.templateId, dialogBar));
    bars_[entry.barId] = dialogBar;
  }
}

void CMainFrame::BuildStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  messagePane_ = new QLabel(statusBar());
  messagePane_->setObjectName(QStringLiteral("pane0"));
  statusBar()->addWidget(messagePane_, 1);
  // The indicators kana, caps lock, num lock and scroll lock; kana only in
  // the Japanese program (a lock of the Japanese keyboards).
  int pane = 1;
  for (int id : {59142, 59137, 59138, 59139}) {
    if (id == 59142 && sq5::ActiveLanguageLibrary().language() != "JPN") {
      ++pane;
      continue;
    }
    std::string text;
    sq5::ActiveLanguageLibrary().LoadString(id, &text);
    std::string utf8;
    sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
    auto* indicator = new QLabel(QString::fromStdString(utf8), statusBar());
    indicator->setObjectName(QStringLiteral("pane%1").arg(pane++));
    indicator->setEnabled(false);
    statusBar()->addPermanentWidget(indicator);
  }
  subscriptions_.push_back(sq5::Subscribe(sq5::Notice::ToolChanged, [this](const sq5::Notification& n) {
    if (n.part != sq5::kPromptShown) return;
    std::string utf8;
    sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), sq5::PromptText(n.value), &utf8);
    ShowStatusText(QString::fromStdString(utf8));
  }));
}
