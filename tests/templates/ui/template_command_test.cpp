// Command 1292 on the two template models, offscreen: the dialog opens, a
// shape and its fields are chosen, OK runs the real generator, and the
// pattern holds its elements; an invalid field shows its range.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/command_ids.h"
#include "app/layers.h"
#include "app/settings.h"
#include "app/message_tables.h"
#include "app/settings_profile.h"
#include "app/file_formats.h"
#include "exchange/dat_format.h"
#include "machinedata/conversion_state.h"
#include "platform/file_system.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"
#include "templates/template_command.h"
#include "templates/template_files.h"
#include "templates/ui/template_dialogs.h"
#include "tests/templates/template_fixture.h"
#include "tests/support/scripted_providers.h"
#include "tests/support/scripted_user.h"
#include "platform/ui/dialog_registry.h"
#include "machinedata/machine_data_providers.h"
#include "view/bar_preview.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "app/document_globals.h"
#include "machinedata/device_files.h"
#include "view/view_globals.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() {
  static int argc = 1;
  static char name[] = "templates_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class TemplateCommand : public sq5_test::TemplateFixture {
 protected:
  void SetUp() override {
    App();
    TemplateFixture::SetUp();
    // The fixture's numbered tables step aside while the real ones load.
    fixtureMessages_ = g_MessageTable;
    fixtureConfirms_ = g_ConfirmTable;
    g_MessageTable = nullptr;
    g_ConfirmTable = nullptr;
    sq5::ResetMessageTables();
    std::string error;
    ASSERT_TRUE(sq5::ActiveLanguageLibrary().Load(SQ5_BINARY_DIR "/bin/SQ-5_ENG.rcc", &error)) << error;
    sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
    ASSERT_EQ(LoadMessageTables(), 0);
    numbered_.emplace();
    doc_.OnNewDocument();
    g_EditDoc = &doc_;
    InstallTemplateDialogs(nullptr);
    // The dialogs and the preview bar run from the registry, as the main
    // frame's user host runs them.
    user_.emplace();
    user_->dialog = [](int d) { return sq5::RunRegisteredDialog(d, nullptr); };
    user_->openWindow = [](int w) { return sq5::OpenRegisteredWindow(w, nullptr); };
    user_->closeWindow = [](int w) { sq5::CloseRegisteredWindow(w); };
  }
  void TearDown() override {
    UninstallTemplateDialogs();
    user_.reset();
    numbered_.reset();
    sq5::ResetMessageTables();  // the real tables freed while they are installed
    g_MessageTable = fixtureMessages_;
    g_ConfirmTable = fixtureConfirms_;
    TemplateFixture::TearDown();
  }
  // Runs command 1292; `act` works on the dialog once it is shown.
  void RunCommand(const std::function<void(TemplateDialog*)>& act) {
    bool acted = false;
    std::function<void()> poll;
    poll = [&] {
      auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        QTimer::singleShot(10, poll);
        return;
      }
      acted = true;
      act(dialog);
    };
    QTimer::singleShot(0, poll);
    ASSERT_FALSE(sq5::Editor().templates().IsPlaceholder());
    sq5::Editor().templates().TemplateCommand();
    EXPECT_TRUE(acted);
  }
  static QLineEdit* EditOf(TemplateDialog* d, int id) {
    return d->findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
  }
  std::optional<sq5_test::NumberedMessages> numbered_;
  std::optional<sq5_test::ScriptedUser> user_;
  TextTable fixtureMessages_ = nullptr;
  TextTable fixtureConfirms_ = nullptr;
  CVRD42KDoc doc_;
};

TEST_F(TemplateCommand, ButtonSewingShapeFieldsOkGiveElements) {
  UseModel(kTemplateYvk);
  std::vector<int> editMenu;
  sq5_test::NoticeRecorder menus;
  menus.setEditMenuState = [&](int mode) { editMenu.push_back(mode); };
  g_CurrentSewingSpeed = 12345;
  RunCommand([&](TemplateDialog* d) {
    // Flat sewing, its first shape (pattern 14), two passes.
    d->findChild<QRadioButton*>(QStringLiteral("ctl735"))->click();
    ASSERT_EQ(d->currentRow()->pattern, 14);
    EditOf(d, 745)->setText(QStringLiteral("2"));
    d->OnOK();
  });
  EXPECT_TRUE(numbered_->shown.empty()) << numbered_->shown.front();
  EXPECT_EQ(g_TemplateState.pendingState, 2);
  EXPECT_EQ(g_TemplateState.templatePresent, 1);
  EXPECT_EQ(g_TemplateState.current.ShapeNumber(), 14);
  EXPECT_GE(doc_.sewingList.GetCount(), 1);
  EXPECT_EQ(doc_.shapeList.GetCount(), 5);  // four holes and the button
  // The run leaves the edit menu as after an opened pattern and the
  // sewing speed of its last point sewing as the current one.
  ASSERT_FALSE(editMenu.empty());
  EXPECT_EQ(editMenu.back(), 2);
  const CSewing* lastStitches = nullptr;
  for (const CSewing* e : doc_.sewingList)
    if (e->kind == kSewPoint) lastStitches = e;
  ASSERT_NE(lastStitches, nullptr);
  EXPECT_EQ(g_CurrentSewingSpeed, lastStitches->AttributeAs<CAtrPntSew>()->speed);
}

TEST_F(TemplateCommand, ButtonholeShapeFieldsOkGiveElements) {
  UseModel(kTemplateKfn);
  RunCommand([&](TemplateDialog* d) {
    d->shapeCombo()->setCurrentIndex(0);  // square, pattern 0
    ASSERT_EQ(d->currentRow()->pattern, 0);
    EXPECT_EQ(d->tabs()->count(), 4);
    EditOf(d, 742)->setText(QStringLiteral("14.000"));  // cutting length
    EditOf(d, 831)->setText(QStringLiteral("12.000"));  // knife size
    d->OnOK();
  });
  EXPECT_TRUE(numbered_->shown.empty()) << numbered_->shown.front();
  EXPECT_EQ(g_TemplateState.pendingState, 2);
  EXPECT_GE(doc_.sewingList.GetCount(), 1);
  int knives = 0;
  for (CMachine* m : doc_.commandList) knives += m->kind == kCmdKnifeCentre;
  EXPECT_GE(knives, 1);
}

TEST_F(TemplateCommand, InvalidFieldShowsItsRangeAndTheDialogStays) {
  UseModel(kTemplateKfn);
  RunCommand([&](TemplateDialog* d) {
    EditOf(d, 742)->setText(QStringLiteral("abc"));
    d->OnOK();
    ASSERT_EQ(numbered_->shown.size(), 1u);
    // The range, then the field refused as its page labels it.
    EXPECT_EQ(numbered_->shown[0], "M351M352"
                                   "3.000M35350.000M3540.100\n\n(1) Cutting length (mm)");
    EXPECT_TRUE(d->isVisible());
    d->OnCancel();
  });
  EXPECT_EQ(g_TemplateState.pendingState, -1);
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
}

TEST_F(TemplateCommand, TemplateSavedAndOpenedByNumber) {
  UseModel(kTemplateYvk);
  const std::string saved = GetProfileName();
  SetProfileName(work_ + "/SQ-5v5.INI");
  WriteProfileString("HD", "HD_PATH", work_.c_str());
  numbered_->defaultAnswer = sq5::kIdOk;  // create the template folder
  RunCommand([&](TemplateDialog* d) {
    d->findChild<QRadioButton*>(QStringLiteral("ctl735"))->click();
    EditOf(d, 745)->setText(QStringLiteral("3"));
    EditOf(d, 729)->setText(QStringLiteral("12"));
    d->OnSaveTemplate();
    // Another value typed, then the file read back.
    EditOf(d, 745)->setText(QStringLiteral("5"));
    d->OnOpenTemplate();
    EXPECT_EQ(EditOf(d, 745)->text(), QStringLiteral("3"));
    d->OnCancel();
  });
  EXPECT_TRUE(sq5::IsRegularFile(work_ + "/Template/YVKYVK-514012.TP"));
  SetProfileName(saved);
}

TEST_F(TemplateCommand, TemplateSavedAsASeparateFileIsATemplateFileOpenFinds) {
  UseModel(kTemplateYvk);
  std::snprintf(g_HdDataFolder, sizeof g_HdDataFolder, "%s", work_.c_str());
  // Answers the next file dialog with `name`; tells what it offered.
  QStringList offered;
  QString startedIn;
  auto answerFileDialog = [&](const QString& name) {
    std::function<void()> poll;
    poll = [&, name, poll]() mutable {
      auto* f = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (f == nullptr) {
        QTimer::singleShot(10, poll);
        return;
      }
      offered = f->nameFilters();
      startedIn = f->directory().absolutePath();
      f->selectFile(name);
      static_cast<QDialog*>(f)->accept();  // as its button does
    };
    QTimer::singleShot(0, poll);
  };
  RunCommand([&](TemplateDialog* d) {
    d->findChild<QRadioButton*>(QStringLiteral("ctl735"))->click();
    d->findChild<QRadioButton*>(QStringLiteral("ctl728"))->click();  // separate file
    EditOf(d, 745)->setText(QStringLiteral("3"));
    answerFileDialog(QStringLiteral("mine"));  // typed without its extension
    d->OnSaveTemplate();
    EXPECT_EQ(startedIn.toStdString(), QDir::cleanPath(QString::fromStdString(work_)).toStdString());
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered[0].contains(QStringLiteral("*.TP"))) << offered[0].toStdString();
    EXPECT_TRUE(sq5::IsRegularFile(work_ + "/mine.TP"));
    EditOf(d, 745)->setText(QStringLiteral("5"));
    answerFileDialog(QStringLiteral("mine.TP"));
    d->OnOpenTemplate();
    EXPECT_EQ(EditOf(d, 745)->text(), QStringLiteral("3"));
    d->OnCancel();
  });
  EXPECT_TRUE(numbered_->shown.empty()) << numbered_->shown.front();
}

TEST_F(TemplateCommand, LayerAlignmentIsReleasedBeforeATemplateOnLayer2) {
  UseModel(kTemplateYvk);
  CLAY2Doc* layer2 = sq5::CreateLayer2Document();
  auto* sewing = new CSewing;
  sewing->startPoint = sewing->endPoint = {1500, 300};
  layer2->sewingList.AddTail(sewing);
  g_Layer2Doc = layer2;
  g_EditDoc = layer2;
  g_ActiveLayer = 2;
  g_Layer2Offset = {1000, 200};
  RunCommand([&](TemplateDialog* d) {
    // Told before the dialog opens, and the data is back at layer 1's origin.
    ASSERT_EQ(numbered_->shown.size(), 1u);
    EXPECT_EQ(numbered_->shown[0], "M523");
    EXPECT_EQ(g_Layer2Offset.x, 0);
    EXPECT_EQ(g_Layer2Offset.y, 0);
    EXPECT_EQ(sewing->startPoint.x, 500);
    EXPECT_EQ(sewing->startPoint.y, 100);
    d->OnCancel();
  });
  // Without an offset nothing is said.
  numbered_->shown.clear();
  RunCommand([&](TemplateDialog* d) { d->OnCancel(); });
  EXPECT_TRUE(numbered_->shown.empty());
  EXPECT_EQ(sewing->startPoint.x, 500);
  g_EditDoc = &doc_;
  g_ActiveLayer = 1;
  g_Layer2Doc = nullptr;
}

TEST_F(TemplateCommand, DialogOpensWithNoFunctionRunningAndNoToolPressed) {
  UseModel(kTemplateYvk);
  // origin: of the document (5 a pattern of the start-up); kept: whether
  // the modal tool state (the reference point) outlives the command;
  // greyed: whether the data menus are greyed for the empty pattern before
  // the input under way is cancelled (which greys them as well).
  const struct {
    int origin;
    bool referenceKept, greyed;
  } cases[] = {{0, false, false}, {1, false, false}, {5, true, true}, {2, true, true}};
  for (const auto& c : cases) {
    std::vector<int> dataMenus;  // each call: grey, and the pointer then
    sq5_test::NoticeRecorder menus;
    menus.enableDataMenus = [&](int grey) { dataMenus.push_back(grey * 10 + g_PointerActive); };
    g_TemplateState.documentOrigin = c.origin;
    g_TemplateRequest = 0;
    // A polyline input under way with its tool pressed.
    g_ToolState = 100;
    g_SubTool = 1;
    g_PointerActive = 1;
    g_InputPointCount = 2;
    g_ReferencePointSet = 1;
    RunCommand([&](TemplateDialog* d) {
      EXPECT_EQ(g_ToolState, 0) << c.origin;
      EXPECT_EQ(g_SubTool, 0) << c.origin;
      EXPECT_EQ(g_PointerActive, 0) << c.origin;
      EXPECT_EQ(g_InputPointCount, 0) << c.origin;
      EXPECT_EQ(g_ReferencePointSet, c.referenceKept ? 1 : 0) << c.origin;
      ASSERT_FALSE(dataMenus.empty());
      EXPECT_EQ(dataMenus.front() == 11, c.greyed) << c.origin;
      d->OnCancel();
    });
  }
  g_ReferencePointSet = 0;
  g_TemplateState.documentOrigin = 0;
}

// The template preview: the view shows the result with the preview bar;
// the bar's Back (or Esc, a second command 1292) brings the pattern of
// before and the dialog as it was back, its OK adopts the template.
class TemplatePreview : public TemplateCommand {
 protected:
  void SetUp() override {
    TemplateCommand::SetUp();
    UseModel(kTemplateYvk);
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", work_.c_str());
    sq5::Editor().Install(input_);
    user_->hasDefaultPrinter = [this] { return printer_; };
    sq5::RegisterCommandHandler(sq5::cmd::kTemplateInput, [] { sq5::Editor().templates().TemplateCommand(); });
  }
  void TearDown() override {
    sq5::Editor().Uninstall(input_);
    g_PreviewState = 0;
    g_TemplatePreview = 0;
    g_BrowseResume = 0;
    TemplateCommand::TearDown();
  }
  // Acts on each template dialog that opens, in turn, while `run` runs.
  void WithDialogs(std::vector<std::function<void(TemplateDialog*)>> acts, const std::function<void()>& run) {
    size_t next = 0;
    std::function<void()> poll;
    poll = [&] {
      // A dialog reopened later may sit where the last one was: each is
      // marked once it has been acted on.
      auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget());
      if (dialog != nullptr && !dialog->property("acted").toBool() && next < acts.size()) {
        dialog->setProperty("acted", true);
        acts[next++](dialog);
      }
      if (next < acts.size()) QTimer::singleShot(10, poll);
    };
    QTimer::singleShot(0, poll);
    run();
    EXPECT_EQ(next, acts.size());
  }
  static void ChooseFlatTwoPasses(TemplateDialog* d) {
    d->findChild<QRadioButton*>(QStringLiteral("ctl735"))->click();
    EditOf(d, 745)->setText(QStringLiteral("2"));
  }
  static QWidget* Bar() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window of its own, or a bar inside the main window.
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QStringLiteral("PreviewBar1108") && w->isVisible()) return w;
    return nullptr;
  }
  void ExpectPreviewShown() {
    EXPECT_EQ(g_TemplatePreview, 1);
    EXPECT_EQ(g_PreviewState, 1);
    EXPECT_GE(doc_.sewingList.GetCount(), 1);
    EXPECT_GT(g_TemplateState.previewStitchCount, 0);
    EXPECT_NE(Bar(), nullptr);
  }
  sq5::MachineDataInput input_;
  bool printer_ = true;
};

TEST_F(TemplatePreview, BackBringsThePatternAndTheDialogAsTheyWere) {
  printer_ = false;
  WithDialogs({[&](TemplateDialog* d) {
                 ChooseFlatTwoPasses(d);
                 // Without a printer there is no print preview.
                 d->OnPreview();
                 ASSERT_EQ(numbered_->shown.size(), 1u);
                 EXPECT_EQ(numbered_->shown[0], "M397");
                 EXPECT_TRUE(d->isVisible());
                 printer_ = true;
                 d->OnPreview();
               },
               [&](TemplateDialog* d) {
                 // Reopened on the same shape and values, over the pattern of before.
                 EXPECT_EQ(d->currentRow()->pattern, 14);
                 EXPECT_EQ(EditOf(d, 745)->text(), QStringLiteral("2"));
                 EXPECT_EQ(doc_.sewingList.GetCount(), 0);
                 EXPECT_EQ(g_PreviewState, 0);
                 d->OnCancel();
               }},
              [&] {
                sq5::Editor().templates().TemplateCommand();
                ExpectPreviewShown();
                sq5::OnPreviewBack();
              });
  EXPECT_EQ(g_TemplatePreview, 0);
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_EQ(g_TemplateState.pendingState, -1);
  EXPECT_EQ(doc_.sewingList.GetCount(), 0);
}

TEST_F(TemplatePreview, EscBringsThePatternBackAndOkAdoptsTheTemplate) {
  WithDialogs({[&](TemplateDialog* d) {
                 ChooseFlatTwoPasses(d);
                 d->OnPreview();
               },
               [&](TemplateDialog* d) {
                 // The preview left without the bar: the pattern of before all the same.
                 EXPECT_EQ(doc_.sewingList.GetCount(), 0);
                 d->OnPreview();
               }},
              [&] {
                sq5::Editor().templates().TemplateCommand();
                ExpectPreviewShown();
                sq5::Editor().templates().TemplateCommand();
              });
  ExpectPreviewShown();
  sq5::OnPreviewOpen();
  EXPECT_EQ(g_TemplatePreview, 0);
  EXPECT_EQ(g_PreviewState, 0);
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_EQ(g_TemplateState.pendingState, 2);
  EXPECT_EQ(g_TemplateState.current.ShapeNumber(), 14);
  EXPECT_GE(doc_.sewingList.GetCount(), 1);
  EXPECT_EQ(g_TotalStitchCount, g_TemplateState.previewStitchCount);
  EXPECT_TRUE(input_.PreviewTempFileMissing());
}

TEST_F(TemplatePreview, OkAfterParameterDataReturnsToTheDialogWithTheDataRead) {
  // Button-sewing parameter data: pattern 14, three passes.
  const std::string text =
      "%\r\nN1 G71 M60 P1 X30 M65 K2\r\n"
      "N2 M66 K100 X-1.600 Y-1.600 I3.200 J2.400 P100 S1500\r\n"
      "N3 M67 K100 X3\r\nN4 M02\r\n";
  FileFormatOptions options;
  options.modelIndex = g_ModelIndex;
  ASSERT_EQ(ReadDatText(text, doc_, options), 0) << g_DataErrorCode;
  g_FileFormat = 422;
  WithDialogs({[&](TemplateDialog* d) {
                 ChooseFlatTwoPasses(d);
                 d->OnPreview();
               },
               [&](TemplateDialog* d) {
                 // Reopened after the OK of the preview bar: from the data
                 // read, for a pattern read from data, nothing asked.
                 EXPECT_EQ(g_TemplateState.pendingState, 0);
                 EXPECT_EQ(g_TemplateState.documentOrigin, 3);
                 EXPECT_EQ(g_TemplateState.reentry, 0);
                 EXPECT_EQ(g_TemplateState.askBeforeReplace, 0);
                 EXPECT_EQ(d->currentRow()->pattern, 14);
                 EXPECT_EQ(EditOf(d, 745)->text(), QStringLiteral("3"));
                 d->OnCancel();
               }},
              [&] {
                sq5::Editor().templates().TemplateCommand();
                ExpectPreviewShown();
                sq5::OnPreviewOpen();
              });
  EXPECT_EQ(g_TemplatePreview, 0);
  EXPECT_EQ(Bar(), nullptr);
  // The adopted preview stays the pattern.
  EXPECT_GE(doc_.sewingList.GetCount(), 1);
  EXPECT_TRUE(numbered_->shown.empty()) << numbered_->shown.front();
  g_FileFormat = 0;
}

TEST_F(TemplatePreview, APreviewThatCannotBeShownBringsThePatternOfBefore) {
  ASSERT_EQ(doc_.OnOpenDocument(SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd"), 1);
  const int sewings = static_cast<int>(doc_.sewingList.GetCount());
  ASSERT_GT(sewings, 0);
  user_->openWindow = [](int) { return 0; };
  WithDialogs({[&](TemplateDialog* d) {
                 ChooseFlatTwoPasses(d);
                 d->OnPreview();
               }},
              [&] { EXPECT_EQ(OnTemplateCommand(), 2); });
  EXPECT_EQ(g_TemplateState.dialogResult, 0);
  EXPECT_EQ(g_TemplatePreview, 0);
  EXPECT_EQ(g_PreviewState, 0);
  EXPECT_EQ(static_cast<int>(doc_.sewingList.GetCount()), sewings);
  EXPECT_TRUE(input_.PreviewTempFileMissing());
}

TEST_F(TemplateCommand, OrdinaryModelDoesNothing) {
  g_ModelIndex = 0;
  ASSERT_NE(GetModelRecord(0)->modelCode, 101);
  bool opened = false;
  // The watch ends with the test (it must not close a later test's dialog).
  QTimer watch;
  watch.setSingleShot(true);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != nullptr) {
      opened = true;
      QApplication::activeModalWidget()->close();
    }
  });
  watch.start(50);
  sq5::Editor().templates().TemplateCommand();
  EXPECT_FALSE(opened);
  EXPECT_TRUE(numbered_->shown.empty());
}


// The label a page's form shows for a field, empty when none.
QString LabelOf(QWidget* field) {
  for (QWidget* w = field->parentWidget(); w != nullptr; w = w->parentWidget()) {
    for (QFormLayout* form : w->findChildren<QFormLayout*>())
      if (auto* label = qobject_cast<QLabel*>(form->labelForField(field))) return label->text();
  }
  return {};
}

// What a user sees of the pages: the button shapes by name, the group
// boxes, the illustrations whose numbered dimensions the field labels
// repeat, and the flowing bar-tack offsets under their own labels.
TEST_F(TemplateCommand, PagesShowShapeNamesGroupsAndIllustrations) {
  UseModel(kTemplateYvk);
  RunCommand([&](TemplateDialog* d) {
    for (const char* series : {"ctl727", "ctl735"}) {
      d->findChild<QRadioButton*>(QLatin1String(series))->click();
      QComboBox* combo = d->shapeCombo();
      ASSERT_GT(combo->count(), 0);
      for (int i = 0; i < combo->count(); ++i) {
        bool number = false;
        combo->itemText(i).toInt(&number);
        EXPECT_FALSE(number || combo->itemText(i).isEmpty()) << series << " " << i;
      }
    }
    // Flat sewing, four holes: the picture, the hole-spacing group and the
    // numbered labels.
    ASSERT_EQ(d->currentRow()->pattern, 14);
    QWidget* page = d->tabs()->widget(0);
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("picture_yvk_four_holes")), nullptr);
    EXPECT_NE(page->findChild<QGroupBox*>(QStringLiteral("group_22014")), nullptr);
    EXPECT_TRUE(LabelOf(EditOf(d, 748)).startsWith(QStringLiteral("(3) "))) << LabelOf(EditOf(d, 748)).toStdString();
    EXPECT_FALSE(LabelOf(EditOf(d, 745)).startsWith(QStringLiteral("(")));
    d->OnCancel();
  });

  UseModel(kTemplateKfn);
  RunCommand([&](TemplateDialog* d) {
    QComboBox* combo = d->shapeCombo();
    int withPicture = 0;
    bool flowingSeen = false;
    for (int i = 0; i < combo->count(); ++i) {
      combo->setCurrentIndex(i);
      d->OnShapeChange();
      const int pattern = d->currentRow()->pattern;
      QWidget* shapePage = d->tabs()->widget(0);
      bool pictured = false;
      for (QLabel* l : shapePage->findChildren<QLabel*>())
        pictured = pictured || l->objectName().startsWith(QStringLiteral("picture_kfn_"));
      withPicture += pictured ? 1 : 0;
      if (pattern >= 25 && pattern <= 28) {
        flowingSeen = true;
        EXPECT_EQ(LabelOf(EditOf(d, 752)), QStringLiteral("(9) Flowing bar-tack offset, left (mm)"));
        EXPECT_EQ(LabelOf(EditOf(d, 753)), QStringLiteral("(10) Flowing bar-tack offset, right (mm)"));
      }
    }
    EXPECT_TRUE(flowingSeen);
    EXPECT_EQ(withPicture, combo->count());
    // The fixed pages' group boxes and pictures.
    for (int group : {21920, 21921, 21922, 21923})
      EXPECT_NE(d->tabs()->widget(1)->findChild<QGroupBox*>(QStringLiteral("group_%1").arg(group)), nullptr);
    EXPECT_NE(d->tabs()->widget(1)->findChild<QLabel*>(QStringLiteral("picture_kfn_underlay")), nullptr);
    for (int group : {21924, 21925})
      EXPECT_NE(d->tabs()->widget(2)->findChild<QGroupBox*>(QStringLiteral("group_%1").arg(group)), nullptr);
    for (int group : {21926, 21927, 21928})
      EXPECT_NE(d->tabs()->widget(3)->findChild<QGroupBox*>(QStringLiteral("group_%1").arg(group)), nullptr);
    // The active-tension note stays at the top of its group.
    auto* tension = d->tabs()->widget(3)->findChild<QGroupBox*>(QStringLiteral("group_21928"));
    ASSERT_NE(tension, nullptr);
    EXPECT_NE(tension->findChild<QLabel*>(QStringLiteral("ctl737")), nullptr);
    d->OnCancel();
  });
}

}  // namespace
