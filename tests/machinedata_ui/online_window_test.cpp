// The online transfer window: the worker owns the port, the window gets
// its progress and end through queued calls, and the file arrives.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "machinedata/ui/mis_online_dlg.h"
#include "machinedata/ui/serial_link_windows.h"
#include "platform/clock.h"
#include "serial/pty_pair.h"
#include "serial/simulated_machine.h"

// Font look-ups keep a fontconfig cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() {
  static int argc = 1;
  static char name[] = "machinedata_ui_tests";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

TEST(OnlineWindow, SendsAFileAndClosesItself) {
  App();
  sq5test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const std::string file = ::testing::TempDir() + "/MIS_ONL_AWFNAME.VDT";
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  sq5::FastClock clock(10);
  const std::string path = pty.path();
  {
    sq5test::SimulatedMachine machine(pty.master(), {});
    EXPECT_EQ(sq5::SendFileOnline(nullptr, file, [path] { return sq5::OpenSerialDevice(path); }, clock,
                                  OnlineSettings{}),
              1);
    machine.Stop();
    EXPECT_EQ(machine.Stored(), data);
  }
  {
    sq5test::MachineFaults silent;
    silent.silentAfterFrames = 0;
    sq5test::SimulatedMachine machine(pty.master(), silent);
    EXPECT_EQ(sq5::SendFileOnline(nullptr, file, [path] { return sq5::OpenSerialDevice(path); }, clock,
                                  OnlineSettings{}),
              0);
  }
  // A missing file: the window never opens.
  EXPECT_EQ(sq5::SendFileOnline(nullptr, file + ".missing",
                                [path] { return sq5::OpenSerialDevice(path); }, clock, OnlineSettings{}),
            0);
  std::remove(file.c_str());
}

TEST(OnlineWindow, ChoosingTheData) {
  App();
  CMisOnline dialog;
  dialog.show();
  QWidget* ok = dialog.Control(1);
  ASSERT_NE(ok, nullptr);
  EXPECT_FALSE(ok->isEnabled());  // nothing chosen yet
  EXPECT_FALSE(dialog.Control(872)->isEnabled());  // no pattern with sewing
  dialog.chooseFile = [] { return std::string(); };  // cancelled
  dialog.OnSavedData();
  EXPECT_FALSE(ok->isEnabled());
  const std::string file = ::testing::TempDir() + "/VD00012.VDT";
  dialog.chooseFile = [file] { return file; };
  dialog.OnSavedData();
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(dialog.path(), file);
  EXPECT_TRUE(dialog.Control(875)->isEnabled());
  dialog.OnEditedData();
  EXPECT_TRUE(dialog.path().empty());
}

// "Edited data" is there for a pattern with sewing of a model that takes
// vector data (its VDT or VD2 flag), and chooses the pattern being edited.
TEST(OnlineWindow, EditedDataByModelAndPattern) {
  App();
  MachineModelRecord models[3] = {};
  models[0].vectorOutput = 1;   // VDT
  models[1].vector2Output = 1;  // VD2
  // models[2]: neither (a template model)
  CVRD42KDoc doc;
  doc.OnNewDocument();
  CSewing* sewing = new CSewing;
  doc.sewingList.AddTail(sewing);
  CVRD42KDoc empty;
  empty.OnNewDocument();
  const struct {
    int model;
    CVRD42KDoc* pattern;
    bool enabled;
  } cases[] = {{0, &doc, true}, {1, &doc, true}, {2, &doc, false}, {0, &empty, false}};
  MachineModelRecord* const table = g_ModelTable;
  const int count = g_ModelCount, index = g_ModelIndex;
  CVRD42KDoc* const edited = g_EditDoc;
  g_ModelTable = models;
  g_ModelCount = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    g_ModelIndex = c.model;
    g_EditDoc = c.pattern;
    CMisOnline dialog;
    dialog.show();
    QWidget* edit = dialog.Control(872);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->isEnabled(), c.enabled);
    if (!c.enabled) continue;
    dialog.OnEditedData();
    EXPECT_TRUE(dialog.Control(1)->isEnabled());
    EXPECT_TRUE(dialog.path().empty());
  }
  g_ModelTable = table;
  g_ModelCount = count;
  g_ModelIndex = index;
  g_EditDoc = edited;
}

}  // namespace
