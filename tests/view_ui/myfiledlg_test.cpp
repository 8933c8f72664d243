// The program's file dialog: the typed name follows the chosen file type,
// the first extension of a type of several is reported, and the device
// panel holds one device at a time.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "tests/view_ui/frame_fixture.h"
#include "app/document_globals.h"
#include "view/ui/myfiledlg.h"

namespace {

class MyFileDlgTest : public sq5_test::FrameFixture {};

TEST_F(MyFileDlgTest, NameFollowsTheTypeAndThePanelHoldsOneDevice) {
  const QStringList filters = {QStringLiteral("Vector (*.VDT)"), QStringLiteral("DXF (*.DXF)"),
                               QStringLiteral("Patterns (*.VRD *.VR2 *.SQD)")};
  MYFILEDLG dialog(nullptr, false, QString::fromStdString(folder.string()), filters);
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(QStringLiteral("ABC.VDT"));
  dialog.OnTypeChange(filters[1]);
  EXPECT_EQ(name->text(), QStringLiteral("ABC.DXF"));
  dialog.OnTypeChange(filters[2]);
  EXPECT_EQ(name->text(), QStringLiteral("ABC.SQD"));
  EXPECT_EQ(dialog.GetFileExt(), QStringLiteral("VRD"));
  name->setText(QString());
  dialog.OnTypeChange(filters[1]);
  EXPECT_EQ(name->text(), QString());

  g_CurrentMedium = 0;
  auto* hd = dialog.findChild<QPushButton*>(QStringLiteral("ctl539"));
  auto* fd = dialog.findChild<QPushButton*>(QStringLiteral("ctl543"));
  ASSERT_NE(hd, nullptr);
  ASSERT_NE(fd, nullptr);
  hd->click();
  EXPECT_EQ(g_CurrentMedium, 1);
  fd->click();
  EXPECT_EQ(g_CurrentMedium, 2);
  EXPECT_FALSE(hd->isChecked());
  fd->click();
  EXPECT_EQ(g_CurrentMedium, 0);
  // The media card is a device of the panel too (medium 4).
  auto* media = dialog.findChild<QPushButton*>(QStringLiteral("ctl549"));
  ASSERT_NE(media, nullptr);
  EXPECT_FALSE(media->text().isEmpty());
  hd->click();
  media->click();
  EXPECT_EQ(g_CurrentMedium, 4);
  EXPECT_FALSE(hd->isChecked());
}

}  // namespace
