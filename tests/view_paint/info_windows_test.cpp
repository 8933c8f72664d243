// The information windows take their caption, labels and buttons from the
// language bundle in use, and show value texts in that bundle's code page.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "app/message_tables.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "platform/temp_dir.h"
#include "resources/qres_writer.h"
#include "view/ui/info_texts.h"
#include "view/ui/info_windows.h"

namespace {

// Loads a bundle holding the real dialog texts of one language folder.
class InfoWindowTexts : public ::testing::Test {
 protected:
  void TearDown() override {
    sq5::ActiveLanguageLibrary().Unload();
    sq5::SetCurrentUiCodePage(sq5::kCodePageJapanese);
  }
  void Use(const std::string& folder, int codePage) {
    const std::string table = sq5test::ReadText(std::string(SQ5_SOURCE_DIR) + "/resources/" +
                                                folder + "/dialogs/infowindows.txt");
    ASSERT_FALSE(table.empty()) << folder;
    const std::string path = dir_.File(folder + ".rcc");
    sq5test::WriteBytes(path, sq5test::BuildQres(
                                  {{"bundle.txt", "codepage\t" + std::to_string(codePage) + "\n"},
                                   {"dialogs/infowindows.txt", table}}));
    std::string error;
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(path, &error)) << error;
    sq5::SetCurrentUiCodePage(codePage);
  }
  static QString Bundle(int id) {
    const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", id);
    return text ? QString::fromStdString(*text) : QString("<missing %1>").arg(id);
  }
  sq5test::TempDir dir_;
};

TEST_F(InfoWindowTexts, EnglishLabelsComeFromTheBundle) {
  ASSERT_NE(qApp, nullptr);
  Use("eng", sq5::kCodePageJapanese);
  ELMINF_DLG element(nullptr);
  EXPECT_EQ(element.windowTitle(), "Element Information");
  EXPECT_EQ(element.Label(655), "Sewing kind");
  EXPECT_EQ(element.Label(674), "Shape points");
  EXPECT_EQ(element.CloseText(), "Close");
  MCNINF_DLG command(nullptr, 0);
  EXPECT_EQ(command.windowTitle(), "Machine Command Information");
  EXPECT_EQ(command.Label(678), "Kind");
  EXPECT_EQ(command.Label(676), "Parameter value 1");
  EXPECT_EQ(command.Label(680), "Parameter value 2");
  EXPECT_EQ(command.ButtonText(), "Close");
  // Without a dialog-title table the change button keeps the bundle's label.
  MCNINF_DLG change(nullptr, 1);
  EXPECT_EQ(change.ButtonText(), "Edit");
  EXPECT_FALSE(change.ButtonEnabled());
}

// Every language: each label sits beside its value control, and value texts
// in the bundle's code page (GBK for Chinese) show as the same characters.
TEST_F(InfoWindowTexts, EveryLanguageFillsEveryLabel) {
  ASSERT_NE(qApp, nullptr);
  const struct { const char* folder; int codePage; } languages[] = {
      {"jpn", sq5::kCodePageJapanese}, {"eng", sq5::kCodePageJapanese},
      {"chi", sq5::kCodePageChinese}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.folder);
    Use(language.folder, language.codePage);
    ELMINF_DLG element(nullptr);
    EXPECT_EQ(element.windowTitle(), Bundle(sq5::kElementInfoCaption));
    for (size_t i = 0; i < std::size(sq5::kElementInfoControls); ++i) {
      EXPECT_EQ(element.Label(sq5::kElementInfoControls[i]), Bundle(sq5::kElementInfoLabels[i]));
      EXPECT_FALSE(element.Label(sq5::kElementInfoControls[i]).isEmpty());
    }
    EXPECT_EQ(element.CloseText(), Bundle(sq5::kElementInfoClose));
    MCNINF_DLG command(nullptr, 0);
    EXPECT_EQ(command.windowTitle(), Bundle(sq5::kCommandInfoCaption));
    for (size_t i = 0; i < std::size(sq5::kCommandInfoControls); ++i)
      EXPECT_EQ(command.Label(sq5::kCommandInfoControls[i]), Bundle(sq5::kCommandInfoLabels[i]));
    EXPECT_EQ(command.ButtonText(), Bundle(sq5::kCommandInfoClose));
    const std::string* multibyte =
        sq5::ActiveLanguageLibrary().Text("dialogs", sq5::kElementInfoLabels[0]);
    ASSERT_NE(multibyte, nullptr);
    element.SetTexts({{655, *multibyte}});
    EXPECT_EQ(element.Text(655), Bundle(sq5::kElementInfoLabels[0]));
    sq5::ActiveLanguageLibrary().Unload();
  }
}

}  // namespace
