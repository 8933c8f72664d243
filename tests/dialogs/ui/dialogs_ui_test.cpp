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
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "dialogs/ui/attribute_dlgs.h"
#include "dialogs/ui/change_dlgs.h"
#include "dialogs/ui/env_dlg.h"
#include "dialogs/ui/dialog_commands.h"
#include "dialogs/ui/field_labels.h"
#include "dialogs/ui/irokae_dlg.h"
#include "dialogs/ui/limit_dlgs.h"
#include "dialogs/ui/nui_dlg.h"
#include "dialogs/ui/operation_dlgs.h"
#include "dialogs/ui/keyboard_controls.h"
#include "dialogs/ui/layer_awase_dlg.h"
#include "dialogs/ui/parameter_dlgs.h"
#include "dialogs/ui/position_dlgs.h"
#include "dialogs/ui/print_dlgs.h"
#include "dialogs/ui/sinki_dlg.h"
#include "dialogs/ui/trace_dlg.h"
#include "dialogs/ui/transform_dlgs.h"
#include "dialogs/transforms.h"
#include "app/document_dump.h"
#include "app/undo.h"
#include "editing/join_neighbours.h"
#include "editing/selection_edit.h"
#include "view/editing_services.h"
#include <cmath>
#include <cstdio>
#include "app/document.h"
#include "app/elements.h"
#include "tests/view/scripted_host.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/ui/layer_window.h"
#include "view/editor_context.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include "platform/message_box.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "platform/ui/dialog_registry.h"
#include "view/view_globals.h"
#include "tests/support/reset_all_state.h"
#include "editing/editing_tools.h"
#include "view/tool_table.h"

// Font fallback for the Japanese and Chinese texts keeps a fontconfig
// cache the library never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

// Qt allows one application object per process, so an existing one is reused and a new one is kept
// for the rest of the run. argc and argv are static because QApplication refers to them for as
// long as it lives.
QApplication* App() {
  static int argc = 1;
  static char name[] = "dialogs_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

// Gives each test its own folder and settings file, a table of one model, fixed pitch and speed
// limits, and a message handler that records the text and answers OK. Language bundles are not
// loaded in SetUp: a test that looks at texts calls LoadBundle first. Dialogs are then driven
// either directly, through OnOK and OnCancel, or through RunRegistered, which acts on them from a
// timer while they are modal.
class DialogsUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    sq5_test::ResetAllState();
    // The process id and the test name keep runs from sharing a folder. It is emptied first, since
    // tests read missing keys with a default such as -1 and an old settings file would answer with
    // its own value.
    folder_ = fs::temp_directory_path() /
              ("sq5_dialogs_ui_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    savedProfile_ = GetProfileName();
    SetProfileName((folder_ / "SQ-5v5.INI").string());
    model_.maxSewSpeed = 3000;
    model_.resolution = 0.1f;
    // The global points into the fixture, so a test can change model_ and the dialogs see it. A
    // test that installs its own table has to point this back before that table goes out of scope.
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    // Lengths are whole thousandths of a millimetre while the dialogs show millimetres with three
    // decimals: 100 is shown as 0.100, and a typed 3 is stored as 3000.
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
    // Answering at once keeps a refused OK from waiting for a user. The text is turned from the
    // bundle's code page into UTF-8 so that tests can compare it with their literals. The handler
    // holds this fixture's pointer, which is why TearDown puts the previous one back.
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
    sq5_test::ResetAllState();
    fs::remove_all(folder_);
  }

  // The steps depend on each other: the old message tables are dropped, the bundle is loaded, its
  // code page becomes the current one, and then the tables are read from it. A failed ASSERT
  // leaves just this function, so the calling test goes on after it. Dialogs must be built after
  // this call to get the new language.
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
    // The dialog has to be shown and laid out before the loop, since isVisible and width are
    // meaningful just then.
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
        // The arrow buttons of an up-down are known by their object names and left out before the
        // check for empty text.
        if (child->objectName() == QLatin1String("up") ||
            child->objectName() == QLatin1String("down"))
          continue;
        EXPECT_FALSE(text.isEmpty()) << name << " " << child->objectName().toStdString();
      } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
        // A group box has to have a title, but its width and glyphs are not measured.
        EXPECT_FALSE(group->title().isEmpty()) << name;
        continue;
      } else {
        continue;
      }
      // Blank labels are accepted, for instance those a dialog fills in later, whereas an empty
      // button has already failed above.
      if (text.trimmed().isEmpty()) continue;
      const QFontMetrics metrics = child->fontMetrics();
      for (const QChar c : text)
        EXPECT_TRUE(metrics.inFont(c)) << name << " missing glyph in " << text.toStdString();
      // Two pixels of tolerance are allowed. A radio button 120 pixels wide has 120 - 18 = 102 for
      // its text, so an advance of 104 passes and 105 fails.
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
    // The modal call below does not return until the dialog closes, so the script has to run from
    // a timer inside the dialog's own event loop. The timer polls every 10 ms until a modal widget
    // is there. ran is set before the script starts, so that events handled inside the script
    // cannot start it a second time. The script must close the dialog, or this call does not come
    // back.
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
    // Fails when the dialog closed, or did not open, before the script had its turn.
    EXPECT_TRUE(ran);
    return result;
  }

  static void Click(QWidget* dialog, const char* control) {
    // The search starts at the widget passed in, so an up-down's arrow is reached by passing the
    // up-down itself. Clicking a disabled button has no effect in Qt, so a script has to enable a
    // control before it clicks it.
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(control));
    ASSERT_NE(button, nullptr) << control;
    button->click();
  }
  static QLineEdit* EditOf(QWidget* dialog, int control) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(control));
  }

  // Holds the recorded messages as UTF-8 in the order they came. They add up over a test, so a
  // test that counts them clears the list first or allows for the earlier ones.
  std::vector<std::string> boxes;
  QString language_;
  MachineModelRecord model_{};

 private:
  fs::path folder_;
  std::string savedProfile_;
  sq5::MessageBoxHandler previousBox_;
};

// These are the endings of the bundle files, as in SQ-5_ENG.rcc, and also of the screenshot names.
const char* const kLanguages[] = {"JPN", "ENG", "CHI"};

TEST_F(DialogsUiTest, EveryDialogShowsCompleteTextsInEachLanguage) {
  for (const char* language : kLanguages) {
    // The bundle is changed before the dialogs of a round are built. Each dialog has a block of
    // its own, so it is gone before the next is made and none lives on into the next language.
    LoadBundle(language);
    {
      NUI_DLG dialog;
      CheckAndShoot(&dialog, "sewing_conditions");
    }
    {
      SINKI_DLG dialog;
      CheckAndShoot(&dialog, "new_pattern");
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
    // The kind is set before the dialogs below are built, and it is switched to 3 for the later
    // ones, which are not checked with a feed.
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
      // SetUp leaves clampReverseAvailable of the zeroed model at 0, which greys the reversing
      // radio and the OK button alike.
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

// The new-pattern dialog: the edit size shown at opening and after a model
// change, the clamp radios following the model, a refused edit size that
// keeps the dialog open, OK applying model, area and radio, and Cancel
// (394) changing nothing.
// The page set-up fits a screen 768 pixels high with its title bar and a
// task bar, in every language (it was 785 pixels high).
TEST_F(DialogsUiTest, PageSetUpFitsAScreenOf768Pixels) {
  for (const char* language : kLanguages) {
    LoadBundle(language);
    PRSET_DLG dialog;
    dialog.show();
    // A limit of 680 leaves 768 - 680 = 88 pixels for the title bar and the task bar.
    EXPECT_LE(dialog.sizeHint().height(), 680) << language;
  }
}

TEST_F(DialogsUiTest, NewPatternDialogChecksTheEditSizeAndAppliesTheModel) {
  LoadBundle("ENG");
  MachineModelRecord models[2] = {};
  const char* names[2] = {"PLAIN-1", "REV-2"};
  for (int i = 0; i < 2; ++i) {
    std::strcpy(models[i].seriesName, "UXM");
    std::strcpy(models[i].kindName, "UXM");
    std::strcpy(models[i].modelName, names[i]);
    models[i].resolution = 0.1f;
    models[i].largestPitch = 12.7f;
    models[i].maxSewSpeed = 2500;
  }
  // The order is left, top, right, bottom, with Y growing upwards, in thousandths of a millimetre.
  // The second model therefore measures 200 by 120 millimetres.
  const int32_t area[2][4] = {{-50000, 20000, 50000, -20000}, {-100000, 60000, 100000, -60000}};
  for (int i = 0; i < 2; ++i) std::copy(area[i], area[i] + 4, models[i].editArea);
  models[1].clampReverseAvailable = 1;
  g_ModelTable = models;
  g_ModelCount = 2;
  // The names match the first record, so the dialogs open on the model that has no clamp reversal
  // and the change to the second one can be seen to enable it.
  std::strcpy(g_SeriesName, "UXM");
  std::strcpy(g_ModelName, "PLAIN-1");
  // Joining the four fields in the order of kEditFields lets one comparison check their values,
  // their decimals and their order.
  const auto texts = [](QWidget* d) {
    QStringList out;
    for (int c : SINKI_DLG::kEditFields) out << EditOf(d, c)->text();
    return out.join(' ');
  };

  // An area already set is shown; a model change shows the model's.
  const int32_t typed[4] = {-1000, 2000, 3000, -4000};
  // These numbers differ from both models' areas, so a dialog that opened with a model's own size
  // would be noticed.
  std::copy(typed, typed + 4, g_EditArea);
  {
    SINKI_DLG dialog;
    EXPECT_EQ(texts(&dialog), "-1.000 2.000 3.000 -4.000");
    auto* clamp = dialog.findChild<QRadioButton*>("ctl383");
    ASSERT_NE(clamp, nullptr);
    EXPECT_FALSE(clamp->isEnabled());
    auto* list = dialog.findChild<QComboBox*>("ctl417");
    list->setCurrentIndex(1);
    EXPECT_EQ(texts(&dialog), "-100.000 60.000 100.000 -60.000");
    EXPECT_TRUE(clamp->isEnabled());
    list->setCurrentIndex(0);
    EXPECT_FALSE(clamp->isEnabled());
  }

  // Cancel: 394, nothing applied.
  g_ClampReverse = 0;
  {
    SINKI_DLG dialog;
    bool ran = false;
    // The shot fires inside DoModal's event loop. The dialog is its context object, so it cannot
    // fire once the dialog is gone.
    QTimer::singleShot(10, &dialog, [&] {
      ran = true;
      Click(&dialog, "ctl2");
    });
    // This dialog reports a cancel as 394, while the registered dialogs in the other tests return
    // 2.
    EXPECT_EQ(dialog.DoModal(), SINKI_DLG::kCancelled);
    EXPECT_TRUE(ran);
    EXPECT_EQ(std::vector<int32_t>(g_EditArea, g_EditArea + 4),
              std::vector<int32_t>(typed, typed + 4));
  }

  // A refused size keeps the dialog open with the text as typed; a good one
  // applies the second model with the reverse radio.
  {
    SINKI_DLG dialog;
    QTimer::singleShot(10, &dialog, [&] {
      // The model comes first for two reasons: it enables radio 383, which would ignore the click
      // otherwise, and it rewrites the size fields, which would wipe out a value typed before it.
      dialog.findChild<QComboBox*>("ctl417")->setCurrentIndex(1);
      dialog.findChild<QRadioButton*>("ctl383")->click();
      // The value lies right of the left edge at -100, so it is not refused for its position. The
      // text must stay as typed for the user to correct.
      EditOf(&dialog, 411)->setText("12.3456");
      dialog.OnOK();
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(EditOf(&dialog, 411)->text(), "12.3456");
      EXPECT_EQ(boxes.size(), 1u);
      EditOf(&dialog, 411)->setText("-120");  // left of upper-left X
      dialog.OnOK();
      EXPECT_TRUE(dialog.isVisible());
      // The list is not cleared in between, so the second refusal brings the count to two.
      EXPECT_EQ(boxes.size(), 2u);
      EditOf(&dialog, 411)->setText("90.5");
      dialog.OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
  }
  EXPECT_STREQ(g_ModelName, "REV-2");
  EXPECT_EQ(g_ClampReverse, 1);
  EXPECT_EQ(std::vector<int32_t>(g_EditArea, g_EditArea + 4),
            (std::vector<int32_t>{-100000, 60000, 90500, -60000}));
  // The sewing area is the size of the edit area: 90500 - (-100000) = 190500 wide and 60000 -
  // (-60000) = 120000 high.
  EXPECT_EQ(g_SewingAreaX, 190500);
  EXPECT_EQ(g_SewingAreaY, 120000);
  // The local table is about to go out of scope, so the globals go back to the fixture's model
  // first.
  g_ModelTable = &model_;
  g_ModelCount = 1;
}

TEST_F(DialogsUiTest, PositionDialogsOpenByCommandAndStoreTheRadio) {
  LoadBundle("JPN");
  sq5::RegisterParameterDialogs();
  for (const sq5::PositionDialogEntry& entry : sq5::PositionDialogs()) {
    // Set back in every round, so that a value stored by the previous dialog cannot pass for this
    // one's.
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
    // What is stored is the radio's place in the list of its layout, counted from 0, so the last
    // of four radios gives 3.
    const int last = static_cast<int>(sq5::PositionRadios(entry.layout).size()) - 1;
    // The easing dialog writes its choice to a global of its own and leaves the insert position at
    // the 0 set above.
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
    // No radio is clicked here, so the 1 found afterwards comes from the radio the dialog opened
    // with.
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
  // The previous dialog left the position at 1, so a 0 here shows that the knife command does not
  // carry over an old position.
  EXPECT_EQ(g_CommandInsertPosition, 0);
}

// Two rounds of OK go through the dialog. In the first the nested dialog is cancelled, in the
// second it is filled and accepted, and just the second may change the new sewing type.
TEST_F(DialogsUiTest, KindChangeRunsTheNewKindsDialogAndStaysOpenOnItsCancel) {
  LoadBundle("ENG");
  g_DialogInputs = {};
  g_DialogInputs.elementKind = 4;  // zigzag
  SB_TYPE1_DLG dialog;
  // The dialog is shown without being modal and OnOK is called directly. The active modal widget
  // the timer looks for is then the nested dialog, not this one.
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
    // step counts the visits: the first one cancels, the second types 2.5 and accepts. The checks
    // on step after each OnOK prove that the nested dialog did open.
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
  // Radio 547 is still checked from the first round, so the type becomes 3; this radio shows up in
  // g_KeepTypeOption instead.
  dialog.Radio(636)->setChecked(true);
  dialog.OnOK();
  EXPECT_EQ(step, 2);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(g_NewSewingType, 3);
  EXPECT_EQ(g_KeepTypeOption, 1);
  EXPECT_EQ(g_CurrentSewingPitch, 2500);

  // A point-sewing element: only the flag is shown.
  g_DialogInputs.elementKind = 2;
  // With a point-sewing element OK opens no further dialog, and the type goes from the 3 of the
  // round before back to 0.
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
  // The multiple-sewing dialog: the offset up-down (beside its edit) and OK.
  const int ok = RunRegistered(SB_TAJYUNUI_DLG::kTemplate, [&](QWidget* dialog) {
    // The offset opens with offsetDefault, 100 thousandths, shown as 0.100.
    EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("0.100"));
    const QRect edit = EditOf(dialog, 400)->geometry();
    const QRect spin = dialog->findChild<QWidget*>(QStringLiteral("ctl404"))->geometry();
    // The two must overlap in height, which puts them on one row, and the up-down must begin at or
    // after the right edge of its field.
    EXPECT_TRUE(spin.top() < edit.bottom() && edit.top() < spin.bottom());
    EXPECT_GE(spin.left(), edit.right());
    // One click adds 0.1, so 0.100 becomes 0.200 and is stored as 200.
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

// A pattern made for a faster model: the sewing dialog offers the model's
// largest speed, and a refused speed names its range and its field.
TEST_F(DialogsUiTest, RefusedSpeedNamesItsRangeAndField) {
  LoadBundle("ENG");
  sq5::RegisterParameterDialogs();
  g_DialogInputs = {};
  // The pattern allows 5000 but the model 3000, and the smaller one counts: the field opens with
  // 3000 and refuses 3100, although 3100 is within the pattern's limit.
  g_MaxSewSpeed = 5000;
  std::string label;
  const int cancelled = RunRegistered(SB_TUN_DLG::kTemplate, [&](QWidget* dialog) {
    EXPECT_EQ(EditOf(dialog, 408)->text(), QStringLiteral("3000"));
    // The label is read while the dialog exists, because the message is compared with it after the
    // dialog has closed.
    label = sq5::FieldLabelText(EditOf(dialog, 408)).toStdString();
    EditOf(dialog, 408)->setText(QStringLiteral("3100"));
    Click(dialog, "ctl1");
    EXPECT_TRUE(dialog->isVisible());
    Click(dialog, "ctl2");
  });
  EXPECT_EQ(cancelled, 2);
  EXPECT_FALSE(label.empty());
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 finds the text just at the very start, so the message has to begin with
  // the range text; the limits and the label may follow anywhere.
  EXPECT_EQ(boxes[0].rfind(GetMessageText(sq5::kMsgSpeedRange), 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("(100 - 3000)"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(label), std::string::npos) << boxes[0];
}

TEST_F(DialogsUiTest, SewingConditionsOkFocusesTheBadFieldAndCancelChangesNothing) {
  LoadBundle("ENG");
  sq5::RegisterParameterDialogs();
  // A bad sewing pitch: the message, the focus, the dialog stays; then
  // Cancel leaves the globals and the file alone.
  const int cancelled = RunRegistered(NUI_DLG::kTemplate, [&](QWidget* dialog) {
    // The field is in millimetres, so 99 is far above the largest pitch of 12.7. The message has
    // to show the lower limit, 0.100.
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
  // The default -1 comes back, so neither the refused OK nor the Cancel wrote the key.
  EXPECT_EQ(GetProfileInt("NUI_DLG", "SEWPIT", -1), -1);

  const int ok = RunRegistered(NUI_DLG::kTemplate, [&](QWidget* dialog) {
    EditOf(dialog, 408)->setText(QStringLiteral("3"));
    // The speed up-down: the upper arrow raises by 100 up to the model's top.
    EditOf(dialog, 400)->setText(QStringLiteral("2900"));
    Click(dialog->findChild<QWidget*>(QStringLiteral("ctl404")), "up");
    EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("3000"));
    Click(dialog->findChild<QWidget*>(QStringLiteral("ctl404")), "up");
    // The second click would give 3100; the field stays at the model's 3000.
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
    // The first row of bands runs 0 to 5, 10 to 15, 20 to 25 and so on, with gaps between them;
    // the second row is set to -1. Raising the first end to 12 runs into 10 to 15, while 9 still
    // fits in the gap.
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
  // The start of the next band turns red as well, while a field that has no part in the overlap
  // stays white.
  EXPECT_EQ(EditOf(&dialog, 988)->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(EditOf(&dialog, 982)->palette().color(QPalette::Base), QColor(Qt::white));
  EditOf(&dialog, 987)->setText(QStringLiteral("9"));
  dialog.SetRowColour(20, 1, 2, 3);
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(g_ColourBandAt[0].to, 9);
  // Row 20 is the first one of the second table. Its parts 1, 2, 3 are packed from the low byte
  // up, which gives 0x030201.
  EXPECT_EQ(g_ColourBandNa[0].colour, 0x030201u);
  // The default is -5 because -1 can be a real value here, as the second row of bands shows.
  EXPECT_EQ(GetProfileInt("IROWAKE", "AT_S01_T", -5), 9);
}

TEST_F(DialogsUiTest, OperationDialogsCommitThroughTheirRules) {
  LoadBundle("ENG");
  g_DeleteRange = 1;
  g_DeleteKeepAbsolute = 1;
  {
    DEL_DLG dialog;
    // The radios mirror the globals at opening: range 1 is radio 442 and the kept coordinates are
    // radio 447. Their counterparts 445 and 450 are then stored as 2 and 0.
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
    // The comma makes the comment unacceptable, and the focus goes to its field. A line break is
    // accepted and stored as it is.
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


// One dialog of each shape the parameter, transform, trace and alignment
// dialogs come in, in every language.
TEST_F(DialogsUiTest, CommandParameterAndTransformDialogsInEachLanguage) {
  model_.activeTensionMin = 0;
  model_.activeTensionMax = 200;
  // The dialogs of one block live until the block ends, so each is hidden after its picture and
  // does not stay on screen behind the next.
  const auto shoot = [this](auto* dialog, const char* name) {
    CheckAndShoot(dialog, name);
    dialog->hide();
  };
  for (const char* language : kLanguages) {
    LoadBundle(language);
    // Every parameter dialog: its texts are there and fit.
    {
      SB_NOSAE_DLG a;
      shoot(&a, "parameters_presser_height");
      SB_GAOUT1_DLG b;
      shoot(&b, "parameters_external_output");
      SB_GAIN1_DLG c;
      shoot(&c, "parameters_external_input");
      SB_DILY1_DLG d;
      shoot(&d, "parameters_combo");
      SB_COLCH1_DLG e;
      shoot(&e, "parameters_colour");
      SB_ISEKOMI1_DLG f;
      shoot(&f, "parameters_easing");
    }
    {
      SB_STOP1_DLG a;
      shoot(&a, "parameters_stop");
      SB_MISSTOP1_DLG b;
      shoot(&b, "parameters_machine_stop");
      SB_KARAOSAE1_DLG c;
      shoot(&c, "parameters_presser_lift");
    }
    {
      SB_HARISPN1_DLG a;
      shoot(&a, "parameters_needle_bar_rotation");
      SB_NIUSPEED1_DLG b;
      shoot(&b, "parameters_sewing_speed");
      SB_KARASPEED1_DLG c;
      shoot(&c, "parameters_feed_speed");
    }
    {
      SB_ACTIVE1_DLG a;
      shoot(&a, "parameters_active_tension");
      SB_ACTIVE21_DLG b;
      shoot(&b, "parameters_active_tension2");
      SB_NAKAOSAEICHI1_DLG c;
      shoot(&c, "parameters_reference");
    }
    {
      SB_NUNOATSUKENCHI1_DLG a;
      shoot(&a, "parameters_fixed");
      SB_OPTION11_DLG b;
      shoot(&b, "parameters_option1");
      SB_OPTION21_DLG c;
      shoot(&c, "parameters_option2");
    }
    {
      MIL_DLG a;
      shoot(&a, "transforms_mirror");
      IDO_DLG b;
      shoot(&b, "transforms_move");
      ZOM_DLG c;
      shoot(&c, "transforms_scale");
    }
    {
      // This dialog is made with new and ended through its own OnCancel, with no delete here.
      // Events are processed before the check that the global pointer to it is cleared.
      auto* rotation = new SPN_DLG(nullptr);
      shoot(rotation, "transforms_rotation");
      rotation->OnCancel();
      QApplication::processEvents();
      EXPECT_EQ(g_RotateTentative, nullptr);
    }
    {
      auto* trace = new HTRACE_DLG(nullptr);
      shoot(trace, "trace");
      // Unlike the rotation dialog, the trace clears its global pointer within OnClose, before
      // events are processed.
      trace->OnClose();
      EXPECT_EQ(g_TraceWindow, nullptr);
    }
    {
      LAYER_AWASE_DLG a;
      shoot(&a, "layer_alignment");
    }
    QApplication::processEvents();
  }
}

// Each parameter dialog run by its template id: OK writes the block's
// parameter slots, a refused value keeps the dialog open, Cancel leaves
// the block as it was.
TEST_F(DialogsUiTest, ParameterDialogsRunByTheirTemplateIds) {
  LoadBundle("ENG");
  sq5::RegisterParameterDialogs();
  model_.activeTensionMin = 0;
  model_.activeTensionMax = 200;
  // Typed values are relative to these bases, and the limits in the messages move with them. For
  // the tension, 0 to 200 less the base 10 gives -10 to 190; for the presser, the base 100 gives a
  // lower limit of -100.
  g_ActiveTensionBase = 10;
  g_PresserHeightBase = 100;
  const auto setCombo = [](QWidget* d, int index) {
    d->findChild<QComboBox*>(QStringLiteral("ctl414"))->setCurrentIndex(index);
  };
  const auto type = [](QWidget* d, const char* text) {
    d->findChild<QLineEdit*>(QStringLiteral("ctl400"))->setText(QString::fromLatin1(text));
  };
  const auto check = [](QWidget* d, int control) {
    d->findChild<QRadioButton*>(QStringLiteral("ctl%1").arg(control))->setChecked(true);
  };
  // Each row names a dialog, how to fill it, a value to be refused first where there is one, and
  // the slots expected after OK. A list index is not always the stored value: index 9 of dialog
  // 143 gives 10, index 0 of 215 gives -4 and index 45 of 1115 gives 5. Two check marks in 5002
  // add up to 1 + 128 = 129.
  const struct {
    int id;
    std::function<void(QWidget*)> fill;
    const char* refused;  // a value that must be refused first (typed dialogs)
    const char* box;
    int parameter, parameter2, flags;
  } cases[] = {
      {143, [&](QWidget* d) { setCombo(d, 9); }, nullptr, nullptr, 10, 0, 0},
      {155, [&](QWidget* d) { setCombo(d, 255); }, nullptr, nullptr, 255, 0, 0},
      {159, [&](QWidget* d) { setCombo(d, 4); }, nullptr, nullptr, 4, 0, 0},
      {215, [&](QWidget* d) { setCombo(d, 0); }, nullptr, nullptr, -4, 0, 0},
      {374, [&](QWidget* d) { check(d, 384); check(d, 435); }, nullptr, nullptr, 3, 2, 0},
      {1114, [&](QWidget* d) { check(d, 382); }, nullptr, nullptr, 1, 0, 0},
      {5002, [&](QWidget* d) { check(d, 25008); check(d, 25015); }, nullptr, nullptr, 0, 0, 129},
      {1117, [&](QWidget* d) { type(d, "90"); }, "181", "0 and 180", 90, 0, 0},
      {1116, [&](QWidget* d) { type(d, "2500"); }, "99", "speed", 2500, 0, 0},
      {1115, [&](QWidget* d) { setCombo(d, 45); }, nullptr, nullptr, 5, 0, 0},
      {211, [&](QWidget* d) { type(d, "-10"); }, "-11", "-10 to 190", -10, 0, 0},
      {373, [&](QWidget* d) { type(d, "155"); }, "156", "-100 to 155", 155, 0, 0},
      {1337, [&](QWidget* d) { type(d, "-255"); }, "-256", "-255 to 255", -255, 0, 0},
      {1339, [&](QWidget* d) { type(d, "511"); }, "-1", "", 511, 0, 0},
      {1335, [&](QWidget* d) { type(d, "7"); setCombo(d, 1); }, "512", "0 to 511", 7, 2, 0},
  };
  g_Active1Mode = 1;
  g_PresserIncrementMode = 1;
  for (const auto& c : cases) {
    // Starting each case from a reset block means the zeros expected in unused slots are this
    // dialog's doing and not left over from the case before.
    sq5::ResetCurrentSettingBlock();
    const CurrentSettingBlock before = g_CurrentSettings;
    // The first run fills in valid values and then cancels, so the comparison fails if a dialog
    // writes to the block while it is being edited.
    EXPECT_EQ(RunRegistered(c.id, [&](QWidget* d) {
                c.fill(d);
                Click(d, "ctl2");
              }),
              2)
        << c.id;
    EXPECT_EQ(std::memcmp(&before, &g_CurrentSettings, sizeof before), 0) << c.id;
    boxes.clear();
    EXPECT_EQ(RunRegistered(c.id, [&](QWidget* d) {
                if (c.refused != nullptr) {
                  type(d, c.refused);
                  Click(d, "ctl1");
                  EXPECT_TRUE(d->isVisible()) << c.id;
                  EXPECT_EQ(boxes.size(), 1u) << c.id;
                  if (!boxes.empty()) {
                    EXPECT_NE(boxes[0].find(c.box), std::string::npos) << c.id << boxes[0];
                  }
                  // The block is compared inside the script, right after the refusal, since the
                  // accepted OK further down is meant to change it.
                  EXPECT_EQ(std::memcmp(&before, &g_CurrentSettings, sizeof before), 0) << c.id;
                }
                c.fill(d);
                Click(d, "ctl1");
              }),
              1)
        << c.id;
    EXPECT_EQ(g_CommandParameter, c.parameter) << c.id;
    EXPECT_EQ(g_CommandParameter2, c.parameter2) << c.id;
    EXPECT_EQ(g_FeedPresserLiftFlags, c.flags) << c.id;
  }
}

TEST_F(DialogsUiTest, ReferenceModeClickRewritesLimitsAndValue) {
  LoadBundle("JPN");
  model_.activeTensionMin = 0;
  model_.activeTensionMax = 200;
  g_ActiveTensionBase = 10;
  g_Active1Mode = 1;
  SB_ACTIVE1_DLG dialog;
  dialog.show();
  // Of the three limit texts, 581 is the base, 583 the lower and 585 the upper limit.
  const auto text = [&](int control) { return dialog.limitText(control)->text().toStdString(); };
  EXPECT_EQ(text(581), "10");
  EXPECT_EQ(text(583), "-10");
  EXPECT_EQ(text(585), "190");
  // The click turns relative values into absolute ones: the limits -10 to 190 become 0 to 200, and
  // the value 0 becomes 10. No sign is needed now, so three characters are enough.
  dialog.Radio(383)->click();
  EXPECT_EQ(dialog.mode(), 1);
  EXPECT_EQ(text(583), "0");
  EXPECT_EQ(text(585), "200");
  EXPECT_EQ(EditOf(&dialog, 400)->text(), QStringLiteral("10"));
  EXPECT_EQ(EditOf(&dialog, 400)->maxLength(), 3);
  EditOf(&dialog, 400)->setText(QStringLiteral("50"));
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  // The stored parameter stays relative to the base whatever the mode: 50 less 10 is 40.
  EXPECT_EQ(g_CommandParameter, 40);
  EXPECT_EQ(GetProfileInt("NUI_DLG", "ACTIVE1_MODE", -1), 1);
}

// The rotation dialog on a real pattern of one point sewing, with the undo
// engine keeping the spare snapshot the preview starts from.
TEST_F(DialogsUiTest, RotationPreviewStartsFromTheOpeningPatternAndCancelRestoresIt) {
  LoadBundle("ENG");
  sq5::InstallEditingServices();
  const std::string work = fs::temp_directory_path() / ("sq5_rotation_" + std::to_string(::getpid()));
  fs::create_directories(work);
  // The snapshots the preview depends on go to a folder of this process, which is removed at the
  // end of the test.
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", work.c_str());
  g_InstanceNumber = 1;
  CVRD42KDoc doc;
  g_ActiveLayer = 1;
  // Both globals point at a local document, so they are cleared before the test returns.
  g_Layer1Doc = g_EditDoc = &doc;
  ResetUndoState();
  CSewing* element = NewSewing();
  element->flag = 1;
  element->kind = kSewPoint;
  auto* attribute = NewAtrPntSew();
  attribute->speed = 1500;
  element->attribute = attribute;
  element->needleCount = 3;
  element->steps.assign(3, IntPoint{500, 0});
  element->pointCodes.assign(3, 0);
  // The start lies on the X axis at 1000, so quarter turns put it on an axis again: 90 degrees
  // gives {0, 1000} and 180 gives {-1000, 0}.
  element->startPoint = {1000, 0};
  sq5::RefreshSewingGeometry(*element);
  doc.sewingList.AddTail(element);
  sq5::RegluePosition(doc, element);
  // The elements as the engine writes and reads them back (the display
  // points filled), to compare the restored pattern with.
  sq5::Editor().undo().SaveUndoSnapshot(10);
  sq5::Editor().undo().SaveUndoSnapshot(11);
  // The dump is cut at its shapes line, so that what stands before it cannot make two equal sets
  // of elements look different.
  const auto elements = [&doc] {
    const std::string dump = sq5::DumpDocument(doc);
    return dump.substr(dump.find("\nshapes "));
  };
  const std::string opening = elements();
  // Where the first needle point is now, rounded to a tenth of a millimetre
  // against the rotation's own rounding.
  const auto start = [&doc] {
    const IntPoint p = doc.sewingList.GetHead()->startPoint;
    return std::pair<int, int>{static_cast<int>(std::lround(p.x / 10.0)) * 10,
                               static_cast<int>(std::lround(p.y / 10.0)) * 10};
  };
  // Kept to show that previewing and cancelling leave the number of undo steps alone, while OK
  // adds exactly one.
  const int undoSteps = g_UndoState[sq5::ActiveUndoLayer()][sq5::kUndoSteps];

  g_RotateAngle = 10.0;
  g_RotateReference = 1;
  g_TransformRange = 0;
  SPN_DLG::Open(nullptr);
  SPN_DLG* dialog = OpenRotationDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(g_ToolState, 11);
  // A second open only repaints.
  SPN_DLG::Open(nullptr);
  EXPECT_EQ(g_RotateTentative, dialog);
  // Without the preview box the spin only steps the text.
  dialog->OnSpin404(-1);
  EXPECT_EQ(EditOf(dialog, 400)->text(), QStringLiteral("11.000"));
  EXPECT_EQ(elements(), opening);
  // Checking the box turns the pattern at once, by the 11 degrees already in the field, and locks
  // the choice of range or reference behind radio 382 while the preview is on.
  dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->click();
  EXPECT_NE(elements(), opening);
  EXPECT_FALSE(dialog->Radio(382)->isEnabled());
  // Each preview turns the opening pattern, not the one turned before:
  // 90 then 180 degrees leave it at 180, not at 11 + 90 + 180.
  EditOf(dialog, 400)->setText(QStringLiteral("89"));
  dialog->OnSpin404(-1);
  EXPECT_EQ(start(), (std::pair<int, int>{0, 1000}));
  EditOf(dialog, 400)->setText(QStringLiteral("179"));
  dialog->OnSpin404(-1);
  EXPECT_EQ(start(), (std::pair<int, int>{-1000, 0}));
  EXPECT_EQ(g_RotateAngle, 180.0);
  // Cancel puts back the elements and also the angle, which the last preview had set to 180, and
  // it leaves no undo step behind.
  dialog->OnCancel();
  QApplication::processEvents();
  EXPECT_EQ(elements(), opening);
  EXPECT_EQ(g_RotateAngle, 10.0);
  EXPECT_EQ(g_RotateTentative, nullptr);
  EXPECT_EQ(g_UndoState[sq5::ActiveUndoLayer()][sq5::kUndoSteps], undoSteps);

  // The preview refuses a clicked reference point; OK rotates finally, in
  // one undo step.
  SPN_DLG::Open(nullptr);
  dialog = OpenRotationDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->Radio(383)->setChecked(true);
  boxes.clear();
  dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->click();
  EXPECT_EQ(boxes.size(), 1u);
  // The box unchecks itself after the message, so it does not show a preview that is not there.
  EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("ctl539"))->isChecked());
  EXPECT_EQ(elements(), opening);
  dialog->Radio(382)->setChecked(true);
  EditOf(dialog, 400)->setText(QStringLiteral("-90"));
  // Cleared just before OK, so that the 1 checked below comes from the final rotation and not from
  // an earlier step.
  g_PatternModified = 0;
  dialog->OnOK();
  QApplication::processEvents();
  EXPECT_EQ(start(), (std::pair<int, int>{0, -1000}));
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(g_RotateTentative, nullptr);
  EXPECT_EQ(g_UndoState[sq5::ActiveUndoLayer()][sq5::kUndoSteps], undoSteps + 1);
  g_EditDoc = g_Layer1Doc = nullptr;
  fs::remove_all(work);
}

TEST_F(DialogsUiTest, TraceTimerStepsToTheLastPointAndStops) {
  LoadBundle("ENG");
  CVRD42KDoc doc;
  // The element with two needle points is added last, so the trace has to pass from one element to
  // the next and end at index 1 of the second.
  for (int needles : {3, 2}) {
    CSewing* element = NewSewing();
    element->kind = 3;
    element->needleCount = needles;
    element->startPoint = {100 * needles, 0};
    for (int i = 0; i < needles; ++i) {
      element->steps.push_back({i == 0 ? 0 : 10, 5});
      element->displayPoints.push_back({needles * 50 + i, 7 * i});
    }
    doc.sewingList.AddTail(element);
  }
  CVRD42KDoc* savedDoc = g_EditDoc;
  g_EditDoc = &doc;
  // A keyboard window whose inputs the running trace switches off.
  QWidget keyboard;
  // Plain edits with these names stand in for the keyboard controls, since the trace looks them up
  // by object name to disable and enable them.
  for (int control : {837, 864, 869, 1}) {
    auto* w = new QLineEdit(&keyboard);
    w->setObjectName(QStringLiteral("ctl%1").arg(control));
  }
  g_KeyboardWindow = &keyboard;
  // With 22 stored the list opens on its first entry, and the run later writes 1 over it.
  WriteProfileInt("HTRACE", "HTRACE_SEL", 22);
  // The trace tool ends the trace through its window.
  sq5::RegisterEditingTools();
  HTRACE_DLG::Open(nullptr);
  HTRACE_DLG* trace = g_TraceWindow;
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->findChild<QComboBox*>(QStringLiteral("ctl634"))->currentIndex(), 0);
  EXPECT_EQ(g_ToolState, 50);
  Click(trace, "ctl394");  // from the first point
  EXPECT_TRUE(trace->running());
  EXPECT_EQ(g_TraceRunning, 1);
  EXPECT_FALSE(keyboard.findChild<QWidget*>(QStringLiteral("ctl864"))->isEnabled());
  EXPECT_FALSE(trace->Control(2)->isEnabled());
  // Closing while it runs does nothing, nor does the view's cancel.
  EXPECT_EQ(trace->EndTrace(), 0);
  EXPECT_EQ(g_TraceWindow, trace);
  OnCancelFunction();
  EXPECT_EQ(g_TraceWindow, trace);
  EXPECT_EQ(g_ToolState, 50);
  // The timer needs events to be processed, so the loop pumps them. The limit of 20 seconds makes
  // a trace that does not stop fail the next check instead of hanging the run.
  QElapsedTimer wait;
  wait.start();
  while (trace->running() && wait.elapsed() < 20000) QApplication::processEvents();
  EXPECT_FALSE(trace->running());
  EXPECT_EQ(g_TraceRunning, 0);
  EXPECT_EQ(g_PickedElement, doc.sewingList.GetAt(doc.sewingList.GetTailPosition()));
  EXPECT_EQ(g_CurNeedleIndex, 1);
  // The pointer's marks follow it: the view and data positions of the point.
  EXPECT_EQ(g_CurPointScreenX, 101);
  EXPECT_EQ(g_CurPointScreenY, 7);
  // The element starts at {200, 0}. Its first step {0, 5} is not counted and its second {10, 5}
  // is, which gives 210 and 5; the view position {101, 7} is the second display point.
  EXPECT_EQ(g_CurPointPosX, 210);
  EXPECT_EQ(g_CurPointPosY, 5);
  EXPECT_TRUE(keyboard.findChild<QWidget*>(QStringLiteral("ctl1"))->isEnabled());
  EXPECT_EQ(GetProfileInt("HTRACE", "HTRACE_SEL", -1), 1);
  // Started at the last point it stops at the first tick.
  Click(trace, "ctl396");
  // Starting at the last point must neither step past the end nor go back to the first element.
  wait.restart();
  while (trace->running() && wait.elapsed() < 20000) QApplication::processEvents();
  EXPECT_EQ(g_PickedElement, doc.sewingList.GetAt(doc.sewingList.GetTailPosition()));
  Click(trace, "ctl2");
  QApplication::processEvents();
  EXPECT_EQ(g_TraceWindow, nullptr);
  EXPECT_EQ(g_CurNeedleIndex, 0);
  // The view's cancel command ends a stopped trace through its window (the
  // trace tool is modal: the cancel leaves its state).
  sq5::RegisterEditingTools();
  HTRACE_DLG::Open(nullptr);
  ASSERT_NE(g_TraceWindow, nullptr);
  OnCancelFunction();
  QApplication::processEvents();
  EXPECT_EQ(g_TraceWindow, nullptr);
  // The state was 50 while the trace was open, so 0 shows that cancelling also leaves the trace
  // tool.
  EXPECT_EQ(g_ToolState, 0);
  // The keyboard widget and the document are local, so the globals let go of them before the test
  // ends.
  g_KeyboardWindow = nullptr;
  g_EditDoc = savedDoc;
  g_PickedElement = nullptr;
  g_ToolState = 0;
  sq5::ResetToolTable();
}

TEST_F(DialogsUiTest, LayerAlignmentRoundsToTheResolution) {
  LoadBundle("ENG");
  const int32_t savedResolution = g_Resolution;
  // Offsets are counted in steps of the resolution: 30 steps of 100 thousandths are shown as 3.000
  // millimetres.
  g_Resolution = 100;
  g_Layer1PatternSettings.resolution = 100;
  const int32_t area[4] = {-100000, 100000, 100000, -100000};
  std::copy(area, area + 4, g_Layer1PatternSettings.editArea);
  g_Layer2Offset = {30, -20};
  g_Layer2OffsetRequest = {};
  {
    LAYER_AWASE_DLG dialog;
    dialog.show();
    EXPECT_EQ(EditOf(&dialog, 1047)->text(), QStringLiteral("3.000"));
    EXPECT_EQ(EditOf(&dialog, 1048)->text(), QStringLiteral("-2.000"));
    // At 0.1 millimetre a step, 0.05 is half a step and -1.25 is twelve and a half. Both are cut
    // towards zero, giving 0 and -12.
    EditOf(&dialog, 1047)->setText(QStringLiteral("0.05"));
    EditOf(&dialog, 1048)->setText(QStringLiteral("-1.25"));
    boxes.clear();
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 1);
    // The handler answers OK to both questions, which is why the dialog goes on and closes.
    EXPECT_EQ(boxes.size(), 2u);  // the rounding question, once per field
    EXPECT_EQ(g_Layer2OffsetRequest.x, 0);
    EXPECT_EQ(g_Layer2OffsetRequest.y, -12);
  }
  {
    // Beyond the first layer's edit width: refused, nothing requested.
    LAYER_AWASE_DLG dialog;
    dialog.show();
    g_Layer2OffsetRequest = {};
    // The first layer is 200 millimetres wide, from -100 to 100, so 200.1 is just too much.
    EditOf(&dialog, 1047)->setText(QStringLiteral("200.1"));
    EditOf(&dialog, 1048)->setText(QStringLiteral("0"));
    boxes.clear();
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(g_Layer2OffsetRequest.x, 0);
    EXPECT_EQ(dialog.focusWidget(), dialog.Control(1047));
  }
  g_Layer2Offset = {0, 0};
  g_Resolution = savedResolution;
}

TEST_F(DialogsUiTest, ClampReversalOpensFromItsCommand) {
  sq5::RegisterParameterDialogs();
  // The scripted host notes which dialog a command asks for instead of opening it, so no language
  // bundle is needed here.
  sq5::test::ScriptedHost host;
  EXPECT_TRUE(sq5::RouteViewCommand(sq5::cmd::kClampReverseSettings));
  EXPECT_EQ(host.dialogs, std::vector<int>{KRP_DLG::kTemplate});
}

// The layer window refuses its actions while the editor is busy and moves
// the second layer by what the alignment dialog asked for.
TEST_F(DialogsUiTest, LayerWindowBusyCheckAndAlignment) {
  LoadBundle("ENG");
  sq5::test::ScriptedHost host;
  g_ActiveLayer = 1;
  g_ShowBothLayers = 0;
  g_ToolState = 0;
  auto* window = new LAYER_DLG(nullptr);
  window->show();
  auto* align = window->findChild<QPushButton*>(QStringLiteral("ctl997"));
  ASSERT_NE(align, nullptr);
  EXPECT_FALSE(align->text().isEmpty());
  align->click();
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgNotOnLayer1});  // layer 1 is edited
  EXPECT_TRUE(host.dialogs.empty());
  host.messages.clear();
  g_ToolState = 50;  // the trace runs
  auto* both = window->findChild<QCheckBox*>(QStringLiteral("ctl65271"));
  ASSERT_NE(both, nullptr);
  // The click toggles the box before the window can refuse, so the window has to set it back;
  // otherwise it would show a state that g_ShowBothLayers does not have.
  both->click();
  EXPECT_EQ(host.messages, std::vector<int>{sq5::kMsgBusyEditing});
  EXPECT_FALSE(both->isChecked());
  EXPECT_EQ(g_ShowBothLayers, 0);
  g_ToolState = 0;
  both->click();
  EXPECT_EQ(g_ShowBothLayers, 1);
  g_ActiveLayer = 2;
  g_Layer2Offset = {0, 0};
  // The host does not open the alignment dialog, so the test sets the request that dialog would
  // leave and scripts its result as 1, which the window takes for OK.
  g_Layer2OffsetRequest = {10, -5};
  host.dialogResults.push_back(1);
  align->click();
  EXPECT_EQ(host.dialogs, std::vector<int>{LAYER_AWASE_DLG::kTemplate});
  EXPECT_EQ(g_Layer2Offset.x, 10);
  EXPECT_EQ(g_Layer2Offset.y, -5);
  window->close();
  QApplication::processEvents();
  EXPECT_EQ(g_LayerWindow, nullptr);
  g_ActiveLayer = 1;
  g_ShowBothLayers = 0;
  g_Layer2Offset = {0, 0};
}

TEST_F(DialogsUiTest, DeviceSettingsChecksAndKeepsTheRomFormat) {
  for (const char* language : {"JPN", "ENG", "CHI"}) {
    LoadBundle(language);
    ENV_DLG dialog;
    CheckAndShoot(&dialog, "ENV_DLG");
  }
  // These settings are written before the dialog is built, because it reads them when it opens.
  // The Chinese bundle is still loaded from the loop, so the checks below compare settings and not
  // translated texts.
  ASSERT_TRUE(WriteProfileString("ROM", "OUT_FORMAT", "Motorola S"));
  ASSERT_TRUE(WriteProfileString("HD", "HD_PATH", "/home/u/data\\"));
  ASSERT_TRUE(WriteProfileString("DRIVES", "B", "/mnt/card"));
  ENV_DLG dialog;
  dialog.show();
  // The drive lists show the folder each letter stands for, in lists wide
  // enough for a folder of a usual length (40 characters), however short
  // the folders they open with (a folder chosen with Browse comes later).
  EXPECT_EQ(dialog.Combo(634)->itemText(1), QStringLiteral("B  /mnt/card"));
  EXPECT_EQ(dialog.Combo(641)->itemText(1), QStringLiteral("B  /mnt/card"));
  for (const int list : {634, 641}) {
    const QComboBox* drives = dialog.Combo(list);
    EXPECT_GE(drives->width(), drives->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('x')))) << list;
  }
  EXPECT_EQ(dialog.Combo(634)->itemText(25), QStringLiteral("Z"));
  EXPECT_NE(dialog.findChild<QPushButton*>(QStringLiteral("ctl635")), nullptr);
  EXPECT_NE(dialog.findChild<QPushButton*>(QStringLiteral("ctl642")), nullptr);
  auto* format = dialog.Combo(610);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->currentText(), QStringLiteral("Motorola S"));
  EXPECT_EQ(dialog.Combo(419)->count(), 120);
  // A reserved extension must stop the whole OK: the dialog stays open, the focus goes to the
  // field, and settings of other fields, such as the line speed, are not written either.
  EditOf(&dialog, 420)->setText(QStringLiteral("dxf"));
  boxes.clear();
  dialog.OnOK();
  EXPECT_EQ(boxes.size(), 1u);  // reserved extension
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), dialog.Control(420));
  EXPECT_EQ(GetProfileInt("ONLINE", "ONLINE_SPEED", -1), -1);  // nothing written
  EditOf(&dialog, 420)->setText(QStringLiteral("hx1"));
  dialog.Combo(422)->setCurrentIndex(1);  // 9600
  dialog.OnOK();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(GetProfileString("ROM", "OUT_FORMAT", ""), "Motorola S");
  // The extension is stored in capitals, and the folder below loses the trailing backslash it was
  // given above.
  EXPECT_EQ(GetProfileString("FILENAME", "UXM_EXT", ""), "HX1");
  EXPECT_EQ(GetProfileString("HD", "HD_PATH", ""), "/home/u/data");
  EXPECT_EQ(GetProfileInt("ONLINE", "ONLINE_SPEED", -1), 9600);
}

}  // namespace
