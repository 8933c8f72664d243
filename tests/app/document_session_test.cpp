// The document session without a window: the decisions of closing and of
// File > Save and Save As as tables of cases (which questions are asked, what
// is written where, the flags afterwards), reading a file through its format
// without costing the edited pattern, and the file-format registry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/companion_files.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/image_layer.h"
#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "app/pattern_memento.h"
#include "app/settings.h"
#include "app/user_host.h"
#include "platform/message_box.h"
#include "tests/app/document_test_support.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reset_all_state.h"

namespace {

using sq5::SaveAsResult;
using sq5::SaveOutcome;

// The session's questions by their confirmation (26 is both the
// overwrite question, Yes/No/Cancel, and the unchanged one, Yes/No).
const char* QuestionName(int confirmation, int buttons) {
  switch (confirmation) {
    case 67: return "bitmap?";
    case 22: return "save?";
    case 23: return "save changes?";
    case 26: return buttons == sq5::kMbYesNo ? "unchanged?" : "overwrite?";
  }
  return "?";
}

// A host that answers from a script and writes what it is asked to into a
// log; the Save As dialog really writes files. It is the user host too,
// for the session's questions, provides the Save As dialog and the device
// writer from the same script, and registers a companion file that logs
// the pattern it is saved with and answers `companions`.
class ScriptedSession : public sq5::SessionProvider, public sq5::UserHost {
 public:
  explicit ScriptedSession(const sq5test::TempDir& dir) : dir_(dir) {
    sq5::InstallProvider<sq5::SessionProvider>(*this);
    sq5::InstallProvider<sq5::SaveAsProvider>(dialog_);
    sq5::InstallProvider<sq5::MachineDataOutputProvider>(writer_);
    sq5::SetUserHost(this);
    sq5::RegisterCompanionFile({"scripted", "TST", [this](const std::string&, int) {
                                  const std::string pattern = g_DataFilePath;
                                  log.push_back("companions " +
                                                pattern.substr(pattern.rfind('/') + 1));
                                  return static_cast<sq5::CompanionResult>(companions);
                                }, nullptr});
  }
  ~ScriptedSession() override {
    sq5::UnregisterCompanionFile("scripted");
    if (sq5::CurrentUserHost() == this) sq5::SetUserHost(nullptr);
    Uninstall();
  }
  // No frame: what the session asks of it holds its placeholder.
  void Uninstall() {
    sq5::UninstallProvider<sq5::SessionProvider>(*this);
    sq5::UninstallProvider<sq5::SaveAsProvider>(dialog_);
    sq5::UninstallProvider<sq5::MachineDataOutputProvider>(writer_);
  }

  int Message(int, const std::string&, std::string_view) override { return sq5::kIdOk; }
  int Confirm(int k, const std::string&, int buttons, std::string_view) override {
    log.push_back(QuestionName(k, buttons));
    if (answers.empty()) return sq5::kIdCancel;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  int RunDialog(int) override { return 2; }
  SaveAsResult SaveAs() {
    log.push_back("saveas");
    if (saveAs.empty()) return sq5::kSaveAsCancelled;
    const SaveAsResult r = saveAs.front();
    saveAs.erase(saveAs.begin());
    if (r == sq5::kSaveAsCallerWrites)
      std::strcpy(g_DataFilePath, dir_.File("chosen.SQD").c_str());
    return r;
  }
  bool BitmapEdited() override { return bitmapEdited; }
  bool BitmapUnderlayLoaded() override { return underlay; }
  bool EditingHoldsOpen() override { return editing; }
  int ReturnToFirstLayer() override {
    log.push_back("layer1");
    return layer;
  }
  int OpenStartupFile() override { return -1; }

  std::vector<std::string> log;
  std::vector<int> answers;
  std::vector<SaveAsResult> saveAs;
  int saveAsReason = 0, companions = 0, device = 0, layer = 0;
  // The editor's own: where the pattern came from and its format.
  int& medium = g_CurrentMedium;
  int& fileFormat = g_FileFormat;
  bool bitmapEdited = false, underlay = false, editing = false;

 private:
  class Dialog final : public sq5::SaveAsProvider {
   public:
    explicit Dialog(ScriptedSession& s) : s_(s) {}
    SaveAsResult SavePatternAs(int) override { return s_.SaveAs(); }
    SaveAsResult ExportDxf() override {
      s_.log.push_back("dxf");
      return s_.SaveAs();
    }

   private:
    ScriptedSession& s_;
  };
  class Writer final : public sq5::MachineDataOutputProvider {
   public:
    explicit Writer(ScriptedSession& s) : s_(s) {}
    int CheckDataFolderWritable() override { return 0; }
    int GetSaveAsReason(int) override { return s_.saveAsReason; }
    int WritePatternToDevice(int) override {
      s_.log.push_back("device");
      return s_.device;
    }

   private:
    ScriptedSession& s_;
  };

  const sq5test::TempDir& dir_;
  Dialog dialog_{*this};
  Writer writer_{*this};
};

using Log = std::vector<std::string>;

class DocumentSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    ASSERT_EQ(ReadPatternDocument(doctest::FixturePath("golden_v6.sqd"), doc, {}), 0);
    doc.CopyHeaderToSettings();
    g_Layer1Doc = g_EditDoc = &doc;
    g_ActiveLayer = 1;
    std::strcpy(g_DataFilePath, dir.File("pattern.SQD").c_str());
    g_FileFormat = 1;  // the editor's own pattern file
  }
  void TearDown() override {
    g_Layer1Doc = g_EditDoc = nullptr;
    sq5_test::ResetAllState();
  }
  bool Written(const std::string& name) const {
    return !doctest::ReadFile(dir.File(name)).empty();
  }
  // The state of a fresh test for the next case of a table: no files, the
  // pattern open again, a host with no answers.
  void NextCase() {
    TearDown();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(entry.path());
    SetUp();
    host.reset();  // its companion goes before the next one registers
    host = std::make_unique<ScriptedSession>(dir);
  }

  sq5test::TempDir dir;
  CVRD42KDoc doc;
  std::unique_ptr<ScriptedSession> host = std::make_unique<ScriptedSession>(dir);
};

// Closing: what holds the window, which questions come, what is saved where.
TEST_F(DocumentSessionTest, CloseDecisions) {
  struct Case {
    const char* what;
    int modified, isNew, medium, reason;
    bool editing, bitmap;
    int layer;
    std::vector<int> answers;
    std::vector<SaveAsResult> saveAs;
    int companions, device;
    bool closes;
    Log log;
    const char* written;  // file that must hold the pattern afterwards
  };
  const int Y = sq5::kIdYes, N = sq5::kIdNo, C = sq5::kIdCancel;
  const SaveAsResult chosen = sq5::kSaveAsCallerWrites, again = sq5::kSaveAsAskAgain,
                     saved = sq5::kSaveAsSaved, cancelled = sq5::kSaveAsCancelled;
  const Case cases[] = {
      {"a tool input holds it", 1, 0, 0, 0, true, false, 0, {}, {}, 0, 0, false, {}, nullptr},
      {"layer 1 refused", 1, 0, 0, 0, false, false, 1, {}, {}, 0, 0, false, {"layer1"}, nullptr},
      {"bitmap kept", 0, 0, 0, 0, false, true, 0, {N}, {}, 0, 0, false,
       {"layer1", "bitmap?"}, nullptr},
      {"bitmap closed, unchanged", 0, 0, 0, 0, false, true, 0, {Y}, {}, 0, 0, true,
       {"layer1", "bitmap?"}, nullptr},
      {"unchanged", 0, 0, 0, 0, false, false, 0, {}, {}, 0, 0, true, {"layer1"}, nullptr},
      {"No", 1, 0, 0, 0, false, false, 0, {N}, {}, 0, 0, true, {"layer1", "save?"}, nullptr},
      {"Cancel", 1, 0, 0, 0, false, false, 0, {C}, {}, 0, 0, false, {"layer1", "save?"}, nullptr},
      {"Yes: its file", 1, 0, 0, 0, false, false, 0, {Y}, {}, 0, 0, true,
       {"layer1", "save?", "companions pattern.SQD"}, "pattern.SQD"},
      {"Yes: a companion fails: the pattern written, the window stays", 1, 0, 0, 0, false, false, 0, {Y}, {},
       -1, 0, false, {"layer1", "save?", "companions pattern.SQD"}, "pattern.SQD"},
      {"Yes: the layer link cannot be saved: nothing written", 1, 0, 0, 0, false, false, 0, {Y}, {}, -2, 0,
       false, {"layer1", "save?", "companions pattern.SQD"}, nullptr},
      {"Yes: its device", 1, 0, 2, 0, false, false, 0, {Y}, {}, 0, 0, true,
       {"layer1", "save?", "device"}, nullptr},
      {"Yes: the device fails", 1, 0, 4, 0, false, false, 0, {Y}, {}, 0, 1, false,
       {"layer1", "save?", "device"}, nullptr},
      {"Yes: an unknown medium goes through Save As", 1, 0, 7, 0, false, false, 0, {Y},
       {cancelled}, 0, 0, false, {"layer1", "save?", "saveas"}, nullptr},
      {"Yes: new, Save As writes", 1, 1, 0, 0, false, false, 0, {Y}, {again, saved}, 0, 0, true,
       {"layer1", "save?", "saveas", "saveas"}, nullptr},
      {"Yes: new, path chosen", 1, 1, 0, 0, false, false, 0, {Y}, {chosen}, 0, 0, true,
       {"layer1", "save?", "saveas", "companions chosen.SQD"}, "chosen.SQD"},
      {"Yes: forced Save As cancelled", 1, 0, 0, 3, false, false, 0, {Y}, {cancelled}, 0, 0,
       false, {"layer1", "save?", "saveas"}, nullptr},
      {"Yes: new, the path chosen not written: the dialog again, cancelled", 1, 1, 0, 0, false,
       false, 0, {Y}, {chosen, cancelled}, -2, 0, false,
       {"layer1", "save?", "saveas", "companions chosen.SQD", "saveas"}, nullptr},
  };
  for (const Case& c : cases) {
    NextCase();
    g_PatternModified = c.modified;
    g_NewPattern = c.isNew;
    host->medium = c.medium;
    host->saveAsReason = c.reason;
    host->editing = c.editing;
    host->bitmapEdited = c.bitmap;
    host->layer = c.layer;
    host->answers = c.answers;
    host->saveAs = c.saveAs;
    host->companions = c.companions;
    host->device = c.device;
    sq5::DocumentSession session;
    EXPECT_EQ(session.MayClose(), c.closes) << c.what;
    EXPECT_EQ(host->log, c.log) << c.what;
    EXPECT_TRUE(host->answers.empty() && host->saveAs.empty()) << c.what;
    if (c.written != nullptr) {
      EXPECT_TRUE(Written(c.written)) << c.what;
    } else {
      EXPECT_FALSE(Written("pattern.SQD")) << c.what;
    }
  }
}

TEST_F(DocumentSessionTest, CancelKeepsTheLayer2LinkAlsoWhileLayer2IsUnused) {
  struct Case {
    int activeLayer, inUse;
    bool kept;
  };
  for (const Case c : {Case{1, 0, true}, Case{1, 1, true}, Case{2, 0, true}}) {
    g_PatternModified = 1;
    g_ActiveLayer = c.activeLayer;
    g_Layer2InUse = c.inUse;
    std::strcpy(g_Layer2FilePath, "/data/layer2.VRD");
    host->answers = {sq5::kIdCancel};
    EXPECT_FALSE(sq5::DocumentSession().MayClose());
    EXPECT_EQ(g_Layer2FilePath[0] != '\0', c.kept) << c.activeLayer << c.inUse;
  }
  // Yes, and the save does not happen (not written, or its dialog
  // cancelled): the link stays for the next save.
  g_ActiveLayer = 1;
  g_Layer2InUse = 0;
  g_NewPattern = 1;
  host->companions = -2;
  for (const std::vector<SaveAsResult>& saveAs :
       {std::vector<SaveAsResult>{sq5::kSaveAsCancelled},
        std::vector<SaveAsResult>{sq5::kSaveAsCallerWrites, sq5::kSaveAsCancelled}}) {
    std::strcpy(g_Layer2FilePath, "/data/layer2.SQD");
    host->answers = {sq5::kIdYes};
    host->saveAs = saveAs;
    EXPECT_FALSE(sq5::DocumentSession().MayClose());
    EXPECT_STREQ(g_Layer2FilePath, "/data/layer2.SQD") << saveAs.size();
  }
}

// File > Save: changed patterns go back in place after the overwrite
// question, or through Save As; unchanged ones only with an underlay.
TEST_F(DocumentSessionTest, SaveDecisions) {
  struct Case {
    const char* what;
    int modified, isNew, reason;
    const char* file;
    int format;
    bool underlay;
    std::vector<int> answers;
    std::vector<SaveAsResult> saveAs;
    SaveOutcome outcome;
    Log log;
    int modifiedAfter;
  };
  const int Y = sq5::kIdYes, N = sq5::kIdNo, C = sq5::kIdCancel;
  const SaveAsResult chosen = sq5::kSaveAsCallerWrites, cancelled = sq5::kSaveAsCancelled;
  const Case cases[] = {
      {"changed: Yes writes in place", 1, 0, 0, "pattern.SQD", 1, false, {Y}, {},
       SaveOutcome::kWritten, {"overwrite?", "companions pattern.SQD"}, 0},
      {"changed: No", 1, 0, 0, "pattern.SQD", 1, false, {N}, {}, SaveOutcome::kNotWritten,
       {"overwrite?"}, 1},
      {"changed: Cancel", 1, 0, 0, "pattern.SQD", 1, false, {C}, {}, SaveOutcome::kCancelled,
       {"overwrite?"}, 1},
      {"changed, no extension: in place", 1, 0, 0, "pattern", 1, false, {Y}, {},
       SaveOutcome::kWritten, {"overwrite?", "companions pattern"}, 0},
      {"changed older file: Save As", 1, 0, 0, "pattern.vrd", 1, false, {}, {chosen},
       SaveOutcome::kWritten, {"saveas", "companions chosen.SQD"}, 0},
      {"changed VR2 file: Save As cancelled", 1, 0, 0, "pattern.VR2", 1, false, {}, {cancelled},
       SaveOutcome::kCancelled, {"saveas"}, 1},
      {"new pattern: Save As", 1, 1, 0, "", 1, false, {}, {chosen}, SaveOutcome::kWritten,
       {"saveas", "companions chosen.SQD"}, 0},
      {"forced Save As", 1, 0, 5, "pattern.SQD", 1, false, {}, {cancelled},
       SaveOutcome::kCancelled, {"saveas"}, 1},
      {"unchanged", 0, 0, 0, "pattern.SQD", 1, false, {}, {}, SaveOutcome::kNotWritten, {}, 0},
      {"unchanged machine data with underlay", 0, 0, 0, "pattern.SQD", 10, true, {}, {},
       SaveOutcome::kNotWritten, {}, 0},
      {"unchanged with underlay: Yes", 0, 0, 0, "pattern.SQD", 1, true, {Y}, {},
       SaveOutcome::kWritten, {"unchanged?", "companions pattern.SQD"}, 0},
      {"unchanged with underlay: No", 0, 0, 0, "pattern.SQD", 1, true, {N}, {},
       SaveOutcome::kNotWritten, {"unchanged?"}, 0},
  };
  for (const Case& c : cases) {
    NextCase();
    g_PatternModified = c.modified;
    g_NewPattern = c.isNew;
    host->saveAsReason = c.reason;
    host->fileFormat = c.format;
    host->underlay = c.underlay;
    host->answers = c.answers;
    host->saveAs = c.saveAs;
    std::strcpy(g_DataFilePath, c.file[0] ? dir.File(c.file).c_str() : "");
    EXPECT_EQ(sq5::DocumentSession().Save(), c.outcome) << c.what;
    EXPECT_EQ(host->log, c.log) << c.what;
    EXPECT_EQ(g_PatternModified, c.modifiedAfter) << c.what;
    if (c.outcome == SaveOutcome::kWritten) {
      EXPECT_EQ(g_NewPattern, 0) << c.what;
      EXPECT_TRUE(Written(std::string(g_DataFilePath).substr(dir.path().size() + 1))) << c.what;
    }
  }
}

// What the session writes is the pattern document, byte for byte what the
// document itself stores; it reads back as the pattern that was open.
TEST_F(DocumentSessionTest, SaveWritesTheOpenPatternThroughItsFormat) {
  g_PatternModified = 1;
  g_UndoAvailable = 1;
  host->answers = {sq5::kIdYes};
  ASSERT_EQ(sq5::DocumentSession().Save(), SaveOutcome::kWritten);
  // A saved pattern starts a new history of edits.
  EXPECT_EQ(g_UndoAvailable, 0);
  ASSERT_TRUE(doc.OnSaveDocument(dir.File("direct.SQD").c_str()));
  EXPECT_EQ(doctest::ReadFile(dir.File("pattern.SQD")), doctest::ReadFile(dir.File("direct.SQD")));
  CVRD42KDoc back;
  ASSERT_EQ(ReadPatternDocument(dir.File("pattern.SQD"), back, {}), 0);
  EXPECT_EQ(sq5::DumpDocument(back), sq5::DumpDocument(doc));
}

TEST_F(DocumentSessionTest, SaveAsUntilSavedOrCancelled) {
  g_NewPattern = 1;
  g_PatternModified = 1;
  host->saveAs = {sq5::kSaveAsAskAgain, sq5::kSaveAsCallerWrites};
  EXPECT_EQ(sq5::DocumentSession().SaveAs(), SaveOutcome::kWritten);
  EXPECT_EQ(host->log, (Log{"saveas", "saveas", "companions chosen.SQD"}));
  EXPECT_TRUE(Written("chosen.SQD"));
  EXPECT_EQ(g_NewPattern, 0);
  EXPECT_EQ(g_PatternModified, 0);

  // A save that stops after the path was chosen brings the dialog back,
  // with the pattern's file the one it had before the dialog; cancelled
  // there, the pattern stays changed on that file.
  host->log.clear();
  host->saveAs = {sq5::kSaveAsCallerWrites};
  host->companions = -2;
  g_PatternModified = 1;
  g_UndoAvailable = 1;
  std::strcpy(g_DataFilePath, dir.File("pattern.SQD").c_str());
  EXPECT_EQ(sq5::DocumentSession().SaveAs(), SaveOutcome::kCancelled);
  EXPECT_EQ(host->log, (Log{"saveas", "companions chosen.SQD", "saveas"}));
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(g_UndoAvailable, 1);
  EXPECT_EQ(std::string(g_DataFilePath), dir.File("pattern.SQD"));

  // A companion file that was not written (its message shown) does not
  // keep the pattern from being saved.
  std::filesystem::remove(dir.File("chosen.SQD"));
  host->saveAs = {sq5::kSaveAsCallerWrites};
  host->companions = -1;
  EXPECT_EQ(sq5::DocumentSession().SaveAs(), SaveOutcome::kWritten);
  EXPECT_TRUE(Written("chosen.SQD"));
  EXPECT_EQ(g_PatternModified, 0);
  EXPECT_EQ(g_UndoAvailable, 0);
}

// Without a frame to provide what the session asks of it, a changed pattern
// is neither lost nor written: there is no Save As dialog (the close is
// refused), no device is written (the save failed), and the flags stay.
TEST_F(DocumentSessionTest, WithoutAFrameAChangedPatternIsKeptUnwritten) {
  host->Uninstall();
  g_NewPattern = 1;
  g_PatternModified = 1;
  host->answers = {sq5::kIdYes};
  EXPECT_FALSE(sq5::DocumentSession().MayClose());
  EXPECT_EQ(host->log, (Log{"save?"}));
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(sq5::DocumentSession().SaveAs(), SaveOutcome::kCancelled);

  host->log.clear();
  g_NewPattern = 0;
  g_CurrentMedium = 1;
  host->answers = {sq5::kIdYes};
  EXPECT_EQ(sq5::DocumentSession().Save(), SaveOutcome::kFailed);
  EXPECT_EQ(host->log, (Log{"overwrite?"}));
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_FALSE(Written("pattern.SQD"));
}

// DXF export: a drawing written leaves the pattern new and changed, with
// the file it had; a name of another kind is saved as Save As saves it.
TEST_F(DocumentSessionTest, DxfExportKeepsThePatternsFileUnlessItSavesAsSaveAs) {
  g_NewPattern = 1;
  g_PatternModified = 1;
  const std::string path = g_DataFilePath;
  host->saveAs = {sq5::kSaveAsAskAgain, sq5::kSaveAsExported};
  EXPECT_EQ(sq5::DocumentSession().ExportDxf(), SaveOutcome::kWritten);
  EXPECT_EQ(host->log, (Log{"dxf", "saveas", "dxf", "saveas"}));
  EXPECT_EQ(g_NewPattern, 1);
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(std::string(g_DataFilePath), path);

  host->log.clear();
  host->saveAs = {sq5::kSaveAsCallerWrites};
  EXPECT_EQ(sq5::DocumentSession().ExportDxf(), SaveOutcome::kWritten);
  EXPECT_EQ(host->log, (Log{"dxf", "saveas", "companions chosen.SQD"}));
  EXPECT_TRUE(Written("chosen.SQD"));
  EXPECT_EQ(g_NewPattern, 0);
  EXPECT_EQ(g_PatternModified, 0);
}

// A file that cannot be read leaves the edited pattern as it was; one that
// can becomes the document.
TEST_F(DocumentSessionTest, ReadingAFileCostsTheEditedPatternNothingWhenItIsRefused) {
  const std::string before = sq5::DumpDocument(doc);
  std::string failure;
  {
    std::FILE* f = std::fopen(dir.File("broken.SQD").c_str(), "wb");
    std::fputs("\x06 not a pattern", f);
    std::fclose(f);
  }
  EXPECT_EQ(sq5::ReadDocumentFile(dir.File("broken.SQD"), doc, &failure),
            sq5::kMsgFileFormat);
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(sq5::DumpDocument(doc), before);

  CVRD42KDoc other;
  EXPECT_EQ(sq5::ReadDocumentFile(doctest::FixturePath("golden_v6.sqd"), other, &failure), 0);
  EXPECT_TRUE(failure.empty());
  EXPECT_EQ(sq5::DumpDocument(other), before);

  sq5::RecordOpenedDocument("/data/p.SQD", "/data");
  EXPECT_STREQ(g_DataFilePath, "/data/p.SQD");
  EXPECT_STREQ(g_HdDataFolder, "/data");
  EXPECT_EQ(g_NewPattern, 0);
  EXPECT_EQ(g_PatternModified, 0);
}

// The lines of a pattern's dump that make the pattern: the model, the
// resolution and every length of the header, and the element lists. What
// a save stamps or takes from the editor's settings (the dates, the texts
// and page set-up an older version does not hold, the view) is left out.
std::string PatternOf(const CVRD42KDoc& doc) {
  static const char* const kHeader[] = {
      "seriesName",    "modelName",      "machineType",   "resolution",  "sewingAreaX",
      "sewingAreaY",   "minSewPitch",    "maxSewPitch",   "minFeedPitch", "maxFeedPitch",
      "pitchNormal",   "pitchFeed",      "pitchZigzag",   "widthZigzag", "pitchSatin",
      "pitchTatami",   "offsetDistance", "offsetValue2",  "gridPitch",   "patternOrigin"};
  const std::string dump = sq5::DumpDocument(doc);
  const size_t elements = dump.find("\nshapes ");
  std::string out;
  size_t at = 0;
  while (at < elements) {
    const size_t end = dump.find('\n', at);
    const std::string line = dump.substr(at, end - at);
    at = end + 1;
    for (const char* key : kHeader)
      if (line.rfind(std::string("  ") + key + " ", 0) == 0) out += line + "\n";
  }
  return out + (elements == std::string::npos ? "" : dump.substr(elements + 1));
}

// Every document fixture, of every version, opened as the editor opens it
// (the session's read with the model check, the header taken into the
// settings), saved by File > Save and opened again: the saved file opens,
// as the same pattern, and saving it once more writes the same file. An
// old version's lengths are turned into 0.001 mm once, also when the
// pattern went through the undo copy in between.
TEST_F(DocumentSessionTest, EveryFixtureOpensSavesAndOpensAgainAsTheSamePattern) {
  sq5::SetModelMasterFolder(SQ5_SOURCE_DIR "/resources/models");
  FileFormatOptions editorsOpen;
  editorsOpen.accept = AcceptDocumentModel;
  int opened = 0;
  for (const char* name : {"golden_v6.sqd", "old_v1.sqd", "old_v2.sqd", "old_v3.sqd", "old_v4.sqd",
                           "old_v5.sqd", "old_schema1.sqd", "old_schema2.sqd"}) {
    SCOPED_TRACE(name);
    NextCase();
    ASSERT_EQ(LoadModelMaster(), 0);
    std::string failure;
    CVRD42KDoc first;
    if (sq5::ReadDocumentFile(doctest::FixturePath(name), first, &failure, editorsOpen, nullptr) != 0)
      continue;  // the editor does not open it: nothing to save
    ++opened;
    // What the editor does with a document it opened.
    doc.DeleteContents();
    ASSERT_EQ(sq5::ReadDocumentFile(doctest::FixturePath(name), doc, &failure, editorsOpen, nullptr), 0);
    doc.CopyHeaderToSettings();
    const PatternSettings settings = g_PatternSettings;
    {
      // An edit's undo copy taken and put back.
      sq5::PatternMemento memento;
      ASSERT_TRUE(memento.Take(doc));
      memento.Restore(doc);
      EXPECT_EQ(AcceptDocumentModel(doc), 0);
      doc.CopyHeaderToSettings();
      EXPECT_EQ(g_PatternSettings.resolution, settings.resolution);
      EXPECT_EQ(g_PatternSettings.maxSewPitch, settings.maxSewPitch);
      EXPECT_EQ(g_PatternSettings.pitchNormal, settings.pitchNormal);
    }
    const std::string pattern = PatternOf(doc);
    for (const char* file : {"saved.SQD", "again.SQD"}) {
      std::strcpy(g_DataFilePath, dir.File(file).c_str());
      g_FileFormat = 1;
      g_PatternModified = 1;
      host->answers = {sq5::kIdYes};
      ASSERT_EQ(sq5::DocumentSession().Save(), SaveOutcome::kWritten) << file;
      CVRD42KDoc back;
      ASSERT_EQ(sq5::ReadDocumentFile(dir.File(file), back, &failure, editorsOpen, nullptr), 0)
          << file << ": " << failure;
      EXPECT_EQ(PatternOf(back), pattern) << file;
      // The saved file becomes the pattern being edited, as the open does.
      doc.DeleteContents();
      ASSERT_EQ(sq5::ReadDocumentFile(dir.File(file), doc, &failure, editorsOpen, nullptr), 0);
      doc.CopyHeaderToSettings();
    }
    EXPECT_EQ(PatternOf(doc), pattern);
  }
  EXPECT_GE(opened, 6);
  sq5::SetModelMasterFolder("");
}

// A picture under the pattern that counts its releases, provided while it
// lives.
class CountedImageLayer final : public sq5::ImageLayerProvider {
 public:
  CountedImageLayer() { sq5::InstallProvider<sq5::ImageLayerProvider>(*this); }
  ~CountedImageLayer() override { sq5::UninstallProvider<sq5::ImageLayerProvider>(*this); }
  void Release() override { ++releases; }
  bool Pending(bool) override { return false; }
  bool Bounds(int, IntPoint*, IntPoint*) override { return false; }
  bool SwitchInUse(bool) override { return false; }
  int releases = 0;
};

// The picture under the pattern goes with the edited document's contents
// only: a refused read keeps it, a read that replaces the pattern releases
// it once (the probe that read the file never), a restore that keeps it
// and anything done while it is kept leave it.
TEST_F(DocumentSessionTest, OnlyTheEditedDocumentReleasesThePictureUnderThePattern) {
  CountedImageLayer picture;
  {
    std::FILE* f = std::fopen(dir.File("broken.SQD").c_str(), "wb");
    std::fputs("\x06 not a pattern", f);
    std::fclose(f);
  }
  std::string failure;
  EXPECT_EQ(sq5::ReadDocumentFile(dir.File("broken.SQD"), doc, &failure),
            sq5::kMsgFileFormat);
  EXPECT_EQ(picture.releases, 0);
  const std::string golden = doctest::FixturePath("golden_v6.sqd");
  EXPECT_EQ(sq5::ReadDocumentFile(golden, doc, &failure), 0);
  EXPECT_EQ(picture.releases, 1);
  {
    const sq5::KeepImageLayer keep;
    EXPECT_EQ(sq5::ReadDocumentFile(golden, doc, &failure), 0);
    doc.DeleteContents();
  }
  EXPECT_EQ(picture.releases, 1);
  EXPECT_FALSE(sq5::ImageLayerKept());

  ASSERT_EQ(sq5::ReadDocumentFile(golden, doc, &failure), 0);
  sq5::PatternMemento memento;
  ASSERT_TRUE(memento.Take(doc));
  picture.releases = 0;
  memento.Restore(doc, true);
  EXPECT_EQ(picture.releases, 0);
  memento.Restore(doc);
  EXPECT_EQ(picture.releases, 1);
  EXPECT_FALSE(sq5::ImageLayerKept());
}

TEST(FileFormatRegistry, TheDocumentIsRegisteredAndUnknownExtensionsAreDocuments) {
  ASSERT_FALSE(FileFormats().empty());
  EXPECT_EQ(FileFormats().front().read, &ReadPatternDocument);
  for (const char* path : {"a.SQD", "b.vrd", "dir.x/c.Vr2"})
    EXPECT_EQ(FindFileFormat(path), &FileFormats().front()) << path;
  for (const char* path : {"noextension", "dir.x/file", "a.TXT"}) {
    EXPECT_EQ(FindFileFormat(path), nullptr) << path;
    EXPECT_EQ(&FileFormatOrDocument(path), &PatternDocumentFormat()) << path;
  }
  EXPECT_TRUE(sq5::IsOlderDocumentName("/a/b.vrd"));
  EXPECT_TRUE(sq5::IsOlderDocumentName("/a/b.VR2"));
  EXPECT_FALSE(sq5::IsOlderDocumentName("/a/b.SQD"));
}

}  // namespace
