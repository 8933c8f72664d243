// The parameter dialogs with the real bundles: every text of every control
// is there and fits, OK and Cancel reach the globals through the field
// rules, and one screenshot per dialog family and language is written.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "dialogs/ui/attribute_dlgs.h"
#include "dialogs/ui/change_dlgs.h"
#include "dialogs/ui/dialog_commands.h"
#include "dialogs/ui/irokae_dlg.h"
#include "dialogs/ui/limit_dlgs.h"
#include "dialogs/ui/nui_dlg.h"
#include "dialogs/ui/operation_dlgs.h"
#include "dialogs/ui/position_dlgs.h"
#include "platform/message_box.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "platform/ui/dialog_registry.h"
#include "view/view_globals.h"

// Font fallback for the Japanese and Chinese texts keeps a fontconfig
// cache the library never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

QApplication* App() {
  static int argc = 1;
  static char name[] = "dialogs_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class DialogsUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    folder_ = fs::temp_directory_path() /
              ("sq5_dialogs_ui_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    savedProfile_ = GetProfileName();
    SetProfileName((folder_ / "SQ-5v5.INI").string());
    model_.maxSewSpeed = 3000;
    model_.resolution = 0.1f;
    savedTable_ = g_ModelTable;
    savedCount_ = g_ModelCount;
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_MinSewPitch = 100;
    g_MaxSewPitch = 12700;
    g_MinFeedPitch = 100;
    g_MaxFeedPitch = 20000;
    g_MaxSewSpeed = 3000;
    g_PitchNormal = 2000;
    g_PitchFeed = 2400;
    g_PitchZigzag = g_PitchStaggered = 2000;
    g_WidthZigzag = g_WidthStaggered = 10000;
    g_PitchSatin = g_PitchTatami = g_PitchHorizontalZigzag = 500;
    g_CornerRadius = 5000;
    g_FeedSpeedDefault = 50;
    g_ActiveTensionBaseMax = 200;
    g_ActiveTension2BaseMin = -50;
    g_ActiveTension2BaseMax = 50;
    g_PresserHeightBaseMax = 99;
    g_PltP1 = {-2000000, -2000000};
    g_PltP2 = {2000000, 2000000};
    sq5::ResetCurrentSettingBlock();
    previousBox_ = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string&, int) {
          std::string utf8;
          sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
          boxes.push_back(utf8);
          return static_cast<int>(sq5::kIdOk);
        });
  }
  void TearDown() override {
    sq5::SetMessageBoxHandler(previousBox_);
    SetProfileName(savedProfile_);
    g_ModelTable = savedTable_;
    g_ModelCount = savedCount_;
    fs::remove_all(folder_);
  }

  void LoadBundle(const char* language) {
    sq5::ResetMessageTables();
    std::string error;
    const std::string path = std::string(SQ5_BINARY_DIR "/bin/SQ-5_") + language + ".rcc";
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(path, &error)) << error;
    sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
    ASSERT_EQ(LoadMessageTables(), 0);
    language_ = language;
  }

  // Every visible text is there, in a font that has its glyphs, and fits
  // its control; then the dialog is saved as <name>_<language>.png.
  void CheckAndShoot(QWidget* dialog, const char* name) {
    dialog->show();
    dialog->adjustSize();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->windowTitle().isEmpty()) << name;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
      if (!child->isVisible()) continue;
      QString text;
      int room = child->width();
      if (auto* label = qobject_cast<QLabel*>(child)) {
        text = label->text();
      } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
        text = button->text();
        if (qobject_cast<QRadioButton*>(child) != nullptr || child->inherits("QCheckBox"))
          room -= 18;  // the indicator
        if (child->objectName() == QLatin1String("up") ||
            child->objectName() == QLatin1String("down"))
          continue;
        EXPECT_FALSE(text.isEmpty()) << name << " " << child->objectName().toStdString();
      } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
        EXPECT_FALSE(group->title().isEmpty()) << name;
        continue;
      } else {
        continue;
      }
      if (text.trimmed().isEmpty()) continue;
      const QFontMetrics metrics = child->fontMetrics();
      for (const QChar c : text)
        EXPECT_TRUE(metrics.inFont(c)) << name << " missing glyph in " << text.toStdString();
      EXPECT_LE(metrics.horizontalAdvance(text), room + 2)
          << name << " " << language_.toStdString() << " text does not fit: " << text.toStdString();
    }
    QDir().mkpath(QStringLiteral(SQ5_SCREENSHOT_DIR));
    const QString file =
        QStringLiteral(SQ5_SCREENSHOT_DIR "/%1_%2.png").arg(QLatin1String(name), language_);
    EXPECT_TRUE(dialog->grab().save(file)) << file.toStdString();
  }

  // Runs a registered dialog by id with a script acting on it.
  int RunRegistered(int id, const std::function<void(QWidget*)>& script) {
    bool ran = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr || ran) return;
      ran = true;
      script(dialog);
    });
    watch.start(10);
    const int result = sq5::RunRegisteredDialog(id, nullptr);
    EXPECT_TRUE(ran);
    return result;
  }

  static void Click(QWidget* dialog, const char* control) {
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(control));
    ASSERT_NE(button, nullptr) << control;
    button->click();
  }
  static QLineEdit* EditOf(QWidget* dialog, int control) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(control));
  }

  std::vector<std::string> boxes;
  QString language_;

 private:
  fs::path folder_;
  std::string savedProfile_;
  MachineModelRecord model_{};
  MachineModelRecord* savedTable_ = nullptr;
  int savedCount_ = 0;
  sq5::MessageBoxHandler previousBox_;
};

const char* const kLanguages[] = {"JPN", "ENG", "CHI"};

TEST_F(DialogsUiTest, EveryDialogShowsCompleteTextsInEachLanguage) {
  for (const char* language : kLanguages) {
    LoadBundle(language);
    {
      NUI_DLG dialog;
      CheckAndShoot(&dialog, "sewing_conditions");
    }
    {
      IROKAE_DLG dialog;
      CheckAndShoot(&dialog, "display_colours");
    }
    {
      DEL_DLG dialog;
      CheckAndShoot(&dialog, "operations_delete");
    }
    {
      EDI_DLG dialog;
      CheckAndShoot(&dialog, "operations_edit_size");
    }
    {
      HRI_DLG dialog;
      CheckAndShoot(&dialog, "operations_needle_order");
    }
    {
      YSO_DLG dialog;
      CheckAndShoot(&dialog, "operations_element_order");
    }
    {
      PAT_DLG dialog;
      CheckAndShoot(&dialog, "operations_management");
    }
    {
      SB_TUN_DLG dialog;
      CheckAndShoot(&dialog, "attributes_normal");
    }
    {
      SB_ZIG_DLG dialog;
      CheckAndShoot(&dialog, "attributes_zigzag");
    }
    {
      SB_SAT_DLG dialog;
      CheckAndShoot(&dialog, "attributes_satin");
    }
    {
      SB_RTT_DLG dialog;
      CheckAndShoot(&dialog, "attributes_tatami");
    }
    {
      SB_CHID_DLG dialog;
      CheckAndShoot(&dialog, "attributes_staggered");
    }
    {
      SB_SUIZIG_DLG dialog;
      CheckAndShoot(&dialog, "attributes_horizontal_zigzag");
    }
    {
      SB_GYA_DLG dialog;
      CheckAndShoot(&dialog, "attributes_back_tack");
    }
    {
      SB_TAJYUNUI_DLG dialog;
      CheckAndShoot(&dialog, "attributes_multiple");
    }
    {
      SB_OFFSET_DLG dialog;
      CheckAndShoot(&dialog, "attributes_offset");
    }
    {
      SB_KROKR_DLG dialog;
      CheckAndShoot(&dialog, "attributes_feed");
    }
    {
      SB_REPEAT_DLG dialog;
      CheckAndShoot(&dialog, "attributes_repeat");
    }
    {
      SB_CORN_DLG dialog;
      CheckAndShoot(&dialog, "attributes_corner");
    }
    g_DialogInputs = {};
    g_DialogInputs.elementKind = 1;  // a feed: every pitch row
    {
      SB_PIT_DLG dialog;
      CheckAndShoot(&dialog, "changes_pitch");
    }
    {
      SB_SOK_DLG dialog;
      CheckAndShoot(&dialog, "changes_speed");
    }
    {
      SB_KARA_DLG dialog;
      CheckAndShoot(&dialog, "changes_feed_speed");
    }
    {
      SB_HOTI_DLG dialog;
      CheckAndShoot(&dialog, "changes_needle_speed");
    }
    g_DialogInputs.elementKind = 3;
    {
      SB_TYPE1_DLG dialog;
      CheckAndShoot(&dialog, "changes_kind");
    }
    {
      SB_KEI_DLG dialog;
      CheckAndShoot(&dialog, "changes_shape_kind");
    }
    {
      SB_PFAT_DLG dialog;
      CheckAndShoot(&dialog, "changes_perforation");
    }
    {
      SB_ACTIVE_DLG dialog;
      CheckAndShoot(&dialog, "positions_five");
    }
    {
      JYO_DLG dialog;
      CheckAndShoot(&dialog, "limits_pitch");
    }
    {
      KRP_DLG dialog;
      CheckAndShoot(&dialog, "limits_clamp");
      // A model without clamp reversal: only Cancel closes.
      EXPECT_FALSE(dialog.Radio(382)->isEnabled());
      EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("ctl1"))->isEnabled());
    }
    {
      SB_STOP_DLG dialog;
      CheckAndShoot(&dialog, "positions_four");
    }
    {
      SB_KARASPEED_DLG dialog;
      CheckAndShoot(&dialog, "positions_feed");
    }
    {
      SB_NIUSPEED_DLG dialog;
      CheckAndShoot(&dialog, "positions_speed");
    }
    {
      SB_MESKUDO_DLG dialog;
      CheckAndShoot(&dialog, "positions_knife");
    }
    {
      SB_ISEKOMI_DLG dialog;
      CheckAndShoot(&dialog, "positions_easing");
    }
  }
}

TEST_F(DialogsUiTest, PositionDialogsOpenByCommandAndStoreTheRadio) {
  LoadBundle("JPN");
  sq5::RegisterParameterDialogs();
  for (const sq5::PositionDialogEntry& entry : sq5::PositionDialogs()) {
    g_CommandInsertPosition = 0;
    const int result = RunRegistered(entry.command, [&](QWidget* dialog) {
      EXPECT_EQ(dialog->objectName().toStdString(), entry.className);
      EXPECT_EQ(dialog->windowTitle(), sq5::DialogText(entry.captionId));
      const std::vector<sq5::PositionRadio> radios = sq5::PositionRadios(entry.layout);
      auto* last = dialog->findChild<QRadioButton*>(
          QStringLiteral("ctl%1").arg(radios.back().control));
      ASSERT_NE(last, nullptr) << entry.className;
      last->setChecked(true);
      Click(dialog, "ctl1");
    });
    EXPECT_EQ(result, 1) << entry.className;
    const int last = static_cast<int>(sq5::PositionRadios(entry.layout).size()) - 1;
    if (entry.layout == sq5::PositionLayout::Easing) {
      EXPECT_EQ(g_EasingOption, 1);
      EXPECT_EQ(g_CommandInsertPosition, 0);
    } else {
      EXPECT_EQ(g_CommandInsertPosition, last) << entry.className;
    }
  }
  // Cancel leaves the position the opener set.
  g_CommandInsertPosition = 0;
  EXPECT_EQ(RunRegistered(sq5::cmd::kStop, [&](QWidget* dialog) {
              dialog->findChild<QRadioButton*>(QStringLiteral("ctl388"))->setChecked(true);
              Click(dialog, "ctl2");
            }),
            2);
  EXPECT_EQ(g_CommandInsertPosition, 0);
  // From the perforation toolbar the external output starts after the
  // needle-point data with the feed point greyed.
  RunRegistered(sq5::cmd::kPerfExternalOutput, [&](QWidget* dialog) {
    EXPECT_FALSE(dialog->findChild<QRadioButton*>(QStringLiteral("ctl384"))->isEnabled());
    EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("ctl383"))->isChecked());
    Click(dialog, "ctl1");
  });
  EXPECT_EQ(g_CommandInsertPosition, 1);
  // The knife kind.
  RunRegistered(sq5::cmd::kKnifeDrive, [&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>(QStringLiteral("ctl383"))->setChecked(true);
    Click(dialog, "ctl1");
  });
  EXPECT_EQ(g_KnifeKind, 1);
  EXPECT_EQ(g_CommandInsertPosition, 0);
}

TEST_F(DialogsUiTest, KindChangeRunsTheNewKindsDialogAndStaysOpenOnItsCancel) {
  LoadBundle("ENG");
  g_DialogInputs = {};
  g_DialogInputs.elementKind = 4;  // zigzag
  SB_TYPE1_DLG dialog;
  dialog.show();
  EXPECT_EQ(g_NewSewingType, 0);
  EXPECT_TRUE(dialog.Radio(551)->isChecked());
  dialog.Radio(547)->setChecked(true);  // to normal sewing
  // The normal-sewing dialog opens; Cancel there keeps this one open.
  int step = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* next = qobject_cast<SB_TUN_DLG*>(QApplication::activeModalWidget());
    if (next == nullptr) return;
    if (step++ == 0) {
      next->OnCancel();
    } else {
      next->Edit(400)->setText(QStringLiteral("2.5"));
      next->OnOK();
    }
  });
  watch.start(10);
  dialog.OnOK();
  EXPECT_EQ(step, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(g_NewSewingType, 0);
  dialog.Radio(636)->setChecked(true);
  dialog.OnOK();
  EXPECT_EQ(step, 2);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(g_NewSewingType, 3);
  EXPECT_EQ(g_KeepTypeOption, 1);
  EXPECT_EQ(g_CurrentSewingPitch, 2500);

  // A point-sewing element: only the flag is shown.
  g_DialogInputs.elementKind = 2;
  SB_TYPE1_DLG point;
  point.show();
  EXPECT_FALSE(point.kindGroup()->isVisible());
  point.OnOK();
  EXPECT_EQ(g_NewSewingType, 0);
}

TEST_F(DialogsUiTest, AttributeDialogsCommitOrLeaveTheBlockAlone) {
  LoadBundle("ENG");
  sq5::RegisterParameterDialogs();
  g_DialogInputs = {};
  g_DialogInputs.offsetDefault = 100;
  // Cancel after a failed OK: the block is as before.
  const CurrentSettingBlock before = g_CurrentSettings;
  const int cancelled = RunRegistered(SB_ZIG_DLG::kTemplate, [&](QWidget* dialog) {
    EditOf(dialog, 408)->setText(QStringLiteral("13"));
    Click(dialog, "ctl1");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), EditOf(dialog, 408));
    Click(dialog, "ctl2");
  });
  EXPECT_EQ(cancelled, 2);
  EXPECT_EQ(std::memcmp(&before, &g_CurrentSettings, sizeof before), 0);
  // The multiple-sewing dialog: the offset up-down and OK.
  const int ok = RunRegistered(SB_TAJYUNUI_DLG::kTemplate, [&](QWidget* dialog) {
    EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("0.100"));
    Click(dialog->findChild<QWidget*>(QStringLiteral("ctl404")), "up");
    EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("0.200"));
    dialog->findChild<QRadioButton*>(QStringLiteral("ctl383"))->setChecked(true);
    EditOf(dialog, 408)->setText(QStringLiteral("3"));
    Click(dialog, "ctl1");
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(g_CurrentOffsetAmount, 200);
  EXPECT_EQ(g_CurrentLayerCount, 3);
  EXPECT_EQ(g_CurrentLayerType, 4);
  // Normal sewing on a shape without options: they are greyed.
  SB_TUN_DLG normal;
  EXPECT_FALSE(normal.Radio(382)->isEnabled());
  EXPECT_FALSE(normal.Edit(1322)->isEnabled());
}

TEST_F(DialogsUiTest, SewingConditionsOkFocusesTheBadFieldAndCancelChangesNothing) {
  LoadBundle("ENG");
  sq5::RegisterParameterDialogs();
  // A bad sewing pitch: the message, the focus, the dialog stays; then
  // Cancel leaves the globals and the file alone.
  const int cancelled = RunRegistered(NUI_DLG::kTemplate, [&](QWidget* dialog) {
    EditOf(dialog, 408)->setText(QStringLiteral("99"));
    Click(dialog, "ctl1");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), EditOf(dialog, 408));
    EXPECT_EQ(EditOf(dialog, 408)->selectedText(), QStringLiteral("99"));
    Click(dialog, "ctl2");
  });
  EXPECT_EQ(cancelled, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("0.100"), std::string::npos) << boxes[0];
  EXPECT_EQ(g_PitchNormal, 2000);
  EXPECT_EQ(GetProfileInt("NUI_DLG", "SEWPIT", -1), -1);

  const int ok = RunRegistered(NUI_DLG::kTemplate, [&](QWidget* dialog) {
    EditOf(dialog, 408)->setText(QStringLiteral("3"));
    // The speed up-down: the upper arrow raises by 100 up to the model's top.
    EditOf(dialog, 400)->setText(QStringLiteral("2900"));
    Click(dialog->findChild<QWidget*>(QStringLiteral("ctl404")), "up");
    EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("3000"));
    Click(dialog->findChild<QWidget*>(QStringLiteral("ctl404")), "up");
    EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("3000"));
    Click(dialog, "ctl1");
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(g_PitchNormal, 3000);
  EXPECT_EQ(GetProfileInt("NUI_DLG", "SEWPIT", -1), 3000);
  EXPECT_EQ(GetProfileInt("NUI_DLG", "SHOZON", -1), 1);
}

TEST_F(DialogsUiTest, DisplayColoursPaintFailedFieldsRed) {
  LoadBundle("JPN");
  for (int i = 0; i < kColourBandCount; ++i) {
    g_ColourBandAt[i] = {i * 10, i * 10 + 5, 0x203040};
    g_ColourBandNa[i] = {-1, -1, 0};
  }
  IROKAE_DLG dialog;
  dialog.show();
  EditOf(&dialog, 987)->setText(QStringLiteral("12"));  // overlaps band 2
  dialog.OnOK();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "入力された値が重複しています。");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(EditOf(&dialog, 988)->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(EditOf(&dialog, 982)->palette().color(QPalette::Base), QColor(Qt::white));
  EditOf(&dialog, 987)->setText(QStringLiteral("9"));
  dialog.SetRowColour(20, 1, 2, 3);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(g_ColourBandAt[0].to, 9);
  EXPECT_EQ(g_ColourBandNa[0].colour, 0x030201u);
  EXPECT_EQ(GetProfileInt("IROWAKE", "AT_S01_T", -5), 9);
}

TEST_F(DialogsUiTest, OperationDialogsCommitThroughTheirRules) {
  LoadBundle("ENG");
  g_DeleteRange = 1;
  g_DeleteKeepAbsolute = 1;
  {
    DEL_DLG dialog;
    EXPECT_TRUE(dialog.Radio(442)->isChecked());
    EXPECT_TRUE(dialog.Radio(447)->isChecked());
    dialog.Radio(445)->setChecked(true);
    dialog.Radio(450)->setChecked(true);
    dialog.OnOK();
  }
  EXPECT_EQ(g_DeleteRange, 2);
  EXPECT_EQ(g_DeleteKeepAbsolute, 0);
  {
    PAT_DLG dialog;
    dialog.show();
    dialog.SetComment(QStringLiteral("a,b"));
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.Control(400));
    dialog.SetComment(QStringLiteral("line 1\nline 2"));
    dialog.Edit(408)->setText(QStringLiteral("Ann"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 1);
  }
  EXPECT_STREQ(g_PatternComment, "line 1\nline 2");
  EXPECT_STREQ(g_CreatedBy, "Ann");
  EXPECT_EQ(g_PatternModified, 1);
  {
    // The order dialogs: Cancel and Help are inert, OK closes.
    HRI_DLG dialog;
    dialog.show();
    Click(&dialog, "ctl394");
    Click(&dialog, "ctl397");
    EXPECT_TRUE(dialog.isVisible());
    Click(&dialog, "ctl1");
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
