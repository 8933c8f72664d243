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
#include "view/module_state.h"
#include "view/tool_host.h"
#include "view/ui/file_filters.h"
#include "view/ui/myfiledlg.h"

namespace sq5 {

namespace {

constexpr int kMsgDxfFromDevice = 336;
constexpr int kMsgPltFromDevice = 550;
constexpr int kMsgCannotAdd = 277;

void AddSubPatternCommand(QWidget* parent) {
  QString start = QString::fromLocal8Bit(GetHdDataFolder());
  while (!start.isEmpty() && !QFileInfo(start).isDir() && start != QFileInfo(start).path())
    start = QFileInfo(start).path();
  const int keptMedium = g_CurrentMedium;
  g_CurrentMedium = 0;
  const QStringList filters = OpenDialogFilters();
  MYFILEDLG dialog(parent, true, start, filters);
  const std::string remembered = GetProfileString("WILD", "SBPTN", "1");
  if (!remembered.empty()) {
    const int index = QString::fromStdString(remembered).toInt();
    if (index >= 1 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
  }
  const bool chosen = dialog.DoModal() == 1 && !dialog.GetPathName().isEmpty();
  const int medium = g_CurrentMedium;
  g_CurrentMedium = keptMedium;
  if (!chosen) return;
  WriteProfileString("WILD", "SBPTN",
                     QString::number(filters.indexOf(dialog.selectedNameFilter()) + 1)
                         .toLocal8Bit()
                         .constData());
  const QString path = dialog.GetPathName();
  if (medium != 0) {
    // Drawings and plots are read from files only; a pattern number typed
    // for a device is not read as a sub-pattern.
    const QString ext = QFileInfo(path).suffix().toUpper();
    HostMessage(ext == QStringLiteral("DXF")   ? kMsgDxfFromDevice
                : ext == QStringLiteral("PLT") ? kMsgPltFromDevice
                                               : kMsgCannotAdd);
    return;
  }
  AddSubPattern(path.toLocal8Bit().toStdString());
}

}  // namespace

void RegisterSubPatternCommand(QWidget* parent) {
  QPointer<QWidget> owner(parent);
  RegisterCommandHandler(cmd::kAddSubPattern, [owner] { AddSubPatternCommand(owner.data()); });
}

}  // namespace sq5
