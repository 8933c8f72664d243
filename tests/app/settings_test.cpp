/*
 * Drives the load, reset and lookup functions of the settings with small INI texts and checks the
 * globals they fill. A typical test writes a text with WriteIni, calls a loader and compares; some
 * then write a second text and load again, to show that old values do not linger. Sewing
 * conditions and start-up options are taken from the file only when SHOZON is 1. Scripted
 * providers and notice subscriptions are local objects that record which calls a reset makes and
 * in what order. The later tests cover damaged files, failed writes and the mapping of drives and
 * paths.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/notifications.h"
#include "app/settings_fixture.h"
#include "platform/profile_file.h"
#include "tests/support/scripted_app_hooks.h"

namespace {

TEST_F(SettingsTest, GlobalsStartWithTheTablesDefaults) {
  EXPECT_EQ(g_McnPrintFlags[27], 1);
  EXPECT_EQ(g_McnPrintFlags[28], 0);
  // Array indexes start at 0 and key numbers at 1, so index 11 holds NA_S12 and index 19 holds
  // AT_S20.
  EXPECT_EQ(g_ColourBandNa[11].from, 56);
  EXPECT_EQ(g_ColourBandAt[19].to, 200);
  EXPECT_EQ(g_UndoState[0][0], -1);
  EXPECT_EQ(g_UndoSewingChanged[1][0], 1);
  EXPECT_STREQ(g_DeviceText, "A:");
}

TEST_F(SettingsTest, SewingConditionsAreFittedToTheModel) {
  const struct {
    const char* ini;
    int normal, feed, zigzag, zigzagWidth, staggered, staggeredWidth, corner;
  } cases[] = {
      // Built-in values: the file's keys are ignored unless SHOZON is 1.
      {"[NUI_DLG]\nSHOZON=2\nSEWPIT=3500\n", 2000, 2400, 2000, 10000, 2000,
       10000, 5000},
      {"", 2000, 2400, 2000, 10000, 2000, 10000, 5000},
      {"[NUI_DLG]\nSHOZON=1\nSEWPIT=2050\nGAPPIT=50\nJIGPIT=20000\n"
       "JIGWIDTH=20000\nTIDPIT=30000\nTIDWIDTH=1234\nCORNERC=777\n",
       2000, 100, 20000, 12700, 25400, 1200, 777},
      {"[NUI_DLG]\nSHOZON=1\nSEWPIT=junk\nGAPPIT=-5\n", 100, 100, 2000, 10000,
       2000, 10000, 5000},
  };
  // In the third case the model's resolution of 100 and largest pitch of 12700 do the fitting.
  // SEWPIT 2050 goes down to 2000 and TIDWIDTH 1234 to 1200, GAPPIT 50 is raised to the minimum of
  // 100, JIGWIDTH 20000 is cut to 12700 and TIDPIT 30000 to 25400, twice the largest pitch.
  // CORNERC 777 is not fitted. In the last case junk and a negative number both end at the
  // minimum, not at the built-in value, while absent keys do get the built-in values.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteIni(c.ini);
    LoadSewingConditionSettings(0, 1);
    EXPECT_EQ(g_PitchNormal, c.normal);
    EXPECT_EQ(g_PitchFeed, c.feed);
    EXPECT_EQ(g_PitchZigzag, c.zigzag);
    EXPECT_EQ(g_WidthZigzag, c.zigzagWidth);
    EXPECT_EQ(g_PitchStaggered, c.staggered);
    EXPECT_EQ(g_WidthStaggered, c.staggeredWidth);
    EXPECT_EQ(g_CornerRadius, c.corner);
  }
  EXPECT_STREQ(g_SeriesName, "UXM");
  EXPECT_STREQ(g_ModelName, "UXM-1010");
  EXPECT_EQ(g_MachineType, 10);
  // The table's lengths are multiplied by 1000: a resolution of 0.1 becomes 100 and a pitch of
  // 12.7 becomes 12700. The smallest sewing pitch equals the resolution.
  EXPECT_EQ(g_Resolution, 100);
  EXPECT_EQ(g_MinSewPitch, 100);
  EXPECT_EQ(g_MaxSewPitch, 12700);
  EXPECT_EQ(g_MaxFeedPitch, 12700);
  EXPECT_EQ(g_MaxSewSpeed, 2700);
  EXPECT_EQ(g_FeedSpeedDefault, 50);
  EXPECT_EQ(g_GridPitch, 1000);
  // The view size is a hundredth of the sewing area, here 100000 by 60000.
  EXPECT_EQ(g_ViewWidth, 1000);
  EXPECT_EQ(g_ViewHeight, 600);
  EXPECT_EQ(g_EditArea[0], -50000);
  EXPECT_EQ(g_ClampReverse, 1);
  EXPECT_EQ(g_ActiveTensionBase, 35);
  EXPECT_EQ(g_PatternSettings.offsetDistance, 100);
  EXPECT_EQ(g_OriginalModelIndex, 0);

  // The second model shows that the index chooses the record and becomes the current one. Its
  // resolution of 0.05 gives 50.
  LoadSewingConditionSettings(1, 0);
  EXPECT_EQ(g_ModelIndex, 1);
  EXPECT_EQ(g_Resolution, 50);
  EXPECT_STREQ(g_SeriesName, "QJ");
  // An index outside the table changes nothing.
  LoadSewingConditionSettings(7, 0);
  EXPECT_EQ(g_ModelIndex, 1);
}

TEST_F(SettingsTest, OptionsAndPrintFlagsAtStartUp) {
  WriteIni(
      "[NUI_DLG]\nSHOZON=1\nCUT_COPY_PASTE=0\nTUNOANGLE=120\nPLT_P1X=-5\n"
      "PLT_CHR_HEIGHT=300\nNDLDISPEMPH=1\nMCNRESET=2\n"
      "[PFAT_DLG]\nPF_OFST_X=1.5\nPF_OFST_Y=-2.0\n"
      "[MCN_OUT_DLG]\nSTP=0\nPRM_NRV=1\n");
  int hooks = 0;
  // Stands in for the template state while it is in scope. The counter shows that the load asks
  // for the template state to be set up exactly once.
  sq5_test::ScriptedTemplateState templateState;
  templateState.initTemplateState = [&] { ++hooks; };
  // Values that differ from the expected ones are planted first, so the checks for -1 and layer 1
  // below prove that the load resets them.
  g_UndoState[1][0] = 5;
  g_ActiveLayer = 2;
  LoadMachineOutputSettings(nullptr);
  EXPECT_EQ(hooks, 1);
  // The layer-2 document is made afresh.
  ASSERT_NE(g_Layer2Doc, nullptr);
  EXPECT_TRUE(g_Layer2Doc->sewingList.IsEmpty());
  EXPECT_EQ(g_CutCopyPickPosition, 0);
  EXPECT_EQ(g_SplineCornerAngle, 120);
  EXPECT_EQ(g_PltP1.x, -5);
  // Only the X part is in the file. The missing Y falls back to its own default, so half a point
  // is accepted.
  EXPECT_EQ(g_PltP1.y, -2000000);
  EXPECT_EQ(g_PltCharHeight, 300);
  EXPECT_DOUBLE_EQ(g_PerforationOffset.x, 1.5);
  EXPECT_DOUBLE_EQ(g_PerforationOffset.y, -2.0);
  EXPECT_EQ(g_NeedleDisplayEmphasis, 1);
  EXPECT_EQ(g_McnResetMode, 2);
  EXPECT_EQ(g_McnPrintFlags[0], 1);   // SDORG default
  EXPECT_EQ(g_McnPrintFlags[2], 0);   // STP from the file
  EXPECT_EQ(g_McnPrintFlags[28], 0);  // PRM_STP default
  EXPECT_EQ(g_McnPrintFlags[44], 1);  // PRM_NRV from the file
  EXPECT_EQ(g_UndoState[1][0], -1);
  // An entry far down the array is checked, since a reset that covers only the first entries would
  // pass a test of index 0.
  EXPECT_EQ(g_UndoSewingChanged[1][10000], 1);
  EXPECT_EQ(g_ActiveLayer, 1);
  EXPECT_EQ(g_ShowRelationPoints, 1);

  // Without SHOZON 1 the options keep their defaults.
  WriteIni("[NUI_DLG]\nCUT_COPY_PASTE=0\n[PFAT_DLG]\nPF_OFST_X=1.5\n");
  // The first load left 0 and 1.5 in these globals, so the defaults have to be stored again and
  // not just left in place.
  LoadMachineOutputSettings(nullptr);
  EXPECT_EQ(g_CutCopyPickPosition, 1);
  EXPECT_DOUBLE_EQ(g_PerforationOffset.x, 0.0);
  EXPECT_EQ(g_PltP2.y, 2000000);
}

TEST_F(SettingsTest, RomFileNamesAndBitmapWhite) {
  WriteIni("[FILENAME]\nUXM_FILE=uxm9\nUXM_EXT=hexadecimal\nQJ_FILE=\n"
           "[BMP]\nWHITE_R=300\nWHITE_G=abc\n");
  // Names and extensions are put in upper case and the extension is cut to three characters, so
  // hexadecimal becomes HEX. An empty QJ_FILE counts as missing and gives the default name.
  LoadRomFileNames();
  EXPECT_STREQ(g_UxmRomFileName, "UXM9");
  EXPECT_STREQ(g_UxmRomFileExt, "HEX");
  EXPECT_STREQ(g_QjRomFileName, "QJ000ROM");
  EXPECT_STREQ(g_QjRomFileExt, "QJ");
  // A name of 500 characters is cut to 240 instead of running past the end of its buffer.
  WriteIni("[FILENAME]\nUXM_FILE=" + std::string(500, 'a') + "\n");
  LoadRomFileNames();
  EXPECT_EQ(std::string(g_UxmRomFileName), std::string(240, 'A'));

  WriteIni("[BMP]\nWHITE_R=300\nWHITE_G=abc\n");
  // A value above 255 and one that is no number are both replaced in the file by 255, and the
  // missing blue part is added as 240. The result 0 means that the write succeeded.
  EXPECT_EQ(EnsureBitmapWhiteDefaults(), 0);
  EXPECT_EQ(ReadIni(), "[BMP]\nWHITE_R=255\nWHITE_G=255\nWHITE_B=240\n");
}

TEST_F(SettingsTest, LastModelAndEditArea) {
  WriteIni("[SINKI]\nMTYPE=QJ\nMODEL=QJ-0502\nEPNTUX=-1234\nEPNTUY=5.9\n");
  LoadMachineSettings();
  EXPECT_STREQ(g_SeriesName, "QJ");
  EXPECT_STREQ(g_ModelName, "QJ-0502");
  // The edit area comes from the file here, not from the model. The fraction of 5.9 is dropped,
  // and an absent key gives 0 although the model has 50000 in that place.
  EXPECT_EQ(g_EditArea[0], -1234);
  EXPECT_EQ(g_EditArea[1], 5);
  EXPECT_EQ(g_EditArea[2], 0);
  // A pair that is not in the table (case matters) clears both names.
  WriteIni("[SINKI]\nMTYPE=qj\nMODEL=QJ-0502\nEPNTDY=99999999999\n");
  LoadMachineSettings();
  EXPECT_STREQ(g_SeriesName, "");
  EXPECT_STREQ(g_ModelName, "");
  // A number too large for 32 bits stops at the largest value and does not wrap round to a
  // negative one.
  EXPECT_EQ(g_EditArea[3], INT32_MAX);
}

TEST_F(SettingsTest, ResetOfTheEditorGlobals) {
  WriteIni("[FD]\nFD_DRIVE=1\n[NUI_DLG]\nACTIVE1_MODE=1\nACTIVE2_MODE=2\n"
           "[IROWAKE]\nAT_S01_F=3\nAT_S01_RCOL=511\nNA_S12_T=99\n");
  std::vector<std::string> calls;
  sq5_test::ScriptedEditingStateReset editingState;
  editingState.resetEditingState = [&](int partial) {
    calls.push_back("editing" + std::to_string(partial));
  };
  // The subscription object has to stay in scope, as the notice is wanted from both resets. Other
  // parts send the same notice, so the handler filters by part.
  sq5::Subscription resetNotice = sq5::Subscribe(sq5::Notice::StateReset, [&](const sq5::Notification& n) {
    if (n.part == sq5::kEditorGlobalsReset) calls.push_back("reset" + std::to_string(n.value));
  });
  // These globals are dirtied so that the checks below can tell a cleared value from one that was
  // never touched.
  g_PatternSettings.pitchNormal = 2000;
  std::strcpy(g_PatternSettings.comment, "old");
  g_GridShown = 1;
  g_ActiveLayer = 2;
  g_Layer2Offset = {1000, 5};
  g_Zoom = 2.5;
  ResetEditorGlobals(1);
  EXPECT_EQ(g_GridShown, 1);  // survives a partial reset
  EXPECT_STREQ(g_DeviceText, "B:");
  EXPECT_EQ(g_PatternSettings.pitchNormal, 0);
  EXPECT_STREQ(g_PatternSettings.comment, "");
  // The pattern settings are cleared as a whole and then given their defaults, which is why some
  // members are 0 or empty and others are not.
  EXPECT_EQ(g_PatternSettings.feedSpeedDefault, 50);
  EXPECT_EQ(g_PatternSettings.gridPitch, 10);
  EXPECT_EQ(g_PatternSettings.machineDataCode, 10);
  EXPECT_EQ(g_PatternSettings.paperSize, 9);
  EXPECT_EQ(g_PatternSettings.orientation, 2);
  EXPECT_EQ(g_PatternSettings.margins[3], 10);
  EXPECT_EQ(g_PatternSettings.printFlags[4], 1u);
  EXPECT_EQ(g_PatternSettings.sewingLineWidth, 2);
  EXPECT_EQ(g_PatternSettings.gridPrintInterval, 100);
  EXPECT_EQ(g_Zoom, 0.0);
  EXPECT_EQ(g_Layer2Offset.x, 0);
  // The file counts these modes from 1 and the globals from 0, so 1 is stored as 0 and 2 as 1.
  EXPECT_EQ(g_Active1Mode, 0);
  EXPECT_EQ(g_Active2Mode, 1);
  EXPECT_EQ(g_ColourBandAt[0].from, 3);
  EXPECT_EQ(g_ColourBandAt[0].to, 10);
  // Red is in the lowest byte, then green, then blue. The file's red of 511 ends as 255, while
  // green and blue keep their default of 160.
  EXPECT_EQ(g_ColourBandAt[0].colour, 0xFFu | 160u << 8 | 160u << 16);
  // Only the upper end of this band is in the file, so the lower end keeps its default: each key
  // falls back on its own.
  EXPECT_EQ(g_ColourBandNa[11].from, 56);
  EXPECT_EQ(g_ColourBandNa[11].to, 99);
  EXPECT_EQ(g_ColourBandAt[19].colour, 0u);
  EXPECT_EQ(g_ColourBandNa[2].colour, 176u | 0u << 8 | 224u << 16);
  EXPECT_EQ(calls, (std::vector<std::string>{"editing1", "reset1"}));

  // A full reset also clears the grid switches; while a preview is shown
  // the layer offset stays.
  sq5_test::ScriptedLayerViewState viewState;
  // With the preview reported as shown, the offset of 7 must survive the same reset that set it to
  // 0 above. Drive number 99 is out of range and gives A:.
  viewState.previewShown = [] { return true; };
  g_Layer2Offset = {7, 7};
  WriteIni("[FD]\nFD_DRIVE=99\n");
  ResetEditorGlobals(0);
  EXPECT_EQ(g_GridShown, 0);
  EXPECT_EQ(g_Layer2Offset.x, 7);
  EXPECT_STREQ(g_DeviceText, "A:");
  g_ActiveLayer = 1;
}

// The modules that add to the view's share of the editor reset (the
// keyboard switches) run right after it, before the settings' own resets.
TEST_F(SettingsTest, EditingStateNoticeFollowsTheViewShareBeforeTheOwnResets) {
  std::vector<std::string> calls;
  sq5_test::ScriptedEditingStateReset editingState;
  editingState.resetEditingState = [&](int partial) {
    calls.push_back("view" + std::to_string(partial));
  };
  sq5::Subscription notices = sq5::Subscribe(sq5::Notice::StateReset, [&](const sq5::Notification& n) {
    // The settings' own reset sets the zoom to 0, so a zoom that is still 2.5 proves that this
    // notice comes before it.
    if (n.part == sq5::kEditingStateReset)
      calls.push_back("editing" + std::to_string(n.value) + (g_Zoom == 2.5 ? " zoom kept" : ""));
    if (n.part == sq5::kEditorGlobalsReset) calls.push_back("globals" + std::to_string(n.value));
  });
  g_Zoom = 2.5;
  ResetEditorGlobals(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"view0", "editing0 zoom kept", "globals0"}));
  // Without a view the notice still comes.
  calls.clear();
  editingState.resetEditingState = nullptr;
  ResetEditorGlobals(1);
  // The zoom is already 0 from the first reset, so the suffix is missing this time.
  EXPECT_EQ(calls, (std::vector<std::string>{"editing1", "globals1"}));
}

TEST_F(SettingsTest, DataFolderFallsBackToTheSettings) {
  WriteIni("[HD]\nHD_PATH=/srv/kova data\n");
  // An empty folder name falls back to HD_PATH, an existing folder is kept, and one that does not
  // exist is replaced by HD_PATH again.
  g_HdDataFolder[0] = '\0';
  EXPECT_STREQ(GetHdDataFolder(), "/srv/kova data");
  std::strcpy(g_HdDataFolder, dir_.path().c_str());  // exists: kept
  EXPECT_STREQ(GetHdDataFolder(), dir_.path().c_str());
  std::strcpy(g_HdDataFolder, "/no/such/folder");
  EXPECT_STREQ(GetHdDataFolder(), "/srv/kova data");
}

TEST_F(SettingsTest, DamagedSettingsFilesGiveTheDefaults) {
  const std::string damaged[] = {
      std::string("\x00\xFF\xFE garbage\n[[[\n=\n==x\n[NUI_DLG\nSHOZON=1\n", 36),
      "no sections at all\nSEWPIT=1\n",
      "[NUI_DLG]\nSHOZON=" + std::string(200000, '9') + "\n",
      "[FILENAME]\nUXM_FILE=\x82\n[HD]\nHD_PATH=" + std::string(10000, 'x') +
          "\n",
  };
  // Each text goes through all the loaders in turn. Some calls have no check of their own and only
  // need to return without a crash.
  for (const std::string& text : damaged) {
    WriteIni(text);
    LoadSewingConditionSettings(0, 0);
    EXPECT_EQ(g_PitchNormal, 2000);
    LoadMachineOutputSettings(nullptr);
    EXPECT_EQ(g_CutCopyPickPosition, 1);
    ResetEditorGlobals(0);
    EXPECT_EQ(g_ColourBandAt[5].from, 51);
    LoadRomFileNames();
    LoadMachineSettings();
    g_HdDataFolder[0] = '\0';
    const std::string folder = GetHdDataFolder();
    // Strictly less, because the terminating zero needs a place in the buffer as well. The
    // overlong HD_PATH above is aimed at this limit.
    EXPECT_LT(folder.size(), sq5::kPathBufferSize);
  }
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndTheProgramGoesOn) {
  // A plain file takes the place of the folder, so the settings file cannot be created below it.
  // Unlike a missing write permission, this stops root too.
  sq5test::WriteText(dir_.File("plain"), "x");
  SetProfileName(dir_.File("plain") + "/SQ-5v5.INI");
  EXPECT_NE(WriteDefaultProfile(), 0);
  EXPECT_NE(EnsureBitmapWhiteDefaults(), 0);
  // Here 0 means failure, the opposite of the two functions above; the reason is kept for
  // GetLastProfileError.
  EXPECT_EQ(WriteProfileInt("MULTI", "MULTI-CNT", 3), 0);
  EXPECT_NE(GetLastProfileError(), 0);
  // The value 3 was not kept in memory either, so the read gives the caller's default.
  EXPECT_EQ(GetProfileInt("MULTI", "MULTI-CNT", 4), 4);
  LoadSewingConditionSettings(0, 0);
  EXPECT_EQ(g_PitchFeed, 2400);
}

TEST_F(SettingsTest, ProfileFunctionsBoundTheirBufferAndRemoveKeys) {
  WriteIni("[A]\nK=\x82\xA0\x82\xA2\nL=1\n[B]\nM=2\n");
  char buffer[4];
  // The buffer has room for three bytes and the terminator. The second character needs two bytes
  // and would be split, so only the first is copied and the result is 2.
  EXPECT_EQ(GetProfileString("a", "k", "", buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "\x82\xA0");  // never half a character
  // A null value removes the key, and a null key removes the whole section, here B with its M.
  EXPECT_EQ(WriteProfileString("A", "L", nullptr), 1);
  EXPECT_EQ(WriteProfileString("B", nullptr, nullptr), 1);
  EXPECT_EQ(ReadIni(), "[A]\nK=\x82\xA0\x82\xA2\n");
}

TEST_F(SettingsTest, DriveMountPointsComeFromTheSettings) {
  WriteIni("[DRIVES]\nE=/run/media/u/CARD\n");
  // Drive A has a built-in mount point when the file names none. Drive C has none, which gives an
  // empty text here and makes MapDevicePath fail below.
  EXPECT_EQ(GetDriveMountPoint('A'), "/media/floppy");
  EXPECT_EQ(GetDriveMountPoint('e'), "/run/media/u/CARD");
  EXPECT_EQ(GetDriveMountPoint('C'), "");
  std::string path;
  EXPECT_TRUE(MapDevicePath("E:\\SQ5\\P001.DAT", &path));
  EXPECT_EQ(path, "/run/media/u/CARD/SQ5/P001.DAT");
  EXPECT_FALSE(MapDevicePath("C:\\x", &path));
}

TEST(SettingsPathTest, SettingsFileBesideTheProgramOrInTheUserFolder) {
  sq5test::TempDir dir;
  EXPECT_EQ(ChooseProfilePath(dir.path()), dir.File("SQ-5v5.INI"));
  sq5test::WriteText(dir.File("plain"), "x");
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  // A folder for the settings file cannot exist below a plain file, so the choice falls to the
  // user's configuration folder, which is created on the way.
  EXPECT_EQ(ChooseProfilePath(dir.File("plain")),
            dir.File("config") + "/SQ-5/SQ-5v5.INI");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("config") + "/SQ-5"));
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
