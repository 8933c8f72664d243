/*
 * Checks how running copies of the program keep their work files apart by instance number, and
 * what is removed when one of them ends. The first test fills a folder by hand and sets the
 * globals directly, so that CleanWorkFolder can be watched with number 2. The second goes the real
 * way: take a number, prepare the folder, clean it, and only then give the number back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/editor_globals.h"
#include "app/settings_fixture.h"

namespace {

// Returns bare names of files and folders alike. As a set they compare equal whatever order the
// directory is read in.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST_F(SettingsTest, CleanUpDeletesOnlyTheFilesOfItsOwnInstance) {
  const std::string work = dir_.File("work");
  std::filesystem::create_directory(work);
  // Undo and TMP files match by prefix and number with any tail, so Undo0021.tmp belongs to
  // instance 2. Names such as Sbptn002.tmp must match in full, so Sbptn0021.tmp stays.
  const char* const names[] = {
      "Undo0020001.tmp", "Undo0021.tmp",       "TMP0021234.TMP",
      "Undo_Etc002.tmp", "Sbptn002.tmp",       "ROMDATA002.HEX",
      "ROMDATA002.QJ",   "ROMREAD002.TMP",     "ROMREAD2002.TMP",
      "ROMWRITE002.TMP", "ROMWRITE2002.TMP",   "MisPreview002.tmp",
      "MCNT.TMP",        "PLTError.log",       "MIS_ONL_AWFNAME002.VDT",
      // Files of other instances and files that only look alike stay.
      "Undo0010001.tmp", "TMP0011234.TMP",     "Undo_Etc001.tmp",
      "Sbptn0021.tmp",   "ROMDATA002.BIN",     "notes.txt",
      "Undo0020001.tmp.keep", "MIS_ONL_AWFNAME001.VDT",
  };
  for (const char* name : names) sq5test::WriteText(work + "/" + name, "x");
  // The name fits the Undo pattern, but it is a folder, and only files are deleted.
  std::filesystem::create_directory(work + "/Undo002folder.tmp");
  std::strcpy(g_WorkFolder, work.c_str());
  std::strcpy(g_PltErrorLogPath, (work + "/PLTError.log").c_str());
  g_InstanceNumber = 2;
  CleanWorkFolder();
  EXPECT_EQ(FilesIn(work),
            (std::set<std::string>{"Undo0010001.tmp", "TMP0011234.TMP",
                                   "Undo_Etc001.tmp", "Sbptn0021.tmp",
                                   "ROMDATA002.BIN", "notes.txt",
                                   "Undo0020001.tmp.keep",
                                   "Undo002folder.tmp", "MIS_ONL_AWFNAME001.VDT"}));
  // Two running copies write their online work files apart.
  EXPECT_EQ(OnlineWorkFilePath(), work + "/MIS_ONL_AWFNAME002.VDT");
  g_InstanceNumber = 3;
  EXPECT_EQ(OnlineWorkFilePath(), work + "/MIS_ONL_AWFNAME003.VDT");
  g_WorkFolder[0] = '\0';
  g_PltErrorLogPath[0] = '\0';
  g_InstanceNumber = 1;
}

TEST_F(SettingsTest, WorkFolderIsNamedWithTheInstanceNumber) {
  setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
  const int number = AcquireInstanceNumber();
  // The number is not taken to be 1, because another copy running on the machine may hold that
  // one.
  EXPECT_GE(number, 1);
  EXPECT_EQ(GetProfileInt("MULTI", "MULTI-CNT", 0), number);
  ASSERT_EQ(PrepareWorkFolder(), 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "/SQ-5/work%.3d", number);
  EXPECT_EQ(std::string(g_WorkFolder), dir_.File("cache") + expected);
  EXPECT_TRUE(std::filesystem::is_directory(g_WorkFolder));
  // Ten characters, /SQ-5/work, are skipped to leave the three digits, so number 1 gives
  // Undo0010000.tmp, a file that the cleaning recognises as its own.
  sq5test::WriteText(std::string(g_WorkFolder) + "/Undo" +
                         std::string(expected + 10) + "0000.tmp", "x");
  CleanWorkFolder();
  EXPECT_FALSE(std::filesystem::exists(g_WorkFolder));  // empty: removed
  ReleaseInstanceNumber();
  unsetenv("XDG_CACHE_HOME");
  g_WorkFolder[0] = '\0';
  g_PltErrorLogPath[0] = '\0';
}

}  // namespace
