#include "shell/launcher.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_ids.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/notifications.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/undo.h"
#include "machinedata/device_files.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "platform/ui/dialog_registry.h"
#include "view/view_globals.h"

namespace sq5 {
QString LauncherText(int id) {
  const std::string* text = ActiveLanguageLibrary().TextUtf8("launcher", id);
  return text ? QString::fromStdString(*text) : QString();
}

int OpenPatternFileFromLauncher() {
  // The view's open command asks for the file and reads it; it leaves the
  // data-file path empty when nothing was read.
  const std::string previous = g_DataFilePath;
  g_DataFilePath[0] = '\0';
  RouteViewCommand(cmd::kFileOpen);
  if (g_DataFilePath[0] != '\0') return 0;
  previous.copy(g_DataFilePath, sizeof g_DataFilePath - 1);
  g_DataFilePath[std::min(previous.size(), sizeof g_DataFilePath - 1)] = '\0';
  return -1;
}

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
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, entry.handler);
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
  int r;
  do {
    r = sq5::OpenPatternFileFromLauncher();
  } while (r != 0 && r != 2 && r != -1);
  if (r == -1) return;  // cancelled: the launcher stays
  if (r == 2) {
    g_DeviceReadPending = 1;  // machine data for the device reader
  } else {
    // The Edit menu as after a read; nothing to undo or redo in the file
    // just opened.
    sq5::PublishEditMenuMode(2);
    ResetUndoAndRedo();
  }
  done(kChosen);
}

void BUTTON_DLG::OnMediumInput(int templateId, int medium, int device) {
  g_RepeatRead = 0;
  if (sq5::RunRegisteredDialog(templateId, this) != kCancelled) {
    g_DeviceReadPending = 1;
    done(kChosen);
    return;
  }
  if (g_PreviewState != 1) return;  // the launcher stays
  // Cancelled while a file of the medium was previewed: the medium is
  // browsed again.
  g_CurrentMedium = medium;
  g_BrowseDevice[0] = device;
  g_BrowseDevice[1] = device;
  g_BrowseResume = 0;
  g_BrowseAgain = 1;
  g_DeviceReadPending = 1;
  done(kChosen);
}

void BUTTON_DLG::OnHdInput() { OnMediumInput(181, 1, 1); }
void BUTTON_DLG::OnFdInput() { OnMediumInput(167, 2, 2); }
void BUTTON_DLG::OnMediaInput() { OnMediumInput(209, 4, 3); }

void BUTTON_DLG::OnRomInput() {
  if (sq5::RunRegisteredDialog(169, this) == kCancelled) return;
  g_DeviceReadPending = 1;
  done(kChosen);
}

void BUTTON_DLG::OnExit() {
  // Ends the process at once: the work files go, the instance locks are
  // dropped, and nothing is saved or asked.
  CleanWorkFolder();
  FreeMessageTables();
  sq5::EndApplication();
  exited_ = true;
  std::_Exit(0);
}

void BUTTON_DLG::OnHelp() { ShowHelpTopic(3001); }
