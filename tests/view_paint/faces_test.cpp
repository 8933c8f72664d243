// The faces the view's command letters and the printed page are drawn with:
// named faces that the set-up installs, taken whatever the machine's font
// set prefers (the suite also runs these tests with other preferences, see
// tests/view_paint/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>

#include "platform/resource_text.h"
#include "view/ui/faces.h"

namespace {

// A face that is missing would be replaced by whatever the font set gives,
// and the letters would change from machine to machine.
TEST(Faces, EveryNamedFaceIsInstalledAndTaken) {
  for (const QString& face : sq5::NamedFaces()) {
    EXPECT_TRUE(QFontDatabase::hasFamily(face))
        << face.toStdString() << " is not installed (run scripts/install-deps.sh)";
    QFont font(face);
    font.setPixelSize(20);
    EXPECT_EQ(QFontInfo(font).family(), face);
  }
  EXPECT_EQ(QFontInfo(sq5::CommandLetterFont()).family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(QFontInfo(sq5::CommandLetterFont()).pixelSize(), 12);
}

TEST(Faces, ThePrintFaceStandsForTheBundlesFace) {
  struct Case {
    const char* bundleFace;
    int codePage;
    const char* face;
  };
  const Case cases[] = {
      {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", sq5::kCodePageJapanese,
       "IPAGothic"},  // the Japanese bundle's face
      {"Arial", sq5::kCodePageJapanese, "Liberation Sans"},
      {" arial ", sq5::kCodePageJapanese, "Liberation Sans"},
      {"SimSun", sq5::kCodePageChinese, "WenQuanYi Micro Hei"},
      // A face the table does not know, or none: by the texts' code page.
      {"Some Face", sq5::kCodePageJapanese, "IPAGothic"},
      {"", sq5::kCodePageChinese, "WenQuanYi Micro Hei"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sq5::PrintFace(QString::fromUtf8(c.bundleFace), c.codePage).toStdString(), c.face)
        << c.bundleFace;
}

}  // namespace
