/*
 * Shows a modal start dialog until the user picks how to begin. The handlers for new, open and
 * device input run a registered dialog or route a view command, leave the outcome in globals such
 * as g_NewPattern and g_DeviceReadPending, then close the launcher with kChosen. A cancelled
 * choice returns without done(), so the same launcher stays up.
 */
#include "app/ui/launcher.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>

#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/settings.h"
#include "app/startup.h"
#include "view/command_router.h"
#include "view/ui/dialog_registry.h"
#include "view/view_globals.h"

namespace sq5 {

QString LauncherText(int id) {
  const std::string* text = ActiveLanguageLibrary().TextUtf8("launcher", id);
  return text ? QString::fromStdString(*text) : QString();
}

// Any result but kChosen, such as Escape, builds a fresh launcher, so dismissing it does not get
// past this loop.
int RunLauncherLoop(QWidget* parent) {
  for (;;) {
    BUTTON_DLG launcher(parent);
    const int result = launcher.exec();
    if (launcher.exited()) return 1;
    if (result == BUTTON_DLG::kChosen) return 0;
  }
}

}  // namespace sq5

BUTTON_DLG::BUTTON_DLG(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BUTTON_DLG"));
  setWindowTitle(sq5::LauncherText(0));
  auto* layout = new QVBoxLayout(this);
  for (int line : {1, 2}) {
    auto* label = new QLabel(sq5::LauncherText(line), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  const struct { int id; void (BUTTON_DLG::*handler)(); } buttons[] = {
      {394, &BUTTON_DLG::OnNew},       {397, &BUTTON_DLG::OnOpen},
      {562, &BUTTON_DLG::OnHdInput},   {564, &BUTTON_DLG::OnFdInput},
      {566, &BUTTON_DLG::OnMediaInput}, {568, &BUTTON_DLG::OnRomInput},
      {453, &BUTTON_DLG::OnExit},      {457, &BUTTON_DLG::OnHelp}};
  int index = 0;
  for (const auto& entry : buttons) {
    auto* button = new QPushButton(sq5::LauncherText(entry.id), this);
    button->setObjectName(QStringLiteral("button%1").arg(entry.id));
    button->setMinimumSize(160, 64);
    // Buttons in a QDialog are auto-default otherwise, and Enter would press one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, entry.handler);
    // Fills two columns row by row: index 5 (id 568) lands in row 2, column 1.
    grid->addWidget(button, index / 2, index % 2);
    ++index;
  }
}

void BUTTON_DLG::OnNew() {
  if (sq5::RunRegisteredDialog(165, this) != 1) return;  // the launcher stays
  g_NewPattern = 1;
  done(kChosen);
}

void BUTTON_DLG::OnOpen() {
  // Emptied first because a path found here after the command is the only sign that a file was
  // chosen.
  g_DataFilePath[0] = '\0';
  sq5::RouteViewCommand(57601);
  if (g_DataFilePath[0] == '\0') return;  // cancelled: the launcher stays
  g_UndoAvailable = 0;
  g_RedoAvailable = 0;
  done(kChosen);
}

void BUTTON_DLG::OnMediumInput(int templateId) {
  // Only result 2 counts as cancelled; any other marks a device read as pending.
  if (sq5::RunRegisteredDialog(templateId, this) == 2) return;
  g_DeviceReadPending = 1;
  done(kChosen);
}

void BUTTON_DLG::OnHdInput() { OnMediumInput(181); }
void BUTTON_DLG::OnFdInput() { OnMediumInput(167); }
void BUTTON_DLG::OnMediaInput() { OnMediumInput(209); }
void BUTTON_DLG::OnRomInput() { OnMediumInput(169); }

void BUTTON_DLG::OnExit() {
  // Ends the process at once: the work files go, the instance locks are
  // dropped, and nothing is saved or asked.
  CleanWorkFolder();
  FreeMessageTables();
  sq5::EndApplication();
  exited_ = true;
  // Skips static destructors and atexit handlers, so cleanup has to come before it.
  std::_Exit(0);
}

void BUTTON_DLG::OnHelp() { ShowHelpTopic(3001); }
