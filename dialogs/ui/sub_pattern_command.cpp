/*
 * Lets the user pick a sub-pattern file or a pattern on a device and passes it to the editing
 * core. The dialog reports a chosen device through the global current medium, which is therefore
 * set to 0 before the dialog and put back after it.
 */
#include "dialogs/ui/sub_pattern_command.h"

#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "app/command_ids.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "editing/sub_pattern.h"
#include "view/command_router.h"
#include "app/document_globals.h"
#include "view/tool_host.h"
#include "view/ui/file_filters.h"
#include "view/ui/myfiledlg.h"

namespace sq5 {

namespace {

void AddSubPatternCommand(QWidget* parent) {
  QString start = QString::fromLocal8Bit(GetHdDataFolder());
  // Climbs to the nearest existing folder and stops at the root, where path() no longer changes.
  while (!start.isEmpty() && !QFileInfo(start).isDir() && start != QFileInfo(start).path())
    start = QFileInfo(start).path();
  const int keptMedium = g_CurrentMedium;
  g_CurrentMedium = 0;
  const QStringList filters = OpenDialogFilters();
  MYFILEDLG dialog(parent, true, start, filters);
  const std::string remembered = GetProfileString("WILD", "SBPTN", "1");
  if (!remembered.empty()) {
    // The stored filter number counts from 1. Text that is no number reads as 0 and leaves the
    // dialog's first choice.
    const int index = QString::fromStdString(remembered).toInt();
    if (index >= 1 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
  }
  const bool chosen = dialog.DoModal() == 1 && !dialog.GetPathName().isEmpty();
  const int medium = g_CurrentMedium;
  // Restored before the cancel test, so a cancelled dialog leaves the medium unchanged too.
  g_CurrentMedium = keptMedium;
  if (!chosen) return;
  WriteProfileString("WILD", "SBPTN",
                     QString::number(filters.indexOf(dialog.selectedNameFilter()) + 1)
                         .toLocal8Bit()
                         .constData());
  const QString path = dialog.GetPathName();
  // A device chosen on the dialog's panel: the pattern number typed as the
  // file name is read from that device.
  if (medium != 0) {
    AddSubPattern(path.section('/', -1).toLocal8Bit().toStdString(), medium);
    return;
  }
  AddSubPattern(path.toLocal8Bit().toStdString());
}

}  // namespace

void RegisterSubPatternCommand(QWidget* parent) {
  QPointer<QWidget> owner(parent);
  // The QPointer turns null if the view is destroyed first; the dialog then opens without a
  // parent.
  RegisterCommandHandler(cmd::kAddSubPattern, [owner] { AddSubPatternCommand(owner.data()); });
}

}  // namespace sq5
