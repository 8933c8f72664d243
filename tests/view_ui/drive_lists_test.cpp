// The drive lists of the media read and write dialogs show each letter with
// the folder it stands for, as the device settings do, in a list wide
// enough for the folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <memory>

#include "machinedata/device_files.h"
#include "machinedata/ui/machine_data_dialogs.h"
#include "tests/view_ui/frame_fixture.h"

namespace drive_lists_test {
namespace {

class DriveListsTest : public sq5_test::FrameFixture {};

TEST_F(DriveListsTest, MediaDialogsListTheDrivesWithTheirFolders) {
  MakeFrame();
  const QString folder = QStringLiteral("/home/operator/patterns/media-card-slot-1");
  ASSERT_TRUE(WriteProfileString("DRIVES", "B", folder.toLocal8Bit().constData()));
  ASSERT_TRUE(WriteProfileString("DRIVES", "C", ""));
  std::unique_ptr<QDialog> dialogs[] = {
      std::make_unique<sq5::MachineDataReadDialog>(frame.get(), sq5::kDeviceMedia),
      std::make_unique<sq5::MachineDataWriteDialog>(frame.get(), sq5::kDeviceMedia)};
  for (auto& dialog : dialogs) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    dialog->show();
    QApplication::processEvents();
    auto* drives = dialog->findChild<QComboBox*>(QStringLiteral("ctl634"));
    ASSERT_NE(drives, nullptr);
    ASSERT_EQ(drives->count(), 26);
    EXPECT_EQ(drives->itemText(1), QStringLiteral("B  ") + folder);
    EXPECT_EQ(drives->itemText(2), QStringLiteral("C"));
    // The folder is not cut: the list is as wide as the entry.
    EXPECT_GE(drives->width(), drives->fontMetrics().horizontalAdvance(drives->itemText(1)));
    dialog->reject();
  }
}

}  // namespace
}  // namespace drive_lists_test
