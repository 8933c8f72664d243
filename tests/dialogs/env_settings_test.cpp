// The device, port and path settings: opening values, the checks of OK in
// their order, and what is written.
#include <fstream>

#include "dialog_fixture.h"
#include "dialogs/env_settings.h"

namespace {

// Takes an EnvSettings through its three stages: LoadEnvSettings builds it from the settings file
// and globals, CheckEnvSettings answers with a message number and a control id, and
// SaveEnvSettings writes keys and refreshes globals. The settings file lies in the fixture's own
// folder, so WriteIni must run before the load that should see its text.
class EnvSettingsTest : public sq5_test::DialogFixture {
 protected:
  void WriteIni(const std::string& text) {
    // The unnamed stream replaces the whole file and closes at the end of the statement, so the
    // text is complete before anything reads it.
    std::ofstream((folder_ / "SQ-5v5.INI").string()) << text;
  }
};

TEST_F(EnvSettingsTest, OpeningValues) {
  WriteIni("[ROM]\nOUT_FORMAT=Motorola S\nTRONS_MODE=1200\nTIMEOUT=99\n[FILENAME]\nUXM_EXT=hx1\n"
           "[ONLINE]\nONLINE_SPEED=38400\n[DEJI]\nOUT_FORMAT=3\nDATA_LEN=9\n");
  // The file text above has no HD section; the expected hdPath is this global's text.
  std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "/tmp/work001");
  const EnvSettings s = LoadEnvSettings();
  // A ROM format the list does not hold is kept, not turned into "dump list".
  EXPECT_EQ(s.romFormat, "Motorola S");
  EXPECT_EQ(s.romSpeed, 9600);   // not in the list: the default
  EXPECT_EQ(s.romTimeout, 3);
  EXPECT_EQ(s.uxmExt, "HX1");
  EXPECT_EQ(s.uxmFile, "UXM11ROM");
  EXPECT_EQ(s.qjExt, "QJ");
  EXPECT_EQ(s.onlineSpeed, 38400);
  EXPECT_EQ(s.dejiOutFormat, 8);  // any value but 5 is BINARY-2
  EXPECT_EQ(s.dejiDataLen, 7);    // any value but 8 is 7 bits
  EXPECT_EQ(s.hdPath, "/tmp/work001");
}

TEST_F(EnvSettingsTest, ChecksInOrder) {
  struct Case {
    void (*change)(EnvSettings&);
    int message, control;
  } cases[] = {
      {[](EnvSettings& s) { s.hdPath = ""; }, 51, 400},
      {[](EnvSettings& s) { s.hdPath = "\\data"; }, 145, 400},
      {[](EnvSettings& s) { s.hdPath = std::string(241, 'a'); }, 315, 400},
      {[](EnvSettings& s) { s.uxmFile = ""; }, 303, 408},
      {[](EnvSettings& s) { s.uxmFile = "UXM-1"; }, 309, 408},
      {[](EnvSettings& s) { s.uxmFile = std::string(241, 'A'); }, 316, 408},
      {[](EnvSettings& s) { s.uxmExt = ""; }, 304, 420},
      {[](EnvSettings& s) { s.uxmExt = "H."; }, 309, 420},
      {[](EnvSettings& s) { s.uxmExt = "HEXA"; }, 317, 420},
      {[](EnvSettings& s) { s.uxmExt = "dxf"; }, 310, 420},
      {[](EnvSettings& s) { s.qjFile = ""; }, 305, 423},
      {[](EnvSettings& s) { s.qjExt = ""; }, 306, 427},
      {[](EnvSettings& s) { s.qjExt = "tp"; }, 310, 427},
      {[](EnvSettings& s) { s.uxmExt = "hx1"; }, 0, 0},
  };
  // Message 0 with control 0 means accepted. Lower case does not get a reserved extension through:
  // "dxf" and "tp" give 310, while "hx1" passes.
  for (const Case& c : cases) {
    EnvSettings s;
    // An empty path is itself refused with 51, so each case starts from a valid one and breaks a
    // single field.
    s.hdPath = "/home/u/data";
    c.change(s);
    const EnvCheck check = CheckEnvSettings(s);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.control, c.control);
  }
}

TEST_F(EnvSettingsTest, WritesEveryKey) {
  EnvSettings s;
  s.hdPath = "C:\\DATA\\\\";
  s.uxmExt = "hx1";
  s.fdDrive = 3;
  s.mediaDrive = 4;
  s.romFormat = "Motorola S";
  // The second argument is compared with mediaDrive: 4 against 4 leaves MEDIA_DRIVE_WK unwritten,
  // while the later save with 5 against 4 writes 5.
  ASSERT_TRUE(SaveEnvSettings(s, 4));
  // Both trailing backslashes are dropped, not just one.
  EXPECT_EQ(GetProfileString("HD", "HD_PATH", ""), "C:\\DATA");
  EXPECT_EQ(GetProfileString("FILENAME", "UXM_EXT", ""), "HX1");
  EXPECT_STREQ(g_UxmRomFileExt, "HX1");
  EXPECT_STREQ(g_DeviceText, "D:");
  EXPECT_EQ(GetProfileString("ROM", "OUT_FORMAT", ""), "Motorola S");
  EXPECT_FALSE(FileHoldsKey("MEDIA", "MEDIA_DRIVE_WK"));  // the same drive again
  EXPECT_EQ(Key("ONLINE", "ONLINE_WAITTIME"), 10);
  EXPECT_EQ(Key("DEJI", "OUT_FORMAT"), 5);
  s.mediaDrive = 5;
  s.hdPath = "C:\\";
  ASSERT_TRUE(SaveEnvSettings(s, 4));
  EXPECT_EQ(Key("MEDIA", "MEDIA_DRIVE_WK"), 5);
  // A root path loses its backslash as well.
  EXPECT_EQ(GetProfileString("HD", "HD_PATH", ""), "C:");
}

}  // namespace
