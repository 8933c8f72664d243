// Runs of the real generators of the build: the parameter file, the run in
// the private run folder, the judgement of the result and its conversion
// into elements; the time limit with a generator that never ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/document.h"
#include "app/elements.h"
#include "app/layers.h"
#include "platform/file_system.h"
#include "templates/template_command.h"
#include "templates/template_run.h"
#include "templates/template_shapes.h"
#include "templates/tool_convert.h"
#include "tests/support/scripted_user.h"
#include "tests/templates/template_fixture.h"

namespace {

using sq5_test::TemplateFixture;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Int16At(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

class TemplateRun : public TemplateFixture {};

TEST_F(TemplateRun, ParameterFileHasAreaWordsFixedRecordFirstAndExactSize) {
  // Area words: 20 mm -> 30 clamped to 50; 100 mm -> 150; 250 mm -> 375
  // clamped to 300. Without a model both are 300.
  UseModel(kTemplateYvk);
  MachineModelRecord& m = g_ModelTable[g_ModelIndex];
  const MachineModelRecord saved = m;
  const struct {
    int width, height, word0, word1;
  } cases[] = {{20000, 100000, 50, 150}, {250000, 100000, 300, 150}};
  for (const auto& c : cases) {
    m.sewingAreaWidth = c.width;
    m.sewingAreaHeight = c.height;
    ParamTable t;
    PrepareFromControl(kTemplateYvk, 3, t);
    // A flag on parameter 1 is not a second record 1; two flagged values.
    t.sewFlags[0].mode = 1;
    int16_t* p6 = nullptr;
    const ParamDef* d6 = nullptr;
    ASSERT_GE(FindParamValue(6, 0, 0, t, &p6, &d6), 0);
    const double other = (*p6 == d6->MinData ? d6->MaxData : d6->MinData) / double(d6->Bairitu);
    ASSERT_EQ(SetParameterFromReal(6, 0, 0, 1, 0, other, 1, t), 1);
    t.machineFlags[0] = ParamFlag{77, 2};
    std::string text;
    ASSERT_EQ(WriteToolParameterFile(t, 1, "Yvk514_prm.bin", &text), 0) << text;
    const std::string b = ReadAll(TemplateRunPath("Yvk514_prm.bin"));
    ASSERT_EQ(b.size(), 8u + 4u * 3u);
    EXPECT_EQ(Int16At(b, 0), c.word0);
    EXPECT_EQ(Int16At(b, 2), c.word1);
    EXPECT_EQ(Int16At(b, 4), 2);  // (1, shape) and parameter 6
    EXPECT_EQ(Int16At(b, 6), 1);
    EXPECT_EQ(Int16At(b, 8), 1);
    EXPECT_EQ(Int16At(b, 10), 3);
    EXPECT_EQ(Int16At(b, 12), 6);
    EXPECT_EQ(Int16At(b, 16), t.machineNumbers[0]);
    EXPECT_EQ(Int16At(b, 18), 77);
  }
  m = saved;
  // No template model: both words 300, one record.
  g_TemplateState.context = 0;
  EXPECT_EQ(GetTemplateModelIndex(), -2);
  EXPECT_EQ(GetResultUnit(), 0.0);
  ParamTable t;
  PrepareFromControl(kTemplateYvk, 1, t);
  std::string text;
  ASSERT_EQ(WriteToolParameterFile(t, 1, "Yvk514_prm.bin", &text), 0);
  const std::string b = ReadAll(TemplateRunPath("Yvk514_prm.bin"));
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(Int16At(b, 0), 300);
  EXPECT_EQ(Int16At(b, 2), 300);
}

TEST_F(TemplateRun, RunFolderIsPrivateAndTwoCopiesDoNotShareFiles) {
  UseModel(kTemplateYvk);
  const std::string first = TemplateRunFolder();
  ASSERT_FALSE(first.empty());
  struct stat st {};
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(first.rfind(work_, 0), 0u);
  // A second copy (its own work folder) gets another folder; a file of one
  // is not seen by the other.
  std::ofstream(first + "/Yvk514_outdt.bin") << "x";
  const std::string secondWork = sq5::MakePrivateFolder(work_, "copy2-");
  RemoveTemplateRunFolder();
  g_TemplateFiles.runParent = secondWork;
  const std::string second = TemplateRunFolder();
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_FALSE(sq5::PathExists(second + "/Yvk514_outdt.bin"));
  // No work folder: no run folder, and a run is refused.
  RemoveTemplateRunFolder();
  g_TemplateFiles.runParent = work_ + "/missing";
  EXPECT_TRUE(TemplateRunFolder().empty());
  std::string text;
  EXPECT_EQ(RunConsoleTool("Yvk_make", &text), 1);
  EXPECT_FALSE(text.empty());
  sq5::RemoveFolderAndFiles(second);
  sq5::RemoveFolderAndFiles(secondWork);
}

TEST_F(TemplateRun, ButtonSewingRunBecomesElementsWithTensionCommands) {
  UseModel(kTemplateYvk);
  TemplateState& s = g_TemplateState;
  PrepareFromControl(kTemplateYvk, 14, s.pending);
  // A stale result of an earlier run is removed before the generator runs.
  std::ofstream(TemplateRunPath("Yvk514_outdt.bin"), std::ios::binary) << std::string(2, '\x05');
  std::string text;
  ASSERT_EQ(GenerateTemplateStitches(kTemplateYvk, s.pending, false, &text), 0) << text;
  s.runMode = 1;
  CVRD42KDoc doc;
  doc.OnNewDocument();
  ToolConversion conv;
  ASSERT_EQ(BuildTemplateElements(doc, conv), 0) << conv.errorCode;
  ASSERT_GE(doc.sewingList.GetCount(), 2);
  // Every element starts where the one before ended; a feed comes first
  // only when the result begins with a move.
  CSewing* firstElement = doc.sewingList.GetHead();
  if (firstElement->kind == kSewFeed) {
    EXPECT_EQ(firstElement->startPoint, (IntPoint{0, 0}));
  }
  IntPoint end = firstElement->endPoint;
  int stitches = 0;
  for (CSewing* e : doc.sewingList) {
    if (e != firstElement) {
      EXPECT_EQ(e->startPoint, end);
    }
    end = e->endPoint;
    EXPECT_EQ(e->needleCount, static_cast<int>(e->displayPoints.size()));
    if (e->kind == kSewPoint) stitches += e->needleCount;
    EXPECT_TRUE(e->kind == kSewPoint || e->kind == kSewFeed);
  }
  EXPECT_EQ(stitches, conv.stitchPoints);
  int tension = 0, division = 0;
  for (CMachine* m : doc.commandList) {
    if (m->kind == kCmdActiveTension) ++tension;
    if (m->kind == kCmdAreaDivision) ++division;
    ASSERT_NE(m->owner, nullptr);
  }
  EXPECT_GE(tension, 1);
  EXPECT_GE(division, 1);
  // Pattern 14 has four holes and the button circle.
  EXPECT_EQ(doc.shapeList.GetCount(), 5);
  FreeToolConversion(conv);
}

TEST_F(TemplateRun, ButtonholeRunBecomesElementsWithKnifeAndTrim) {
  UseModel(kTemplateKfn);
  TemplateState& s = g_TemplateState;
  PrepareFromControl(kTemplateKfn, 0, s.pending);
  // The knife size is sent; the other values are the generator's own.
  ASSERT_EQ(SetParameterFromReal(13, 1, 0, 1, 0, 5.0, 1, s.pending), 1);
  std::string text;
  ASSERT_EQ(GenerateTemplateStitches(kTemplateKfn, s.pending, false, &text), 0) << text;
  s.runMode = 1;
  CVRD42KDoc doc;
  doc.OnNewDocument();
  ToolConversion conv;
  ASSERT_EQ(BuildTemplateElements(doc, conv), 0) << conv.errorCode;
  EXPECT_GE(conv.stitchPoints, 10);
  int tension = 0, division = 0, trims = 0;
  for (CMachine* m : doc.commandList) {
    tension += m->kind == kCmdActiveTension;
    division += m->kind == kCmdAreaDivision;
    trims += m->kind == kCmdThreadTrim;
  }
  EXPECT_GE(tension, 1);
  EXPECT_GE(division, 1);
  EXPECT_GE(trims, 1);
  EXPECT_EQ(doc.shapeList.GetCount(), 4);  // rows and ends
  FreeToolConversion(conv);
}

TEST_F(TemplateRun, EveryButtonholePatternRunsAtTheControlFilesValues) {
  // The control file bounds what the generator can sew: each offered
  // pattern with every value at its default is stitched (status 0).
  UseModel(kTemplateKfn);
  ToolWordTable words;
  InitToolWordTable(kTemplateKfn, words);
  int patterns = 0;
  for (int pattern = 0; pattern < ControlTable(kTemplateKfn)->P; ++pattern) {
    const TemplateShapeDef* row = FindKfnShapeDefByPattern(pattern, nullptr);
    if (row == nullptr || !row->enabled) continue;
    ++patterns;
    ParamTable t;
    PrepareFromControl(kTemplateKfn, pattern, t, true);
    std::string text;
    ASSERT_EQ(WriteToolParameterFile(t, 1, TemplateParameterFileName(kTemplateKfn), &text), 0) << text;
    ASSERT_TRUE(DeleteRunFile(TemplateResultFileName(kTemplateKfn)));
    ASSERT_EQ(RunConsoleTool(TemplateProgramName(kTemplateKfn), &text), 0) << text;
    ToolResultStats stats;
    ASSERT_EQ(ReadToolResultFile(TemplateRunPath(TemplateResultFileName(kTemplateKfn)), words, stats), 1);
    EXPECT_EQ(stats.status, 0) << "pattern " << pattern;
  }
  EXPECT_EQ(patterns, 26);
}

TEST_F(TemplateRun, GeneratorThatHangsIsStoppedAtTheTimeLimit) {
  UseModel(kTemplateYvk);
  ParamTable t;
  PrepareFromControl(kTemplateYvk, 1, t);
  const std::string tools = sq5::MakePrivateFolder(work_, "tools-");
  ASSERT_EQ(symlink(SQ5_HANGING_TOOL, (tools + "/Yvk_make").c_str()), 0);
  g_TemplateFiles.programFolder = tools;
  g_TemplateFiles.timeLimitSeconds = 1;
  int waits = 0, secondCommand = 0;
  sq5_test::ScriptedUser user;
  user.keepWindowsPainting = [&] {
    ++waits;
    // The window keeps handling events: a second template command is
    // refused while the run is busy.
    secondCommand = OnTemplateCommand();
  };
  std::string text;
  EXPECT_EQ(GenerateTemplateStitches(kTemplateYvk, t, true, &text), -1);
  EXPECT_EQ(text, "M368M367Yvk_make");
  EXPECT_FALSE(sq5::PathExists(TemplateRunPath("Yvk514_outdt.bin")));
  EXPECT_GT(waits, 0);  // the window was served while waiting
  EXPECT_EQ(secondCommand, -1);
  sq5::RemoveFolderAndFiles(tools);
}

TEST_F(TemplateRun, MissingGeneratorGivesMessage372WithItsPath) {
  UseModel(kTemplateKfn);
  ParamTable t;
  PrepareFromControl(kTemplateKfn, 0, t);
  g_TemplateFiles.programFolder = work_;
  std::string text;
  EXPECT_EQ(GenerateTemplateStitches(kTemplateKfn, t, false, &text), -1);
  EXPECT_EQ(text, "M372\n" + work_ + "/kfn_make");
}

TEST_F(TemplateRun, ResultStatusWordsMapToTheirMessages) {
  const struct {
    int kind, status, check;
    const char* text;
  } cases[] = {
      {kTemplateKfn, 496, 4, "M369"},           {kTemplateKfn, 497, 3, "M362"},
      {kTemplateKfn, 498, 2, "M368M367kfn_make"}, {kTemplateKfn, 499, 2, "M368M367kfn_make"},
      {kTemplateKfn, 7, -2, "M368M367kfn_make"},  {kTemplateYvk, 1, 1, "M368M367Yvk_make"},
      {kTemplateYvk, 2, -2, "M370M367Yvk_make"},  {kTemplateYvk, 12, -2, "M371M367Yvk_make"},
      {kTemplateYvk, 5, -2, "M368M367Yvk_make"},
  };
  for (const auto& c : cases) {
    UseModel(c.kind);
    const std::string path = TemplateRunPath(TemplateResultFileName(c.kind));
    const char bytes[2] = {static_cast<char>(c.status & 0xFF), static_cast<char>(c.status >> 8)};
    std::ofstream(path, std::ios::binary).write(bytes, 2);
    std::string text;
    EXPECT_EQ(CheckTemplateResult(c.kind, &text), c.check) << c.status;
    EXPECT_EQ(text, c.text) << c.status;
  }
  // Unreadable result.
  std::remove(TemplateRunPath("Yvk514_outdt.bin").c_str());
  std::string text;
  EXPECT_EQ(CheckYvkResult(&text), -1);
  EXPECT_EQ(text, "M368M367Yvk_make");
}

}  // namespace

namespace {

class TemplateLayers : public sq5_test::TemplateFixture {};

TEST_F(TemplateLayers, EachLayerKeepsItsOwnTemplate) {
  InstallTemplateSewing();
  UseModel(kTemplateYvk);
  g_TemplateState.templatePresent = 1;
  g_TemplateState.current.SetShapeNumber(14);
  sq5::StoreLayerViewState(0);  // leaving layer 1
  g_TemplateState = TemplateState{};     // layer 2 has none
  g_TemplateState.current.SetShapeNumber(3);
  sq5::StoreLayerViewState(1);
  sq5::RestoreLayerViewState(0);  // back on layer 1
  EXPECT_EQ(g_TemplateState.templatePresent, 1);
  EXPECT_EQ(g_TemplateState.current.ShapeNumber(), 14);
  sq5::RestoreLayerViewState(1);
  EXPECT_EQ(g_TemplateState.current.ShapeNumber(), 3);
  UninstallTemplateSewing();
}

}  // namespace
