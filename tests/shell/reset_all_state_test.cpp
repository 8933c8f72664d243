// One call puts the process-wide state of every subsystem back to its start
// values, and the fixtures reset through that call only. The suite links the
// whole program, so every registered reset is in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/startup.h"
#include "editing/editing_state.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "exchange/dat_text.h"
#include "exchange/dxf_image_layer.h"
#include "exchange/dxf_import.h"
#include "exchange/plt_import.h"
#include "exchange/vector_format.h"
#include "input/bitmap_controller.h"
#include "input/digitizer_mode.h"
#include "input/keyboard_input.h"
#include "machinedata/class0.h"
#include "machinedata/conversion_state.h"
#include "machinedata/device_files.h"
#include "platform/resource_text.h"
#include "platform/state_reset.h"
#include "templates/template_dat.h"
#include "templates/template_state.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reset_all_state.h"
#include "view/bar_commands.h"
#include "view/bar_preview.h"
#include "view/click_selection.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/marks_points.h"
#include "view/paint_state.h"
#include "view/scroll_extents.h"
#include "view/ui/info_windows.h"
#include "view/ui/paint_dc.h"
#include "view/view_globals.h"

namespace {

// Each global first gets a value other than its start value; otherwise its check would pass even
// if the reset did nothing.
TEST(ResetAllState, PutsTheViewAndPatternStateBack) {
  // Only supplies a position that is not null, so no real sewing object is needed. The list dies
  // with the test, and the globals must not keep pointing into it.
  CTypedPtrList<CSewing*> list;
  g_CurSewingPos = list.AddTail(nullptr);
  g_CurShapePos = g_CurSewingPos;
  // A null entry is enough to make the list non-empty, and it means the reset has to clear the
  // list without using its elements.
  g_SewingRepaintList.push_back(nullptr);
  // The check below wants the vector empty, so setting the 8192 entries to 0 would not be enough.
  g_NeedlePointSelection.assign(8192, 1);
  g_CorrectionPointMode = 1;
  g_RangeCheckColour = 0;
  g_ThumbnailScale = 3.0;
  g_IdenticalElementIndex = 4;
  g_InputPointRelative = g_EditMoveAbsolute = g_DigitizerRegStep = 1;
  g_DataFileFlag = 12;
  sq5::g_LastRoutedCommand = 1277;
  g_CorrectionPointExit = 1;
  g_DragOffset = {3, 4};
  g_TotalStitchCount = 99;
  g_Layer2PatternSettings.totalStitchCount = 5;

  sq5_test::ResetAllState();

  EXPECT_EQ(g_CurSewingPos, nullptr);
  EXPECT_EQ(g_CurShapePos, nullptr);
  EXPECT_TRUE(g_SewingRepaintList.empty());
  EXPECT_TRUE(g_NeedlePointSelection.empty());
  EXPECT_EQ(g_CorrectionPointMode, 0);
  // The start colour is not 0, so a reset that merely zeroes this global fails here, as it does
  // for the scale of 1.0 below.
  EXPECT_EQ(g_RangeCheckColour, RGB(160, 160, 160));
  EXPECT_EQ(g_ThumbnailScale, 1.0);
  EXPECT_EQ(g_IdenticalElementIndex, 0);
  // One comparison for the three flags set together above: one left at 1 with the others cleared
  // makes the sum 1.
  EXPECT_EQ(g_InputPointRelative + g_EditMoveAbsolute + g_DigitizerRegStep, 0);
  EXPECT_EQ(g_DataFileFlag, 0);
  EXPECT_EQ(sq5::g_LastRoutedCommand, 0);
  EXPECT_EQ(g_CorrectionPointExit, 0);
  EXPECT_EQ(g_DragOffset, (IntPoint{0, 0}));
  EXPECT_EQ(g_TotalStitchCount, 0);
  EXPECT_EQ(g_Layer2PatternSettings.totalStitchCount, 0);
}

// One changed value of each state struct of the platform, app/ and view/,
// and each is back at its start value after the one call.
TEST(ResetAllState, PutsEveryLowerSubsystemStructBack) {
  // The globals set below point at these two locals. The reset therefore has to drop the pointers
  // without freeing them, and a pointer that stayed would dangle once the test returns.
  MachineModelRecord model{};
  char* texts[1] = {nullptr};
  sq5::SetCurrentUiCodePage(sq5::kCodePageChinese);
  g_NormalJudgeAngle = 5;
  g_DeleteRange = 2;
  g_Layer2OffsetRequest = {7, 7};
  g_DialogInputs.elementKind = 3;
  g_ScaleX = 50.0;
  g_CurrentSewingPitch = 1234;
  g_ModelTable = &model;
  g_ModelCount = 1;
  g_SeriesDefaultModel[3] = 5;
  g_DataKindModel[8] = 2;
  g_ShankWrapTable = texts;
  g_GuidanceTables[48] = texts;
  g_MessageTable = texts;
  g_HelpFilePath[0] = 'x';
  g_StartupFile.valid = 1;
  g_WorkFolder[0] = 'w';
  g_InstanceNumber = 3;
  g_DataFilePath[0] = 'p';
  g_Resolution = 7;
  g_CurrentMedium = 2;
  g_FileFormat = 10;
  g_DocFileFormat = 10;
  g_SettingsState.lastProfileError = 5;
  // This flag starts at 1, so 0 is the changed value here, the reverse of the flags around it.
  g_TemplateGuard = 0;
  g_PointerNeedleMark = 1;
  g_EditChangeFlags = 0x40;
  g_SewingDataChanged = 1;
  g_UndoLimitReached[1] = 1;
  g_BrowseDevice[0] = 2;
  g_BrowseDevice[1] = 3;
  g_BrowseResume = 1;
  g_RepeatRead = 1;
  g_DeviceReadState = 1;
  g_PreviewHasPrev = 1;
  g_PreviewHasNext = 1;
  g_TemplateRequest = 3;
  g_SelectedSewings.AddTail(nullptr);
  sq5::g_SelectionRect.upper = {5, 5};
  g_ScrollCentreOffsetY = 9;
  g_PointerOnNeedle = 1;
  sq5::g_PointMarkerSets[2].listPosition = 4;
  g_ToolState = 120;
  g_CommandInsertPosition = 2;
  sq5::g_MergeDropsOnOnePixel = false;
  // Another local whose address goes into a global; the reset must forget it and not delete it.
  CMachine command;
  g_InfoCommand = &command;
  // The assignment goes through a reference to the printer object that is kept between calls, so
  // the reset has to change that same object.
  sq5::DefaultPrinter().paperSize = 12;

  sq5_test::ResetAllState();

  EXPECT_EQ(sq5::CurrentUiCodePage(), sq5::kCodePageJapanese);
  EXPECT_EQ(g_NormalJudgeAngle, 160);
  EXPECT_EQ(g_DeleteRange, 0);
  EXPECT_EQ(g_Layer2OffsetRequest, (IntPoint{0, 0}));
  EXPECT_EQ(g_DialogInputs.elementKind, 0);
  EXPECT_EQ(g_ScaleX, 100.0);
  EXPECT_EQ(g_CurrentSewingPitch, 0);
  EXPECT_EQ(g_ModelTable, nullptr);
  EXPECT_EQ(g_ModelCount, 0);
  // These two tables start at -1 rather than 0, and one entry stands for each. Filling them with
  // zeros would fail.
  EXPECT_EQ(g_SeriesDefaultModel[3], -1);
  EXPECT_EQ(g_DataKindModel[8], -1);
  EXPECT_EQ(g_ShankWrapTable, nullptr);
  EXPECT_EQ(g_GuidanceTables[48], nullptr);
  EXPECT_EQ(g_MessageTable, nullptr);
  EXPECT_EQ(g_HelpFilePath[0], '\0');
  EXPECT_EQ(g_StartupFile.valid, 0);
  EXPECT_EQ(g_WorkFolder[0], '\0');
  // Compared with a fresh InstanceState instead of a number, so the check follows the default
  // written in that struct.
  EXPECT_EQ(g_InstanceNumber, InstanceState{}.instanceNumber);
  EXPECT_EQ(g_DataFilePath[0], '\0');
  EXPECT_EQ(g_Resolution, 0);
  EXPECT_EQ(g_CurrentMedium, 0);
  EXPECT_EQ(g_FileFormat, 0);
  EXPECT_EQ(g_DocFileFormat, 0);
  EXPECT_EQ(g_SettingsState.lastProfileError, 0);
  EXPECT_EQ(g_TemplateGuard, 1);
  EXPECT_EQ(g_PointerNeedleMark, 0);
  EXPECT_EQ(g_EditChangeFlags, 0);
  EXPECT_EQ(g_SewingDataChanged, 0);
  EXPECT_EQ(g_UndoLimitReached[1], 0);
  EXPECT_EQ(g_BrowseDevice[0], 0);
  EXPECT_EQ(g_BrowseDevice[1], 0);
  EXPECT_EQ(g_BrowseResume, 0);
  EXPECT_EQ(g_RepeatRead, 0);
  EXPECT_EQ(g_DeviceReadState, 0);
  EXPECT_EQ(g_PreviewHasPrev, 0);
  EXPECT_EQ(g_PreviewHasNext, 0);
  EXPECT_EQ(g_TemplateRequest, 0);
  EXPECT_TRUE(g_SelectedSewings.IsEmpty());
  EXPECT_EQ(sq5::g_SelectionRect.upper, (IntPoint{0, 0}));
  EXPECT_EQ(g_ScrollCentreOffsetY, 0);
  EXPECT_EQ(g_PointerOnNeedle, 0);
  EXPECT_EQ(sq5::g_PointMarkerSets[2].listPosition, 0);
  EXPECT_EQ(g_ToolState, 0);
  EXPECT_EQ(g_CommandInsertPosition, 0);
  EXPECT_TRUE(sq5::g_MergeDropsOnOnePixel);
  EXPECT_EQ(g_InfoCommand, nullptr);
  EXPECT_EQ(sq5::DefaultPrinter().paperSize, 0);
}

// The same for the subsystems above the view.
TEST(ResetAllState, PutsEveryHigherSubsystemStructBack) {
  // Three members of one struct with different start values: 0, -1 for the needle, and 0 inside a
  // nested struct. Clearing the first member alone is not enough.
  sq5::g_EditingState.editRefused = 1;
  sq5::g_EditingState.originNeedle = 5;
  sq5::g_EditingState.removedSpeed.parameter1 = 9;
  g_HeaderKindByte = 3;
  g_ForcedDataModel = 2;
  g_ConversionState.pitch = 1;
  g_ParameterBlockCopy[0] = 1;
  g_ReadParameterBlock.push_back(1);
  g_DeviceFileState.inputSeriesChoice = 1;
  g_EasingRecords.emplace_back();
  g_KfnRecords.m71.k = 7;
  g_DatRead.resolution = 5;
  g_DatState.threadNumber = 4;
  sq5::g_ImageLayer.inUse = true;
  sq5::g_PendingImageLayer.width = 3;
  sq5::g_LoadedFoldingBlock.bytes[0] = 1;
  sq5::g_DxfOptionsState.order = 1;
  sq5::g_PltOptionsState.reorder = 1;
  sq5::g_BitmapUnderlay.loaded = 1;
  sq5::g_BackgroundBitmap.pixels.push_back(1);
  g_BitmapEdited = 1;
  sq5::g_KeyboardInputState.coordMode = 1;
  g_KeyboardPickedIndex = 4;
  sq5::g_DigitizerModeState.magnification = 50;
  g_TemplateState.pendingState = 2;
  g_TemplateFiles.timeLimitSeconds = 5;
  g_TemplateFiles.lastFileErrno = 28;
  g_TemplateRunBusy = 1;
  // A run folder left by a generator run goes with the reset.
  const sq5test::TempDir work;
  const std::filesystem::path runFolder = std::filesystem::path(work.path()) / "template-run";
  std::filesystem::create_directories(runFolder);
  // With a file inside, the run folder cannot be removed by a call that takes only empty folders,
  // so the reset has to delete the contents too.
  std::ofstream(runFolder / "Kfn2630_prm.bin") << "x";
  // The reset learns from this path which folder to remove, so it must use the path before
  // clearing it. The two checks at the end cover both: an empty path and no folder on disk.
  g_TemplateFiles.runFolder = runFolder.string();
  g_TemplateAdjustFlags = 6;

  sq5_test::ResetAllState();

  EXPECT_EQ(sq5::g_EditingState.editRefused, 0);
  EXPECT_EQ(sq5::g_EditingState.originNeedle, -1);
  EXPECT_EQ(sq5::g_EditingState.removedSpeed.parameter1, 0);
  // Several start values in this group are not 0, among them 10, -1, 2400, 100 and 60, so a reset
  // that only clears memory is caught.
  EXPECT_EQ(g_HeaderKindByte, 10);
  EXPECT_EQ(g_ForcedDataModel, -1);
  EXPECT_EQ(g_ConversionState.pitch, 2400);
  EXPECT_EQ(g_ParameterBlockCopy[0], 0);
  EXPECT_TRUE(g_ReadParameterBlock.empty());
  EXPECT_EQ(g_DeviceFileState.inputSeriesChoice, 0);
  EXPECT_TRUE(g_EasingRecords.empty());
  EXPECT_EQ(g_KfnRecords.m71.k, -1);
  EXPECT_EQ(g_DatRead.resolution, 100);
  EXPECT_EQ(g_DatState.threadNumber, 1);
  EXPECT_FALSE(sq5::g_ImageLayer.inUse);
  EXPECT_EQ(sq5::g_PendingImageLayer.width, 0);
  EXPECT_TRUE(sq5::g_LoadedFoldingBlock.Empty());
  EXPECT_EQ(sq5::g_DxfOptionsState.order, 0);
  EXPECT_EQ(sq5::g_PltOptionsState.reorder, 0);
  EXPECT_EQ(sq5::g_BitmapUnderlay.loaded, 0);
  EXPECT_TRUE(sq5::g_BackgroundBitmap.pixels.empty());
  EXPECT_EQ(g_BitmapEdited, 0);
  EXPECT_EQ(sq5::g_KeyboardInputState.coordMode, 0);
  EXPECT_EQ(g_KeyboardPickedIndex, -1);
  EXPECT_EQ(sq5::g_DigitizerModeState.magnification, 100);
  EXPECT_EQ(g_TemplateState.pendingState, -1);
  EXPECT_EQ(g_TemplateFiles.timeLimitSeconds, 60);
  EXPECT_EQ(g_TemplateFiles.lastFileErrno, 0);
  EXPECT_EQ(g_TemplateRunBusy, 0);
  EXPECT_TRUE(g_TemplateFiles.runFolder.empty());
  EXPECT_FALSE(std::filesystem::exists(runFolder));
  EXPECT_EQ(g_TemplateAdjustFlags, 0);
}

// Every file that keeps process-wide state registers its reset; the list is
// the inventory of that state, lowest layer first.
TEST(ResetAllState, EveryStateFileRegistersItsReset) {
  const std::vector<std::string> names = sq5::RegisteredStateNames();
  // Must be written in sorted order within each layer, because only the registered names are
  // sorted before the comparison. A newly registered state needs its name added here. The
  // "view/ui" names count as layer "view" by their first part, yet form a run of their own after
  // the templates and so are not mixed with the earlier view names.
  const std::vector<std::string> expected = {
      "platform/code page", "platform/task pool",
      "app/current settings", "app/document", "app/editor", "app/layers",
      "app/message tables", "app/model master", "app/model table",
      "app/pattern settings", "app/settings", "app/start-up",
      "view/click selection", "view/default printer", "view/identical points", "view/layers",
      "view/paint", "view/point markers", "view/scroll extents", "view/view", "view/zoom pass",
      "editing/editing",
      "machinedata/conversion", "machinedata/device files", "machinedata/media preview",
      "machinedata/parameter blocks",
      "exchange/dat interpretation", "exchange/dat records", "exchange/dat reverse",
      "exchange/dat state", "exchange/dxf image layer", "exchange/dxf options",
      "exchange/folding block", "exchange/plt options",
      "input/bitmap", "input/digitizer", "input/keyboard",
      "templates/template", "templates/template dat", "templates/template dialogs",
      "view/ui/info windows", "view/ui/painter options"};
  // Within one layer the order of registration is the linker's; compare
  // each layer as a set.
  auto layerSorted = [](std::vector<std::string> v) {
    std::vector<std::string> out;
    // Takes one run of equal layer names at a time: b is its first entry and e the one past its
    // last. With the expected list the first run is 0 to 2 for the platform and the next 2 to 12
    // for app. The runs keep their places, so a layer registered in the wrong order still fails.
    for (size_t b = 0; b < v.size();) {
      const std::string layer = v[b].substr(0, v[b].find('/'));
      size_t e = b;
      while (e < v.size() && v[e].substr(0, v[e].find('/')) == layer) ++e;
      std::sort(v.begin() + static_cast<long>(b), v.begin() + static_cast<long>(e));
      b = e;
    }
    return v;
  };
  EXPECT_EQ(layerSorted(names), expected);
}

// The body of each SetUp and TearDown of a fixture in tests/.
std::vector<std::pair<std::string, std::string>> FixtureBodies() {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> bodies;
  // Finds the functions by their text, so it sees a SetUp or TearDown only when written exactly
  // this way, with the opening brace on the same line. The pattern's own source line does not
  // match it, because a bracket follows "void ".
  const std::regex head(R"(void (SetUp|TearDown)\(\) override \{)");
  // Reads the source tree while the test runs, so the tests folder must still be at the path
  // compiled in.
  for (const auto& entry : fs::recursive_directory_iterator(SQ5_SOURCE_DIR "/tests")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), head), end; it != end; ++it) {
      // Starts just behind the opening brace, which the pattern has already consumed; that is why
      // depth begins at 1. Nested blocks raise and lower it, and the scan stops after the brace
      // that brings it to 0, or at the end of the text. The body kept therefore includes its
      // closing brace.
      size_t i = static_cast<size_t>(it->position() + it->length());
      int depth = 1;
      const size_t begin = i;
      while (i < s.size() && depth > 0) {
        if (s[i] == '{') ++depth;
        if (s[i] == '}') --depth;
        ++i;
      }
      // The path is stored relative to the source folder because it is printed when a fixture
      // fails.
      bodies.emplace_back(entry.path().lexically_relative(SQ5_SOURCE_DIR).string(),
                          s.substr(begin, i - begin));
    }
  }
  return bodies;
}

// No fixture puts state back by hand: not by the reset functions of single
// subsystems, not by assigning a fresh struct, not by saving and restoring
// a global. They call sq5_test::ResetAllState() and then set up what they
// need.
TEST(ResetAllState, FixturesUseTheOneReset) {
  // Three kinds of text are refused: a call of one of the listed reset functions, a global
  // assigned an empty struct, such as "g_TemplateState = TemplateState{}", and a copy taken of
  // g_ModelTable. ResetAllState is not in the list, so calling it passes. A new reset function for
  // a single subsystem has to be added by name.
  const std::regex handReset(
      R"(\b(ResetSettingsGlobals|ResetViewGlobals|ResetPaintState|ResetCurrentSettingBlock|)"
      R"(ResetEditingState|ResetKeyboardInputState|ResetDigitizerModeState|ResetLayerViewStates|)"
      R"(ResetStartupGlobals|ResetModelTable|ResetUndoState|ResetPointMarkers|ResetBitmapModule|)"
      R"(ResetEasingData|ResetAppState)\(|)"
      R"(\bg_\w+ = (sq5::)?\w+(State|Settings|Files|Block)\{\}|)"
      R"(= g_ModelTable;)");
  const auto bodies = FixtureBodies();
  // Without this floor a scan that found no fixtures would leave the loop below nothing to check,
  // and the test would pass.
  ASSERT_GT(bodies.size(), 100u);
  for (const auto& [file, body] : bodies) {
    std::smatch m;
    // The failure names the file and the matched text, and the loop goes on, so one run reports
    // every offending body.
    EXPECT_FALSE(std::regex_search(body, m, handReset)) << file << ": " << m.str();
  }
}

}  // namespace
