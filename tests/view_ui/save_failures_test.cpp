// Every command of the real frame that saves the pattern or puts another in
// its place, with its write made to fail (a folder that is missing, one the
// user cannot write, a full disk) and its questions cancelled, on each
// layer: nothing of the pattern, the layer link or the layer offset is lost,
// and the user is told and asked again (Save As comes back until the
// pattern is saved or the dialog is cancelled) or the command stops.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_session.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "tests/view_ui/frame_fixture.h"

namespace save_failures_test {
namespace {

namespace fs = std::filesystem;
namespace cmd = sq5::cmd;

// The folder a test run by another user works in (the parent's).
constexpr const char* kChildFolder = "SQ5_SAVE_FAILURES_FOLDER";
constexpr const char* kFirst = SQ5_SOURCE_DIR "/tests/fixtures/drawing/stitches.sqd";
constexpr const char* kSecond = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";
constexpr IntPoint kOffset{1000, 0};

// How the place the pattern is written to fails.
enum class Failure { kMissingFolder, kReadOnlyFolder, kFullDisk };

// What the edited pattern is when the command is given: one layer; two
// layers (layer 2 read from a file of its own, linked with an offset) with
// layer 1 or layer 2 edited; two layers with layer 1 edited and layer 2
// drawn anew, not yet saved.
enum class Start { kOneLayer, kLayer1, kLayer2, kLayer2Unsaved };

// How the command is given.
enum class Act { kSaveAs, kSave, kClose, kNew, kOpen, kDrop, kHdInput, kWindowClose, kStartWindow };

// An answer to a window the command opens, in order: the file dialog given
// the path that fails or a good one, or cancelled; the launcher's New and
// the new-pattern dialog's OK.
enum class Dialog { kFailing, kGood, kCancel, kLauncherNew, kOk };

// Which layer-2 file a save of layer 1 links afterwards.
enum class Link { kNotChecked, kNone, kLayer2File, kGood };

struct Case {
  const char* what;
  Start start;
  bool inPlace;  // the pattern has its file in the place that fails (else it is new)
  Act act;
  std::vector<int> boxes;       // answers to the message boxes (OK when none is left)
  std::vector<Dialog> dialogs;  // every window the command opens
  int saveQuestions;            // how often the pattern was offered for saving
  int saved;                    // the layer whose pattern the good path holds (0 none)
  bool kept;                    // the patterns, the layer 2 in use and its offset stay
  Link link;
  int layerAfter = 0;           // the layer edited afterwards (0: the one edited before)
};

// Reads the pattern file at `path`; false (a failure of the case) when it
// is not there or not read.
bool ReadSaved(const fs::path& path, CVRD42KDoc* doc) {
  std::string reason;
  const int read = sq5::ReadDocumentFile(path.string(), *doc, &reason);
  EXPECT_EQ(read, 0) << path << ": " << reason;
  return read == 0;
}

int Elements(const CVRD42KDoc* doc) {
  return doc == nullptr ? -1
                        : static_cast<int>(doc->shapeList.GetCount() + doc->sewingList.GetCount() +
                                           doc->pointShapeList.GetCount());
}

class SaveFailuresTest : public sq5_test::FrameFixture {
 protected:
  // A copy run as another user works in the folder of the test that
  // started it.
  SaveFailuresTest() : FrameFixture(kChildFolder) {}

  void SetUp() override {
    FrameFixture::SetUp();
    // A write beyond the limit fails as on a full disk (the system's
    // "file too large", told as a full disk); the signal it sends is not
    // taken.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &unlimited_);
  }
  void TearDown() override {
    FillDisk(false);
    MendPlace();
    FrameFixture::TearDown();
  }

  // The place of the case: its own folder, made writable.
  void NewPlace(const std::string& name) {
    MendPlace();
    place_ = folder / name;
    good_ = folder / (name + "-good");
    fs::create_directories(place_);
    fs::create_directories(good_);
  }
  // The place stops taking files.
  void BreakPlace(Failure failure) {
    if (failure == Failure::kMissingFolder) fs::remove_all(place_);
    if (failure == Failure::kReadOnlyFolder) chmod(place_.c_str(), 0555);
  }
  void MendPlace() {
    if (!place_.empty() && fs::exists(place_)) chmod(place_.c_str(), 0755);
  }
  // A full disk: files no longer grow beyond a kilobyte (the patterns are
  // larger).
  void FillDisk(bool full) {
    rlimit limit = unlimited_;
    if (full) limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  // File > Open of `path` as a file named at start-up (no dialog).
  void OpenNamed(const std::string& path) {
    sq5::RememberStartupFile(path, folder.string());
    g_StartupFile.openedAtStartup = 0;
    frame->OnCommand(cmd::kFileOpen);
    ASSERT_EQ(std::string(g_DataFilePath), path);
  }
  // File > Save As, its dialog answered with `path`.
  void SaveAs(const fs::path& path) {
    ASSERT_EQ(RunWithDialogSteps(cmd::kFileSaveAs, {TypePath(path)}), 1);
    ASSERT_EQ(std::string(g_DataFilePath), path.string());
  }

  static DialogStep TypePath(const fs::path& path) {
    return [path](QDialog* d) {
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr || !d->inherits("QFileDialog")) {
        ADD_FAILURE() << "a file dialog was expected, not " << d->metaObject()->className();
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        return;
      }
      name->setText(QString::fromStdString(path.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    };
  }

  // The state the command starts from.
  void Prepare(const Case& c, Failure failure) {
    g_SaveLayerRelations = 1;
    g_Layer2Doc = sq5::CreateLayer2Document();
    OpenNamed(kFirst);
    if (c.start != Start::kOneLayer) {
      SaveAs(place_ / "first.SQD");
      ASSERT_EQ(ToggleActiveLayer(1), 0);
      if (c.start == Start::kLayer2Unsaved) {
        OpenNamed(kSecond);
        g_DataFilePath[0] = '\0';
        g_NewPattern = 1;
        g_PatternModified = 1;
      } else {
        OpenNamed(kSecond);
        SaveAs(good_ / "second.SQD");
      }
      g_Layer2Offset = kOffset;
      MoveLayer2Data(kOffset.x, kOffset.y);
      if (c.start != Start::kLayer2) {
        ASSERT_EQ(ToggleActiveLayer(1), 0);
      }
    } else if (c.inPlace) {
      SaveAs(place_ / "first.SQD");
    }
    // The edited pattern changed; it has no file of its own unless it is
    // written in place.
    g_PatternModified = 1;
    if (!c.inPlace) g_NewPattern = 1;
    layer1_ = Elements(g_Layer1Doc);
    layer2_ = Elements(g_Layer2Doc);
    BreakPlace(failure);
    boxes.clear();
  }

  void Act(const Case& c, Failure failure) {
    std::deque<DialogStep> steps;
    for (const Dialog d : c.dialogs) {
      switch (d) {
        case Dialog::kFailing:
          steps.push_back([this, failure](QDialog* dialog) {
            TypePath(place_ / "saved.SQD")(dialog);
            if (failure == Failure::kFullDisk) FillDisk(true);
          });
          break;
        case Dialog::kGood:
          steps.push_back([this](QDialog* dialog) {
            FillDisk(false);
            TypePath(good_ / "saved.SQD")(dialog);
          });
          break;
        case Dialog::kCancel:
          steps.push_back([this](QDialog* dialog) {
            FillDisk(false);
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
          });
          break;
        case Dialog::kLauncherNew:
          steps.push_back([this](QDialog* dialog) {
            FillDisk(false);
            auto* button = dialog->findChild<QAbstractButton*>(QStringLiteral("button394"));
            ASSERT_NE(button, nullptr) << dialog->metaObject()->className();
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
          });
          break;
        case Dialog::kOk:
          steps.push_back([](QDialog* dialog) {
            // Its OK button, as the user presses it.
            if (auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ctl1")))
              QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
            else
              QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
          });
          break;
      }
    }
    // A window more than the case expects is named and closed.
    steps.push_back([](QDialog* dialog) {
      ADD_FAILURE() << "a window more: " << dialog->metaObject()->className();
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    answers = c.boxes;
    // A save in place on a full disk fails from the start.
    if (c.inPlace && failure == Failure::kFullDisk) FillDisk(true);
    std::function<void()> action;
    switch (c.act) {
      case Act::kSaveAs: action = [this] { frame->OnCommand(cmd::kFileSaveAs); }; break;
      case Act::kSave: action = [this] { frame->OnCommand(cmd::kFileSave); }; break;
      case Act::kClose: action = [this] { frame->OnCommand(cmd::kFileClose); }; break;
      case Act::kNew: action = [this] { frame->OnCommand(cmd::kFileNew); }; break;
      case Act::kOpen: action = [this] { frame->OnCommand(cmd::kFileOpen); }; break;
      case Act::kHdInput: action = [this] { frame->OnCommand(cmd::kHdInput); }; break;
      case Act::kWindowClose: action = [this] { frame->close(); }; break;
      case Act::kStartWindow:
        action = [this] { sq5::ReturnToStartDialog(frame->view(), 1); };
        break;
      case Act::kDrop:
        action = [this] {
          QMimeData mime;
          mime.setUrls({QUrl::fromLocalFile(QString::fromLatin1(kSecond))});
          const QPointF at(frame->width() / 2.0, frame->height() / 2.0);
          QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
          QApplication::sendEvent(frame.get(), &enter);
          QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
          QApplication::sendEvent(frame.get(), &drop);
        };
        break;
    }
    ran_ = RunWithDialogSteps(action, std::move(steps), true);
    FillDisk(false);
  }

  // What a save of layer 1 now links: its Save As into a file of its own.
  void ExpectLink(const Case& c) {
    if (c.link == Link::kNotChecked) return;
    if (g_ActiveLayer == 2) {
      EXPECT_EQ(ToggleActiveLayer(1), 0);
    }
    const fs::path after = good_ / "after.SQD";
    EXPECT_EQ(RunWithDialogSteps(cmd::kFileSaveAs, {TypePath(after)}), 1);
    CVRD42KDoc saved;
    if (!ReadSaved(after, &saved)) return;
    const std::string linked = saved.header.layerFile;
    switch (c.link) {
      case Link::kNone:
        EXPECT_EQ(linked, "");
        return;
      case Link::kLayer2File:
        EXPECT_EQ(linked, (good_ / "second.SQD").string());
        break;
      case Link::kGood:
        EXPECT_EQ(linked, (good_ / "saved.SQD").string());
        break;
      case Link::kNotChecked:
        return;
    }
    EXPECT_EQ(saved.header.layerOffset.x, kOffset.x);
    EXPECT_EQ(saved.header.layerOffset.y, kOffset.y);
  }

  // Runs every case of the table with the place failing as `failure`.
  void Walk(Failure failure);

  fs::path place_, good_;
  int layer1_ = 0, layer2_ = 0, ran_ = 0;
  rlimit unlimited_{};
};

// The message a failed write shows for each way it fails.
bool ToldOf(Failure failure, const std::vector<int>& shown) {
  const auto has = [&shown](int m) { return std::find(shown.begin(), shown.end(), m) != shown.end(); };
  switch (failure) {
    case Failure::kMissingFolder: return has(sq5::kMsgFolderNotFound);
    case Failure::kReadOnlyFolder: return has(sq5::kMsgWriteProtected) || has(sq5::kMsgReadOnlyFile);
    case Failure::kFullDisk: return has(sq5::kMsgDiskFull);
  }
  return false;
}

void SaveFailuresTest::Walk(Failure failure) {
  using D = Dialog;
  const int Y = sq5::kIdYes, N = sq5::kIdNo, C = sq5::kIdCancel, OK = sq5::kIdOk;
  // The message boxes in order: the save question, then the failure's
  // message (OK), and so on.
  const Case cases[] = {
      // Save As and Save: the dialog comes again after the failed write.
      {"Save As, layer 1: again, then saved", Start::kOneLayer, false, Act::kSaveAs, {OK},
       {D::kFailing, D::kGood}, 0, 1, true, Link::kNotChecked},
      {"Save As, layer 1: again, then cancelled", Start::kOneLayer, false, Act::kSaveAs, {OK},
       {D::kFailing, D::kCancel}, 0, 0, true, Link::kNotChecked},
      {"Save As, layer 2: again, then saved and linked", Start::kLayer2, false, Act::kSaveAs, {OK},
       {D::kFailing, D::kGood}, 0, 2, true, Link::kGood},
      {"Save of a new pattern, layer 2: again, then cancelled", Start::kLayer2, false, Act::kSave,
       {OK}, {D::kFailing, D::kCancel}, 0, 0, true, Link::kLayer2File},
      {"Save in place, layer 1 of two: told", Start::kLayer1, true, Act::kSave, {Y, OK}, {}, 0, 0,
       true, Link::kLayer2File},
      // File > Close; a close of layer 1 empties layer 2 before layer 1 is
      // saved, and that save links it.
      {"Close, layer 1 of two: again, then saved with the link", Start::kLayer1, false, Act::kClose,
       {Y, OK}, {D::kFailing, D::kGood, D::kLauncherNew, D::kOk}, 1, 1, false, Link::kNotChecked},
      {"Close, layer 1 of two: again, cancelled: link and offset stay", Start::kLayer1, false,
       Act::kClose, {Y, OK}, {D::kFailing, D::kCancel}, 1, 0, true, Link::kLayer2File},
      {"Close, layer 1 of two, in place: told, link and offset stay", Start::kLayer1, true,
       Act::kClose, {Y, OK}, {}, 1, 0, true, Link::kLayer2File},
      {"Close, layer 1 of two: the question cancelled keeps the link", Start::kLayer1, false,
       Act::kClose, {C}, {}, 1, 0, true, Link::kLayer2File},
      {"Close, layer 2: again, cancelled: layer 2 stays", Start::kLayer2, false, Act::kClose,
       {Y, OK}, {D::kFailing, D::kCancel}, 1, 0, true, Link::kLayer2File},
      {"Close, layer 2: again, then saved and closed", Start::kLayer2, false, Act::kClose, {Y, OK},
       {D::kFailing, D::kGood}, 1, 2, false, Link::kNone},
      // Leaving two-layer editing: a layer 2 drawn anew is saved first.
      {"Close, layer 2 unsaved: again, cancelled: both layers stay, on layer 2",
       Start::kLayer2Unsaved, false, Act::kClose, {Y, OK}, {D::kFailing, D::kCancel}, 1, 0, true,
       Link::kNotChecked, 2},
      {"Close, layer 2 unsaved: again, saved; layer 1's question cancelled: linked", Start::kLayer2Unsaved,
       false, Act::kClose, {Y, OK, C}, {D::kFailing, D::kGood}, 2, 2, true, Link::kGood},
      // The commands that put another pattern in its place.
      {"New, layer 1: again, cancelled: kept", Start::kOneLayer, false, Act::kNew, {Y, OK},
       {D::kFailing, D::kCancel}, 1, 0, true, Link::kNotChecked},
      {"New, layer 2: again, cancelled: kept", Start::kLayer2, false, Act::kNew, {Y, OK},
       {D::kFailing, D::kCancel}, 1, 0, true, Link::kLayer2File},
      {"Open, layer 1: again, saved, then the open dialog", Start::kOneLayer, false, Act::kOpen,
       {Y, OK}, {D::kFailing, D::kGood, D::kCancel}, 1, 1, true, Link::kNotChecked},
      {"Open, layer 2: again, cancelled: kept", Start::kLayer2, false, Act::kOpen, {Y, OK},
       {D::kFailing, D::kCancel}, 1, 0, true, Link::kLayer2File},
      {"Drop, layer 1: again, cancelled: kept", Start::kOneLayer, false, Act::kDrop, {Y, OK},
       {D::kFailing, D::kCancel}, 1, 0, true, Link::kNotChecked},
      {"Drop, layer 2: again, cancelled: kept", Start::kLayer2, false, Act::kDrop, {Y, OK},
       {D::kFailing, D::kCancel}, 1, 0, true, Link::kLayer2File},
      {"Machine-data read, layer 1: again, cancelled: kept", Start::kOneLayer, false,
       Act::kHdInput, {Y, OK}, {D::kFailing, D::kCancel}, 1, 0, true, Link::kNotChecked},
      // Closing the window (and the exit, its command).
      {"Window close: again, cancelled: stays open", Start::kOneLayer, false, Act::kWindowClose,
       {Y, OK}, {D::kFailing, D::kCancel}, 1, 0, true, Link::kNotChecked},
      {"Window close, layer 1 of two, in place: told, link and offset stay", Start::kLayer1, true,
       Act::kWindowClose, {Y, OK}, {}, 1, 0, true, Link::kLayer2File},
      // The way back to the start window (after a failed read) empties the
      // pattern edited and saves a changed layer 2 first; its question has
      // no Cancel and comes again until the layer is saved or given up.
      {"Start window, layer 2 unsaved: again, cancelled, asked again, No", Start::kLayer2Unsaved,
       false, Act::kStartWindow, {OK, OK, Y, OK, N, OK},
       {D::kFailing, D::kCancel, D::kLauncherNew, D::kOk}, 2, 0, false, Link::kNotChecked},
      {"Start window, layer 2 unsaved: again, then saved", Start::kLayer2Unsaved, false,
       Act::kStartWindow, {OK, OK, Y, OK, OK}, {D::kFailing, D::kGood, D::kLauncherNew, D::kOk}, 1,
       2, false, Link::kNotChecked},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (index > 0) {
      frame.reset();
      TearDown();
      SetUp();
    }
    MakeFrame();
    NewPlace("case" + std::to_string(index++));
    Prepare(c, failure);
    if (HasFatalFailure()) return;
    const int edited = g_ActiveLayer;
    const CVRD42KDoc* editedDoc = GetEditDoc();
    const std::string editedFile = g_DataFilePath;
    Act(c, failure);
    EXPECT_EQ(ran_, static_cast<int>(c.dialogs.size()));
    EXPECT_TRUE(answers.empty()) << answers.size() << " answers left";
    // Told: the failure's own message.
    const bool failed = std::find(c.dialogs.begin(), c.dialogs.end(), D::kFailing) != c.dialogs.end() ||
                        c.inPlace;
    if (failed) {
      EXPECT_TRUE(ToldOf(failure, frame->shownMessages()));
    }
    // Asked: the save question as often as the case says.
    const int questions = static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [](const std::string& b) {
      return b.find(GetConfirmText(sq5::kConfirmSaveChanges)) != std::string::npos ||
             b.find(GetConfirmText(sq5::kConfirmSaveOnExit)) != std::string::npos;
    }));
    EXPECT_EQ(questions, c.saveQuestions);
    EXPECT_FALSE(fs::exists(place_ / "saved.SQD"));
    CVRD42KDoc saved;
    if (c.saved != 0 && ReadSaved(good_ / "saved.SQD", &saved)) {
      EXPECT_EQ(Elements(&saved), c.saved == 1 ? layer1_ : layer2_);
      // Layer 1 saved by a close links layer 2's file with its offset.
      if (c.act == Act::kClose && c.saved == 1) {
        EXPECT_EQ(std::string(saved.header.layerFile), (good_ / "second.SQD").string());
        EXPECT_EQ(saved.header.layerOffset.x, kOffset.x);
      }
    }
    if (c.kept) {
      // The patterns stay; the one edited is still changed, with its file,
      // unless it was saved.
      const int layer = c.layerAfter != 0 ? c.layerAfter : edited;
      EXPECT_EQ(g_ActiveLayer, layer);
      EXPECT_EQ(Elements(g_Layer1Doc), layer1_);
      if (layer == edited) {
        EXPECT_EQ(GetEditDoc(), editedDoc);
        if (c.saved != edited) {
          EXPECT_EQ(g_PatternModified, 1);
          EXPECT_EQ(std::string(g_DataFilePath), editedFile);
        }
      }
      if (g_Layer2InUse != 0) {
        EXPECT_EQ(g_Layer2Offset.x, kOffset.x);
        EXPECT_EQ(g_Layer2Offset.y, kOffset.y);
        EXPECT_EQ(Elements(g_Layer2Doc), layer2_);
      }
      EXPECT_TRUE(frame->isVisible());
    }
    if (c.act == Act::kStartWindow || (c.act == Act::kClose && !c.kept && edited == 1)) {
      // Back at the start: the next pattern is layer 1's.
      EXPECT_EQ(g_ActiveLayer, 1);
      EXPECT_EQ(GetEditDoc(), g_Layer1Doc);
      EXPECT_EQ(g_Layer2InUse, 0);
      EXPECT_EQ(frame->windowTitle().indexOf(QStringLiteral("[Layer")), -1);
    }
    ExpectLink(c);
  }
}

TEST_F(SaveFailuresTest, AMissingFolderLosesNothing) { Walk(Failure::kMissingFolder); }

TEST_F(SaveFailuresTest, AFullDiskLosesNothing) { Walk(Failure::kFullDisk); }

// A folder the user cannot write: as the user of the test, or, for root
// (who may write anywhere), in a copy of this test run as the user nobody.
TEST_F(SaveFailuresTest, AReadOnlyFolderLosesNothing) {
  if (geteuid() != 0) {
    Walk(Failure::kReadOnlyFolder);
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "root may write anywhere, and there is no user nobody";
  // The child works in this test's folder, which becomes the other user's.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    (void)lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
  ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(kChildFolder, folder.c_str(), 1);
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      std::_Exit(126);
    // Qt's runtime folder of that user in the test's folder, which goes
    // with it.
    const std::string runtime = (folder / "runtime").string();
    mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::execl("/proc/self/exe", "/proc/self/exe",
            "--gtest_filter=SaveFailuresTest.AReadOnlyFolderLosesNothing", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "the user nobody cannot run this test here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the walk as the user nobody failed (its output above)";
}

}  // namespace
}  // namespace save_failures_test
