#include "view/ui/preview_bar.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "app/message_tables.h"
#include "platform/resource_bundle.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/ui/frame_controls.h"

namespace sq5 {
namespace {

QString BarText(int id) {
  const std::string* text = ActiveLanguageLibrary().TextUtf8("dialogs", id);
  return text ? QString::fromStdString(*text) : QString();
}

// How often the enable states follow the list while the bar is shown.
constexpr int kUpdateIntervalMs = 200;

}  // namespace

PreviewBar::PreviewBar(int templateId, QWidget* parent)
    : QWidget(parent), templateId_(templateId) {
  setObjectName(QStringLiteral("PreviewBar%1").arg(templateId));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  if (templateId == kPreviewBrowseBar) {
    AddButton(kBtnPreviewOpen, kTextBrowseOpen);
    AddButton(kBtnPreviewPrev, kTextBrowsePrev);
    AddButton(kBtnPreviewNext, kTextBrowseNext);
    AddButton(kBtnPreviewBack, kTextBrowseBack);
  } else {
    AddButton(kBtnPreviewOpen, kTextOpenOk);
    AddButton(kBtnPreviewBack, kTextOpenBack);
  }
  layout->addStretch(1);
  idle_ = new QTimer(this);
  idle_->setInterval(kUpdateIntervalMs);
  connect(idle_, &QTimer::timeout, this, &PreviewBar::UpdateButtons);
  idle_->start();
  UpdateButtons();
}

QPushButton* PreviewBar::Button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void PreviewBar::AddButton(int id, int textId) {
  auto* button = new QPushButton(BarText(textId), this);
  button->setObjectName(QStringLiteral("ctl%1").arg(id));
  layout()->addWidget(button);
  buttons_[id] = button;
  connect(button, &QPushButton::clicked, this, [this, id] {
    // The command may take the bar away (Open, Back) and run a dialog
    // meanwhile, in whose event loop the bar is deleted.
    const QPointer<PreviewBar> alive(this);
    RouteViewCommand(id);
    if (alive) UpdateButtons();
  });
}

void PreviewBar::UpdateButtons() {
  for (auto& [id, button] : buttons_) button->setEnabled(PreviewButtonEnabled(id));
  // A focused control that cannot take input hands the focus on, as a Tab
  // key press would.
  QWidget* focused = focusWidget();
  if (focused != nullptr && (!focused->isVisible() || !focused->isEnabled()))
    focusNextChild();
}

PreviewBar* OpenPreviewBar(int templateId, QWidget* frame) {
  Provided<FrameControls>().HoldForPreview(true);
  auto* window = qobject_cast<QMainWindow*>(frame);
  if (window == nullptr) {
    // No main window (a test's bare widget): a window of its own.
    auto* bar = new PreviewBar(templateId, frame);
    bar->setWindowFlags(Qt::Tool);
    bar->show();
    return bar;
  }
  auto* line = new QToolBar(window);
  line->setObjectName(QStringLiteral("PreviewToolBar%1").arg(templateId));
  line->setMovable(false);
  line->setFloatable(false);
  line->setAllowedAreas(Qt::TopToolBarArea);
  auto* bar = new PreviewBar(templateId, line);
  line->addWidget(bar);
  window->addToolBarBreak(Qt::TopToolBarArea);
  window->addToolBar(Qt::TopToolBarArea, line);
  line->show();
  return bar;
}

void ClosePreviewBar(PreviewBar* bar) {
  if (bar == nullptr) return;
  Provided<FrameControls>().HoldForPreview(false);
  bar->hide();
  auto* line = qobject_cast<QToolBar*>(bar->parentWidget());
  if (auto* window = line != nullptr ? qobject_cast<QMainWindow*>(line->parentWidget()) : nullptr) {
    // The line goes with its bar (deleted later: the bar's own click may
    // be what closes it).
    window->removeToolBar(line);
    line->deleteLater();
    return;
  }
  bar->deleteLater();
}

}  // namespace sq5
