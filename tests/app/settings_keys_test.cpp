/*
 * Checks the table of settings keys, and the file that a first start makes from it. The table test
 * looks at the list alone; the first-run tests leave the settings file out or write one, run
 * WriteDefaultProfile and read the result back from disk. HD_PATH decides what happens: when it is
 * absent or empty the defaults are written, and when it has a value only the working media drive
 * is brought up to date.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/settings_fixture.h"
#include "platform/profile_file.h"

namespace {

TEST(SettingsKeysTest, TheTableHoldsEverySectionOnceAndNoKeyTwice) {
  const std::vector<SettingKey> table = SettingsKeyTable();
  std::set<std::string> seen;
  std::map<std::string, int> perSection;
  for (const SettingKey& k : table) {
    // The insert reports false for a pair already seen, and the message then names the repeated
    // key.
    EXPECT_TRUE(seen.insert(k.section + "/" + k.key).second)
        << k.section << "/" << k.key;
    ++perSection[k.section];
  }
  // A section missing from the table gives 0 here, because the map's index operator adds the
  // entry, so the check fails plainly.
  EXPECT_EQ(perSection["MCN_OUT_DLG"], 45);
  EXPECT_EQ(perSection["IROWAKE"], 200);
  EXPECT_EQ(perSection["NUI_DLG"], 26);
  EXPECT_EQ(perSection["DEJI"], 6);
  EXPECT_EQ(perSection["ONLINE"], 7);
  EXPECT_EQ(perSection["ROM"], 5);
  SettingKey entry;
  // Lookup ignores case in both names: the lower-case pair finds the entry of NA_S12_F.
  ASSERT_TRUE(FindSettingKey("irowake", "na_s12_f", &entry));
  EXPECT_EQ(entry.defaultValue, "56");
  ASSERT_TRUE(FindSettingKey("IROWAKE", "AT_S20_T", &entry));
  EXPECT_EQ(entry.defaultValue, "200");
  ASSERT_TRUE(FindSettingKey("MCN_OUT_DLG", "NRV", &entry));
  EXPECT_EQ(entry.defaultValue, "1");
  ASSERT_TRUE(FindSettingKey("MCN_OUT_DLG", "PRM_STP", &entry));
  EXPECT_EQ(entry.defaultValue, "0");
  ASSERT_TRUE(FindSettingKey("LANG", "LANG_SEL", &entry));
  EXPECT_EQ(entry.kind, SettingKind::kDigit);
  EXPECT_FALSE(FindSettingKey("LANG", "NOPE", nullptr));
}

class FirstRunTest : public SettingsTest {};

TEST_F(FirstRunTest, TheFirstRunWritesTheTablesDefaultsInOrder) {
  const char* home = getenv("HOME");
  // The old value is copied before setenv, which may invalidate the pointer from getenv. HOME
  // leads to the temporary folder because the default HD_PATH is built from it.
  const std::string oldHome = home != nullptr ? home : "/root";
  setenv("HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(WriteDefaultProfile(), 0);
  const sq5::ProfileDocument written(ReadIni());
  // Every first-run key of the table is in the file with its default, and
  // nothing else is.
  std::vector<std::string> expectedSections;
  size_t keys = 0;
  for (const SettingKey& k : SettingsKeyTable()) {
    if (!k.firstRun) continue;
    ++keys;
    // The fallback text tells a missing key from one whose default is empty.
    EXPECT_EQ(written.GetString(k.section, k.key, "<absent>"), k.defaultValue)
        << k.section << "/" << k.key;
  }
  // The loop above found each expected key, so equal totals mean that the file holds no extra
  // ones.
  size_t keysInFile = 0;
  for (const std::string& s : written.SectionNames()) {
    keysInFile += written.KeyNames(s).size();
  }
  EXPECT_EQ(keysInFile, keys);
  EXPECT_EQ(written.GetString("HD", "HD_PATH", ""),
            dir_.path() + "/KOVA/KOVA DATA");
  setenv("HOME", oldHome.c_str(), 1);
  // Sections come in the order of their first write; ROMTYPE, written after
  // the ONLINE keys, joins its section.
  EXPECT_EQ(written.SectionNames(),
            (std::vector<std::string>{"DEJI", "ROM", "ONLINE", "HD", "FD",
                                      "MEDIA", "FILENAME", "BMP", "WILD",
                                      "HTRACE", "DRIVES"}));
  EXPECT_EQ(written.KeyNames("ROM"),
            (std::vector<std::string>{"ROM_COMM", "OUT_FORMAT", "TRONS_MODE",
                                      "TIMEOUT", "ROMTYPE"}));
}

TEST_F(FirstRunTest, AnEmptyDataFolderOverwritesPresentKeysAndKeepsOthers) {
  // The file exists but HD_PATH is empty, so this still counts as a first run: DEJI_COMM goes from
  // 4 back to 1, while the foreign section MY is left alone.
  WriteIni("[MY]\nOWN=1\n[DEJI]\nDEJI_COMM=4\n[HD]\nHD_PATH=\n");
  EXPECT_EQ(WriteDefaultProfile(), 0);
  const sq5::ProfileDocument written(ReadIni());
  EXPECT_EQ(written.GetInt("DEJI", "DEJI_COMM", 0), 1);
  EXPECT_EQ(written.GetInt("MY", "OWN", 0), 1);
  EXPECT_FALSE(written.GetString("HD", "HD_PATH", "").empty());
}

TEST_F(FirstRunTest, LaterStartsOnlyRefreshTheWorkingMediaDrive) {
  const std::string ini =
      "[HD]\r\nHD_PATH=D:\\data\r\n[DEJI]\r\nDEJI_COMM=4\r\n"
      "[MEDIA]\r\nMEDIA_DRIVE=5\r\nMEDIA_DRIVE_WK=0\r\n";
  WriteIni(ini);
  EXPECT_EQ(WriteDefaultProfile(), 0);
  std::string expected = ini;
  // The 16 characters are the whole of MEDIA_DRIVE_WK=0. The rest is compared byte for byte, so
  // the CRLF line ends and the order of keys must survive the rewrite too.
  expected.replace(expected.find("MEDIA_DRIVE_WK=0"), 16, "MEDIA_DRIVE_WK=5");
  EXPECT_EQ(ReadIni(), expected);
  EXPECT_EQ(g_MediaDriveWork, 5);
}

}  // namespace
