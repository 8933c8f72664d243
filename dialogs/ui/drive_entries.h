// The drive lists of the device settings and of the media read and write
// dialogs: each letter with the folder [DRIVES] maps it to, in a list wide
// enough for a real folder.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

class QComboBox;

namespace sq5 {

// "B  /media/floppy": the drive letter of `index` (0 for A) and the folder
// it stands for; a letter without a folder stands alone.
QString DriveEntry(int index, const std::string& folder);
// The 26 drives A to Z as the lists show them, with the folders [DRIVES]
// gives them now.
QStringList DriveEntries();
// A drive list shows some 40 characters of an entry (the letter and a
// folder of a usual length) and opens as wide as its longest entry, within
// the screen.
void FitDriveList(QComboBox* list);

}  // namespace sq5
