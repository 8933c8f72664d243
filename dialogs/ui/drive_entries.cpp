/*
 * Builds the texts of the drive lists and sizes the lists to suit them. An entry's position is its
 * drive number, so all 26 letters are listed, with or without a folder.
 */
#include "dialogs/ui/drive_entries.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

#include "app/settings.h"
#include "platform/ui/screen_fit.h"

namespace sq5 {

namespace {

// The characters of an entry a closed list shows.
constexpr int kShownCharacters = 40;

}  // namespace

QString DriveEntry(int index, const std::string& folder) {
  const QString letter(QChar('A' + index));
  return folder.empty() ? letter : letter + QStringLiteral("  ") + QString::fromLocal8Bit(folder);
}

QStringList DriveEntries() {
  QStringList entries;
  for (int i = 0; i < 26; ++i) entries << DriveEntry(i, GetDriveMountPoint(static_cast<char>('A' + i)));
  return entries;
}

void FitDriveList(QComboBox* list) {
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(kShownCharacters);
  QAbstractItemView* view = list->view();
  // The width is measured from the entries present now, so the call must be repeated after an
  // entry's text changes.
  const int widest = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 24;
  view->setMinimumWidth(std::min(widest, ScreenArea(list).width()));
}

}  // namespace sq5
