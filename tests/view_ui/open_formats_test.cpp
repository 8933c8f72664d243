// File > Open reads every format of the registry, File > Save As writes the
// writable ones by the chosen extension: the real frame's open command with
// the file named as at start-up, files written by the exchange writers or
// given literally.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_session.h"
#include "app/file_formats.h"
#include "app/model_limits.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "exchange/dat_format.h"
#include "exchange/dxf_input.h"
#include "exchange/plt_input.h"
#include "exchange/vector_format.h"
#include "input/bitmap_controller.h"
#include "machinedata/device_files.h"
#include "shell/save_as_dialog.h"
#include "view/ui/file_filters.h"
#include "tests/machinedata/machinedata_fixture.h"
#include "tests/support/scripted_user.h"
#include "tests/view_ui/frame_fixture.h"

namespace open_formats_test {
namespace {

namespace fs = std::filesystem;
namespace cmd = sq5::cmd;

// UXM-2516 at 0.1 mm: shapes with normal sewing along them.
const std::string kPattern = SQ5_SOURCE_DIR "/tests/fixtures/drawing/stitches.sqd";

struct Counts {
  int shapes, sewings, commands;
  bool operator==(const Counts&) const = default;
};

Counts CountsOf(const CVRD42KDoc& doc) {
  return {static_cast<int>(doc.shapeList.GetCount()), static_cast<int>(doc.sewingList.GetCount()),
          static_cast<int>(doc.commandList.GetCount())};
}

class OpenFormatsTest : public sq5_test::FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    MakeFrame();
    // The plot's pages and options as they stand, without the dialog.
    savedPltDialog_ = sq5::g_PltInputDialog;
    sq5::g_PltInputDialog = nullptr;
  }
  void TearDown() override {
    sq5::g_PltInputDialog = savedPltDialog_;
    FrameFixture::TearDown();
  }

  // File > Open, the file dialog answered with `path` typed in. A file
  // that is refused brings the dialog back, which is cancelled then.
  // Returns how many file dialogs were shown.
  int Open(const fs::path& path) {
    int dialogs = 0;
    QPointer<QFileDialog> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) {
        // The input-model choice of a vector DAT file: its preselected model.
        if (auto* other = qobject_cast<QDialog*>(modal))
          QMetaObject::invokeMethod(other, "accept", Qt::QueuedConnection);
        return;
      }
      if (dialog == seen) return;
      seen = dialog;
      if (++dialogs > 1) {
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return;
      }
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(path.string()));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    watch.start(10);
    frame->OnCommand(cmd::kFileOpen);
    watch.stop();
    EXPECT_GE(dialogs, 1);
    QApplication::processEvents();
    return dialogs;
  }

  // What the format of `path` reads from it, on its own.
  static int ReadOnItsOwn(const fs::path& path, CVRD42KDoc* doc) {
    doc->OnNewDocument();
    return FileFormatOrDocument(path.string()).read(path.string(), *doc, FileFormatOptions{});
  }

  const std::vector<int>& Messages() { return frame->shownMessages(); }

  // What the DXF export shows: the messages and the last detail.
  static std::function<void(int, const std::string&)> ExportMessages(std::vector<int>* shown,
                                                                     std::string* detail) {
    return [shown, detail](int message, const std::string& why) {
      shown->push_back(message);
      *detail = why;
    };
  }

  // A plotted square of 10 mm.
  fs::path Plot() {
    const fs::path path = folder / "square.PLT";
    std::ofstream(path) << "IN;PU0,0;PD400,0,400,400,0,400,0,0;PU;";
    return path;
  }

  // Writes the plotted square, sewn along, as `name` through the registry,
  // with the active-tension reference `tension`.
  fs::path WriteAs(const std::string& name, int tension) {
    CVRD42KDoc source;
    EXPECT_EQ(ReadOnItsOwn(Plot(), &source), 0);
    source.header.activeTensionBase = tension;
    const fs::path path = folder / name;
    EXPECT_EQ(FileFormatOrDocument(path.string()).write(path.string(), source, FileFormatOptions{}), 0)
        << name;
    return path;
  }

 private:
  sq5::PltInputDialogFunction savedPltDialog_;
};

// DAT, VDT and PLT open as the pattern being edited, with the elements
// their readers build and the format state of their kind. The active-tension
// reference is the file's; a plot has none and takes the model's default
// (it took the empty header's 0, while the sewing conditions kept theirs).
TEST_F(OpenFormatsTest, OpensTheExchangeFormats) {
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  ASSERT_NE(model, nullptr);
  ASSERT_LT(model->activeTensionMin + 1, model->activeTensionDefault);
  const int inFile = model->activeTensionMin + 1;
  const struct {
    fs::path path;
    int format;
    int tension;
  } cases[] = {
      {WriteAs("square.DAT", inFile), 410, inFile},  // the pre-check names the DAT kind
      {WriteAs("square.VDT", inFile), 30, inFile},
      {Plot(), 50, model->activeTensionDefault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    CVRD42KDoc expected;
    ASSERT_EQ(ReadOnItsOwn(c.path, &expected), 0);
    const size_t shown = Messages().size();
    g_ActiveTensionBase = model->activeTensionMin;
    // The underlay of the pattern before goes: these files name no bitmap.
    sq5::g_BackgroundBitmap.pixels.assign(4, 1);
    Open(c.path);
    EXPECT_TRUE(sq5::g_BackgroundBitmap.pixels.empty());
    EXPECT_EQ(Messages().size(), shown) << (Messages().empty() ? 0 : Messages().back());
    ASSERT_NE(g_Layer1Doc, nullptr);
    EXPECT_GT(g_Layer1Doc->sewingList.GetCount(), 0);
    EXPECT_EQ(CountsOf(*g_Layer1Doc), CountsOf(expected));
    EXPECT_EQ(std::string(g_DataFilePath), c.path.string());
    EXPECT_EQ(g_FileFormat, c.format);
    // A plot is no pattern document yet: it stays to be saved.
    EXPECT_EQ(g_PatternModified, c.format == 50 ? 1 : 0);
    EXPECT_EQ(g_NewPattern, 0);
    EXPECT_EQ(g_ActiveTensionBase, c.tension);
    EXPECT_EQ(frame->barField(sq5::kFieldTensionReference)->text(), QString::number(c.tension));
    // The model's sewing conditions are the editor's: the next input has a
    // pitch, a grid and an edit area to work with.
    EXPECT_GT(g_PitchNormal, 0);
    EXPECT_GT(g_PitchFeed, 0);
    EXPECT_GT(g_GridPitch, 0);
    EXPECT_LT(g_EditArea[0], g_EditArea[2]);
    EXPECT_GT(g_EditArea[1], g_EditArea[3]);
  }
}

// A pattern document of a model the model table does not have is refused
// with message 141; the pattern being edited stays.
TEST_F(OpenFormatsTest, DocumentOfAnUnknownModelKeepsThePattern) {
  Open(kPattern);
  const std::string before = sq5::DumpDocument(*g_Layer1Doc);
  CVRD42KDoc other;
  ASSERT_EQ(ReadOnItsOwn(kPattern, &other), 0);
  std::snprintf(other.header.modelName, sizeof other.header.modelName, "%s", "NO-SUCH");
  const fs::path path = folder / "unknown.SQD";
  ASSERT_EQ(FileFormatOrDocument(path.string()).write(path.string(), other, FileFormatOptions{}), 0);
  boxes.clear();
  // Refused: the open dialog comes again.
  EXPECT_EQ(Open(path), 2);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), 141);
  EXPECT_EQ(sq5::DumpDocument(*g_Layer1Doc), before);
  EXPECT_EQ(std::string(g_DataFilePath), kPattern);
}

// A plot is imported for the model chosen before the read: that model and
// its sewing conditions are the editor's afterwards.
TEST_F(OpenFormatsTest, PlotIsReadForTheChosenModel) {
  Open(kPattern);
  const int current = g_ModelIndex;
  int other = -1;
  for (int i = 0; i < g_ModelCount && other < 0; ++i)
    if (i != current && GetModelRecord(i) != nullptr &&
        std::memcmp(GetModelRecord(i)->editArea, GetModelRecord(current)->editArea,
                    sizeof GetModelRecord(i)->editArea) != 0)
      other = i;
  ASSERT_GE(other, 0);
  int asked = 0;
  {
    sq5_test::ScriptedUser user;
    user.dialog = [&](int d) {
      if (d != sq5::kDialogInputModel) return user.PassOn(d);
      ++asked;
      g_TargetModelIndex = g_InputModelIndex = other;
      return 1;
    };
    Open(Plot());
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_ModelIndex, other);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_EditArea[i], GetModelRecord(other)->editArea[i]);
  EXPECT_GT(g_PitchNormal, 0);
}

// A file its reader refuses shows the reader's message and leaves the
// pattern being edited, its file, its format state and its settings (model,
// resolution, sewing conditions) as they were, also when the drawing or the
// plot was to be read for another model.
TEST_F(OpenFormatsTest, RefusedFileKeepsThePattern) {
  Open(kPattern);
  ASSERT_EQ(std::string(g_DataFilePath), kPattern);
  ASSERT_GT(g_Layer1Doc->sewingList.GetCount(), 0);
  const std::string before = sq5::DumpDocument(*g_Layer1Doc);
  const int model = g_ModelIndex;
  int other = -1;
  for (int i = 0; i < g_ModelCount && other < 0; ++i)
    if (GetModelRecord(i) != nullptr && GetModelRecord(i)->resolution != GetModelRecord(model)->resolution)
      other = i;
  ASSERT_GE(other, 0);
  sq5_test::ScriptedUser user;
  user.dialog = [&](int d) {
    if (d != sq5::kDialogInputModel) return user.PassOn(d);
    g_TargetModelIndex = g_InputModelIndex = other;
    return 1;
  };
  // The pattern's own sewing pitch, not the one the settings file gives a model.
  g_PitchNormal = 3100;
  const int32_t resolution = g_Resolution, areaX = g_SewingAreaX, editLeft = g_EditArea[0];
  const std::string modelName = g_ModelName;
  const PatternSettings settings = g_PatternSettings;
  std::ofstream(folder / "bad.VDT") << "not a vector file";
  std::ofstream(folder / "bad.DAT") << "neither a standard format file";
  std::ofstream(folder / "bad.PLT") << "\x01\x02 no plot";
  std::ofstream(folder / "bad.M3") << "no machine data";
  std::ofstream(folder / "bad.DXF") << "no drawing";
  for (const char* name : {"bad.VDT", "bad.DAT", "bad.PLT", "bad.M3", "bad.DXF"}) {
    SCOPED_TRACE(name);
    CVRD42KDoc scratch;
    const int refusal = ReadOnItsOwn(folder / name, &scratch);
    ASSERT_NE(refusal, 0);
    // The read on its own is no open: what it applied goes.
    g_PatternSettings = settings;
    g_ModelIndex = g_OriginalModelIndex = model;
    boxes.clear();
    EXPECT_EQ(Open(folder / name), 2);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), refusal);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(GetMessageText(refusal)), std::string::npos);
    EXPECT_EQ(sq5::DumpDocument(*g_Layer1Doc), before);
    EXPECT_EQ(std::string(g_DataFilePath), kPattern);
    EXPECT_EQ(g_FileFormat, 1);
    EXPECT_EQ(g_ModelIndex, model);
    EXPECT_EQ(std::string(g_ModelName), modelName);
    EXPECT_EQ(g_Resolution, resolution);
    EXPECT_EQ(g_PitchNormal, 3100);
    EXPECT_EQ(g_SewingAreaX, areaX);
    EXPECT_EQ(g_EditArea[0], editLeft);
  }
}

// A pattern read from a device stays on it when File > Open refuses the
// file chosen: the next save goes back to the device, not into the device's
// file as a plain file of its extension, and the format state is the one
// the pattern was read with.
TEST_F(OpenFormatsTest, RefusedFileKeepsThePatternOnItsDevice) {
  Open(kPattern);
  const std::string device = (folder / "UXM001.M3").string();
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", device.c_str());
  g_CurrentMedium = 1;
  g_FileFormat = g_DocFileFormat = 10;
  g_DataFileFlag = 0;
  std::ofstream(folder / "bad.M3") << "no machine data";
  std::ofstream(folder / "bad.SQD") << "no pattern document";
  std::ofstream(folder / "notes.TXT") << "a file of another program";
  for (const char* name : {"bad.M3", "bad.SQD", "notes.TXT"}) {
    SCOPED_TRACE(name);
    boxes.clear();
    EXPECT_EQ(Open(folder / name), 2);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(std::string(g_DataFilePath), device);
    EXPECT_EQ(g_CurrentMedium, 1);
    EXPECT_EQ(g_FileFormat, 10);
    EXPECT_EQ(g_DocFileFormat, 10);
  }
  // A file that is opened is a plain file.
  Open(kPattern);
  EXPECT_EQ(g_CurrentMedium, 0);
  EXPECT_EQ(g_FileFormat, 1);
}

// Save As by the chosen extension: the document is left to the caller; the
// older document kinds, DXF and a kind that is only read are refused with
// their messages (the vector file written by Save As: the scenario
// open_vector_file_save_as_document).
TEST_F(OpenFormatsTest, SaveAsWritesByExtension) {
  Open(Plot());
  std::vector<int> shown;
  const auto show = [&shown](int message) { shown.push_back(message); };

  const fs::path sqd = folder / "copy.SQD";
  EXPECT_EQ(sq5::SaveChosenPath(sqd.string(), show), sq5::kSaveAsCallerWrites);
  EXPECT_EQ(std::string(g_DataFilePath), sqd.string());
  EXPECT_FALSE(fs::exists(sqd));

  const char* dataPath = "unchanged";
  std::strcpy(g_DataFilePath, dataPath);
  const struct {
    const char* name;
    int message;
  } refusals[] = {{"old.VRD", 293}, {"old.VR2", 293}, {"drawing.DXF", 386}, {"plot.PLT", 322},
                  {"notes.TXT", 230}, {"pattern.SQD2", 230}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    shown.clear();
    EXPECT_EQ(sq5::SaveChosenPath((folder / r.name).string(), show), sq5::kSaveAsAskAgain);
    EXPECT_EQ(shown, std::vector<int>{r.message});
    EXPECT_FALSE(fs::exists(folder / r.name));
    EXPECT_STREQ(g_DataFilePath, dataPath);
  }
}

// A ROM image extension of the settings that no format is registered for
// is the image of its machine type: a pattern of that type is written as
// the image and opened again from it; a pattern of another type is refused.
TEST_F(OpenFormatsTest, SaveAsWritesTheImageExtensionOfTheSettings) {
  const std::string keptExt = g_UxmRomFileExt;
  std::snprintf(g_UxmRomFileExt, sizeof g_UxmRomFileExt, "ROM");
  Open(kPattern);
  std::vector<int> shown;
  const auto show = [&shown](int message) { shown.push_back(message); };
  ASSERT_NE(g_MachineType, 11);
  const fs::path image = folder / "image.ROM";
  EXPECT_EQ(sq5::SaveChosenPath(image.string(), show), sq5::kSaveAsAskAgain);
  EXPECT_EQ(shown, std::vector<int>{322});
  EXPECT_FALSE(fs::exists(image));
  EXPECT_EQ(std::string(g_DataFilePath), kPattern);

  int model = -1;
  for (int i = 0; i < g_ModelCount && model < 0; ++i)
    if (g_ModelTable[i].machineType == 11) model = i;
  ASSERT_GE(model, 0);
  // A small pattern of normal sewing made for the image's model.
  LoadSewingConditionSettings(model, 0);
  sq5test::PatternBuilder builder;
  builder.Feed({{100, 100}});
  builder.Polyline({{100, 100}, {300, 100}, {300, 250}, {150, 200}});
  const fs::path own = folder / "own.SQD";
  ASSERT_EQ(WritePatternDocument(own.string(), builder.doc, FileFormatOptions{}), 0);
  std::string failure;
  ASSERT_EQ(sq5::ReadDocumentFile(own.string(), *g_Layer1Doc, &failure), 0) << failure;
  std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", own.c_str());
  ASSERT_EQ(g_MachineType, 11);
  const Counts before = CountsOf(*g_Layer1Doc);
  shown.clear();
  EXPECT_EQ(sq5::SaveChosenPath(image.string(), show), sq5::kSaveAsSaved);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(g_FileFormat, 11);
  EXPECT_EQ(std::string(g_DataFilePath), image.string());
  std::ifstream written(image);
  std::string first;
  std::getline(written, first);
  EXPECT_EQ(first.substr(0, 1), ":");
  g_Layer1Doc->OnNewDocument();
  Open(image);
  EXPECT_EQ(std::string(g_DataFilePath), image.string());
  EXPECT_EQ(CountsOf(*g_Layer1Doc).sewings, before.sewings);
  std::snprintf(g_UxmRomFileExt, sizeof g_UxmRomFileExt, "%s", keptExt.c_str());
}

// DXF export of a chosen name: a DXF name is written as a drawing and the
// pattern keeps its file, format state and changed flag; a folder that
// takes no file is reported and asked again; another name goes as Save As.
TEST_F(OpenFormatsTest, DxfExportWritesADrawingAndKeepsThePatternsFile) {
  const fs::path plot = Plot();
  Open(plot);
  g_PatternModified = 1;
  const int format = g_FileFormat;
  std::vector<int> shown;
  std::string detail;
  const auto show = ExportMessages(&shown, &detail);

  const fs::path drawing = folder / "drawing.DXF";
  EXPECT_EQ(sq5::ExportChosenDxf(drawing.string(), show), sq5::kSaveAsExported);
  EXPECT_TRUE(shown.empty());
  std::ifstream written(drawing);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ENTITIES"), std::string::npos);
  EXPECT_EQ(std::string(g_DataFilePath), plot.string());
  EXPECT_EQ(g_FileFormat, format);
  EXPECT_EQ(g_PatternModified, 1);

  const fs::path nowhere = folder / "missing" / "drawing.DXF";
  EXPECT_EQ(sq5::ExportChosenDxf(nowhere.string(), show), sq5::kSaveAsAskAgain);
  EXPECT_EQ(shown, std::vector<int>{386});
  EXPECT_NE(detail.find(nowhere.string()), std::string::npos) << detail;
  EXPECT_FALSE(fs::exists(nowhere));
  EXPECT_EQ(std::string(g_DataFilePath), plot.string());

  const fs::path sqd = folder / "copy.SQD";
  EXPECT_EQ(sq5::ExportChosenDxf(sqd.string(), show), sq5::kSaveAsCallerWrites);
  EXPECT_EQ(std::string(g_DataFilePath), sqd.string());
}

// A drawing the DXF reader could not sew again (a stitch of 23 m, which
// needs more needle points than one element holds at the sewing pitch) is
// not exported: message 386 says so and names the element and the limit.
TEST_F(OpenFormatsTest, DxfExportRefusalNamesTheElement) {
  Open(Plot());
  CVRD42KDoc* doc = GetEditDoc();
  ASSERT_NE(doc, nullptr);
  ASSERT_FALSE(doc->sewingList.IsEmpty());
  CSewing* last = doc->sewingList.GetTail();
  ASSERT_GE(last->steps.size(), 2u);
  last->steps.back().y += 230000 * 100 / std::max(1, g_Resolution);
  std::vector<int> shown;
  std::string detail;
  const auto show = ExportMessages(&shown, &detail);
  const fs::path drawing = folder / "long.DXF";
  EXPECT_EQ(sq5::ExportChosenDxf(drawing.string(), show), sq5::kSaveAsAskAgain);
  EXPECT_EQ(shown, std::vector<int>{386});
  EXPECT_NE(detail.find("sewing element " + std::to_string(doc->sewingList.GetCount())), std::string::npos)
      << detail;
  EXPECT_NE(detail.find("more than the 8192"), std::string::npos) << detail;
  EXPECT_FALSE(fs::exists(drawing));
}

// A pattern read from a plot has no writer of its kind: File > Save goes
// through Save As instead of writing the plot's file.
TEST_F(OpenFormatsTest, PlotIsSavedThroughSaveAs) {
  const fs::path plot = Plot();
  const auto size = [&plot] { return fs::file_size(plot); };
  const auto before = size();
  Open(plot);
  ASSERT_EQ(std::string(g_DataFilePath), plot.string());
  g_PatternModified = 1;
  // The save dialog that opens is cancelled.
  int dialogs = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dialog->reject();
    }
  });
  watch.start(10);
  frame->OnCommand(cmd::kFileSave);
  watch.stop();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(size(), before);
  EXPECT_EQ(g_PatternModified, 1);
}

// File > Save As: the file written becomes the pattern's file, and the
// window title names it, for a vector file as for the editor's own
// document.
TEST_F(OpenFormatsTest, SaveAsNamesTheNewFileInTheTitle) {
  // A small pattern of the frame's model (UXM-2516) in the editor.
  sq5test::PatternBuilder builder;
  builder.Feed({{100, 100}});
  builder.Polyline({{100, 100}, {300, 100}, {300, 250}, {150, 200}});
  const fs::path start = folder / "start.SQD";
  ASSERT_EQ(WritePatternDocument(start.string(), builder.doc, FileFormatOptions{}), 0);
  std::string failure;
  ASSERT_EQ(sq5::ReadDocumentFile(start.string(), *g_Layer1Doc, &failure), 0) << failure;
  g_EditDoc = g_Layer1Doc;
  for (const char* name : {"copy.VDT", "copy.SQD"}) {
    SCOPED_TRACE(name);
    const fs::path path = folder / name;
    g_PatternModified = 1;
    boxes.clear();
    // Any window after the file dialog is closed and named.
    std::vector<std::string> others;
    const auto close = [&others](QDialog* d) {
      others.push_back(d->metaObject()->className());
      QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    };
    const int ran = RunWithDialogSteps(cmd::kFileSaveAs, {[&path](QDialog* d) {
      d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QString::fromStdString(path.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    }, close, close, close});
    EXPECT_EQ(ran, 1) << (others.empty() ? "" : others.front());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(std::string(g_DataFilePath), path.string());
    EXPECT_EQ(g_PatternModified, 0);
    EXPECT_TRUE(frame->windowTitle().startsWith(QString::fromLatin1(name) + QStringLiteral("  :  <")))
        << frame->windowTitle().toStdString();
  }
}

// A drawing sewn on import: the shapes read are cleaned and lie on their
// sewing already, so the open corrects nothing and shows nothing.
TEST_F(OpenFormatsTest, DxfSewnOnImportOpensWithoutACorrection) {
  const fs::path path = folder / "lines.DXF";
  std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n"
                         "0\nLINE\n8\nA\n10\n0.0\n20\n0.0\n11\n20.0\n21\n0.0\n"
                         "0\nLINE\n8\nA\n10\n20.0\n20\n0.0\n11\n20.0\n21\n10.0\n"
                         "0\nLINE\n8\nB\n10\n0.0\n20\n30.0\n11\n15.0\n21\n30.0\n"
                         "0\nENDSEC\n0\nEOF\n";
  const sq5::DxfInputDialogFunction saved = sq5::g_DxfInputDialogWindow;
  sq5::g_DxfInputDialogWindow = [](const sq5::DxfDrawing&, const sq5::PltInputLimits&, sq5::DxfChoices* c) {
    c->needleDrops = 0;  // normal sewing along every shape
    return true;
  };
  const size_t shown = Messages().size();
  boxes.clear();
  Open(path);
  sq5::g_DxfInputDialogWindow = saved;
  EXPECT_EQ(Messages().size(), shown) << Messages().back();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_NE(g_Layer1Doc, nullptr);
  EXPECT_EQ(g_Layer1Doc->shapeList.GetCount(), 2);
  EXPECT_GE(g_Layer1Doc->sewingList.GetCount(), 2);
  EXPECT_EQ(std::string(g_DataFilePath), path.string());
}


// File > Save As to a place that takes no file (here a folder that does not
// exist; a full disk fails the same way): the failure is shown with the
// system's reason, the dialog comes again, and when that is cancelled the
// pattern stays changed with the file it had, so that File > Save still
// writes where it came from.
TEST_F(OpenFormatsTest, SaveAsThatCannotWriteSaysSoAndKeepsTheFile) {
  const std::string start = kPattern;
  Open(start);
  ASSERT_EQ(std::string(g_DataFilePath), start);
  const QString title = frame->windowTitle();
  g_PatternModified = 1;
  boxes.clear();
  const fs::path target = folder / "no such folder" / "copy.SQD";
  // The dialog comes again after the failure; it is cancelled there.
  const int ran = RunWithDialogSteps(cmd::kFileSaveAs, {[&target](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QString::fromStdString(target.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  }, [](QDialog* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); }});
  EXPECT_EQ(ran, 2);
  ASSERT_EQ(boxes.size(), 1u);
  // The real reason: the folder is missing (not "System I/O error").
  EXPECT_NE(boxes[0].find(GetMessageText(119)), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("No such file or directory"), std::string::npos) << boxes[0];
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(std::string(g_DataFilePath), start);
  EXPECT_EQ(g_FileFormat, 1);
  EXPECT_EQ(g_PatternModified, 1);
  EXPECT_EQ(frame->windowTitle(), title);
}

// The open dialog offers again the file type chosen last: it starts on
// the type the settings remember, and the type of an open is remembered.
TEST_F(OpenFormatsTest, OpenRemembersTheFileType) {
  const QStringList filters = sq5::OpenDialogFilters();
  ASSERT_GE(filters.size(), 4);
  WriteProfileString("WILD", "OPEN", "3");
  const fs::path plot = kPattern;
  QString offered;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    offered = dialog->selectedNameFilter();
    dialog->selectNameFilter(filters.last());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QString::fromStdString(plot.string()));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  watch.start(10);
  frame->OnCommand(cmd::kFileOpen);
  watch.stop();
  EXPECT_EQ(offered, filters[2]);
  EXPECT_EQ(std::string(g_DataFilePath), plot.string());
  EXPECT_EQ(GetProfileString("WILD", "OPEN", ""), std::to_string(filters.size()));
}

// The two DAT entries of a filter share their extension; each keeps the
// marker that tells which one the user chose, and lists only the real one.
TEST(FileFilterMarkers, EachEntryKeepsItsMarker) {
  QStringList markers;
  const QStringList filters = sq5::DialogFilters(
      "Pattern (*.SQD)|*.SQD|Vector data (*.DAT)|*.D[-;*.DAT|"
      "Parameter data (*.DAT)|*.D-];*.DAT|Image (*.HEX)|*.J[-;*.HEX|All (*.*)|*.*||",
      &markers);
  EXPECT_EQ(filters, (QStringList{"Pattern (*.SQD)", "Vector data (*.DAT)", "Parameter data (*.DAT)",
                                  "Image (*.HEX)", "All (*)"}));
  EXPECT_EQ(markers, (QStringList{"", "D[-", "D-]", "J[-", ""}));
}

}  // namespace

}  // namespace open_formats_test
