/*
 * Pins down how settings files are parsed, edited and saved. The ProfileDocument tests work on
 * text in memory: parse it, look keys up or set them, then compare the serialized bytes. The
 * ProfileFile tests go through the disk, where each write must keep what earlier writes, or other
 * processes, put there, and must report a failure as a non-zero code without touching the file.
 * The last test has Python's configparser read the written file as an independent check of the
 * format.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/temp_dir.h"

namespace {

using sq5::ProfileDocument;
using sq5::ProfileFile;
using sq5test::ReadText;
using sq5test::TempDir;
using sq5test::WriteText;

const char kSample[] =
    "; settings written by hand\r\n"
    "stray=before any section\r\n"
    "[Lang]\r\n"
    "lang_sel = 3 \r\n"
    "\r\n"
    "[NUI_DLG]\r\n"
    "SEWPIT=1.5\r\n"
    "PLT_P1X=-2000000\r\n"
    "PLT_P2X=  +42abc\r\n"
    "EMPTY=\r\n"
    "QUOTED=\"  spaced  \"\r\n"
    "SINGLE='x'\r\n"
    "HALF=\"open\r\n"
    "this line is junk\r\n"
    "SEWPIT=999\r\n"
    "[broken section\r\n"
    "AFTER_BROKEN=7\r\n"
    "[ HD ] trailing text\r\n"
    "HD_PATH=C:\\KOVA\\KOVA DATA\r\n"
    "[nui_dlg]\r\n"
    "LATE=5\r\n"
    "HUGE=99999999999\r\n"
    "NEGHUGE=-99999999999\r\n";

TEST(ProfileDocumentTest, ReadsLikeTheWindowsProfileFunctions) {
  const ProfileDocument doc(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* text;  // expected text (default "dflt")
    // The default comes back when the key is missing or its value is empty. Text without a leading
    // number gives 0 instead, as for QUOTED, and a number beyond the int range is clamped to the
    // nearest limit, as for HUGE and NEGHUGE.
    int number;        // expected integer (default -7)
  } cases[] = {
      {"LANG", "LANG_SEL", "3", 3},          // case-insensitive, trimmed
      {"nui_dlg", "sewpit", "1.5", 1},       // leading integer; first wins
      {"NUI_DLG", "PLT_P1X", "-2000000", -2000000},
      {"NUI_DLG", "PLT_P2X", "+42abc", 42},
      {"NUI_DLG", "EMPTY", "", -7},          // present but empty: default int
      {"NUI_DLG", "QUOTED", "  spaced  ", 0},
      {"NUI_DLG", "SINGLE", "x", 0},
      {"NUI_DLG", "HALF", "\"open", 0},      // unmatched quote stays
      {"NUI_DLG", "AFTER_BROKEN", "7", 7},   // broken header: still NUI_DLG
      {"NUI_DLG", "LATE", "5", 5},           // second block of the section
      {"NUI_DLG", "HUGE", "99999999999", 2147483647},
      {"NUI_DLG", "NEGHUGE", "-99999999999", -2147483647 - 1},
      {"HD", "HD_PATH", "C:\\KOVA\\KOVA DATA", 0},
      {"NUI_DLG", "MISSING", "dflt", -7},
      {"NOSECTION", "SEWPIT", "dflt", -7},
      {"", "stray", "dflt", -7},             // keys before any section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(doc.GetString(c.section, c.key, "dflt"), c.text);
    EXPECT_EQ(doc.GetInt(c.section, c.key, -7), c.number);
  }
}

TEST(ProfileDocumentTest, ShiftJisSecondBytesAreNeverFoldedOrSplitOn) {
  // 0x83 0x5D and 0x83 0x61 are two-byte characters whose second bytes are
  // ']' and 'a'.
  const std::string text =
      "[\x83\x5D]\nK\x83\x61=1\n[X]\nV=\x95\x5C\n";
  const ProfileDocument doc(text);
  // Cutting the header at the first 0x5D byte would leave a section name of just 0x83, and this
  // look-up would miss. The next line expects 0 because folding the second byte 0x61 to 0x41 would
  // turn one character into another and find the wrong key.
  EXPECT_EQ(doc.GetInt("\x83\x5D", "K\x83\x61", 0), 1);
  EXPECT_EQ(doc.GetInt("\x83\x5D", "K\x83\x41", 0), 0);  // 'a' vs 'A' inside
  EXPECT_EQ(doc.GetString("x", "v", ""), "\x95\x5C");
}

TEST(ProfileDocumentTest, WritesKeepEveryOtherLineAndItsOrder) {
  ProfileDocument doc(kSample);
  // The look-up ignores case, but the line keeps the spelling it has in the file: SEWPIT=1.5
  // becomes SEWPIT=2000, and the later SEWPIT=999 stays as it is.
  ASSERT_TRUE(doc.SetInt("nui_dlg", "sewpit", 2000));      // first one
  ASSERT_TRUE(doc.SetString("NUI_DLG", "NEWKEY", "v"));
  ASSERT_TRUE(doc.SetString("Extra", "A", "1"));
  std::string expected = kSample;
  expected.replace(expected.find("SEWPIT=1.5"), 10, "SEWPIT=2000");
  // A new key goes after the last key of the first block of its section;
  // the lines after a broken header still belong to that block.
  const std::string anchor = "AFTER_BROKEN=7\r\n";
  expected.insert(expected.find(anchor) + anchor.size(), "NEWKEY=v\r\n");
  // A section not yet in the file is appended at the end, spelled as the caller gave it.
  expected += "[Extra]\r\nA=1\r\n";
  EXPECT_EQ(doc.Serialize(), expected);
}

TEST(ProfileDocumentTest, NewLinesFollowTheFileAndAnUnendedLastLineIsEnded) {
  // The existing line ends in a bare LF, so the added one does too, and X=1 first gets the ending
  // it lacks; otherwise Y=2 would run on from it. An empty document has no ending to copy and gets
  // CRLF.
  ProfileDocument doc("[A]\nX=1");
  ASSERT_TRUE(doc.SetInt("A", "Y", 2));
  EXPECT_EQ(doc.Serialize(), "[A]\nX=1\nY=2\n");
  ProfileDocument empty("");
  ASSERT_TRUE(empty.SetInt("S", "K", -5));
  EXPECT_EQ(empty.Serialize(), "[S]\r\nK=-5\r\n");
  EXPECT_EQ(empty.GetInt("s", "k", 0), -5);
}

TEST(ProfileDocumentTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
  ProfileDocument doc("[A]\r\nX=1\r\n");
  // Written as it stands, this value would add a section and a key of its own. The names below
  // would be read back differently: a ']' ends the header early, a '=' moves the split between key
  // and value, and a leading ';' makes the line a comment.
  EXPECT_FALSE(doc.SetString("A", "X", "1\r\n[B]\r\nY=2"));
  EXPECT_FALSE(doc.SetString("A]", "X", "1"));
  EXPECT_FALSE(doc.SetString("A", "X=Y", "1"));
  EXPECT_FALSE(doc.SetString("A", "", "1"));
  EXPECT_FALSE(doc.SetString("A", ";X", "1"));
  // The explicit length keeps the NUL and the 'b' in the string; a plain literal would stop at "a"
  // and be a valid value.
  EXPECT_FALSE(doc.SetString("A", "X", std::string("a\0b", 3)));
  EXPECT_FALSE(doc.changed());
  EXPECT_EQ(doc.Serialize(), "[A]\r\nX=1\r\n");
}

TEST(ProfileFileTest, AbsentFileReadsDefaultsAndWriteCreatesIt) {
  TempDir dir;
  const ProfileFile file(dir.File("SQ-5v5.INI"));
  EXPECT_EQ(file.GetInt("MULTI", "MULTI-CNT", 0), 0);
  EXPECT_EQ(file.GetString("HD", "HD_PATH", ""), "");
  EXPECT_EQ(file.WriteInt("MULTI", "MULTI-CNT", 3), 0);
  // The second write must reread the file, since the object is const and the MULTI section from
  // the first write has to survive.
  EXPECT_EQ(file.WriteString("HD", "HD_PATH", "/data"), 0);
  EXPECT_EQ(ReadText(file.path()),
            "[MULTI]\r\nMULTI-CNT=3\r\n[HD]\r\nHD_PATH=/data\r\n");
}

TEST(ProfileFileTest, FailedWritesAreReportedAndLeaveTheFileAlone) {
  TempDir dir;
  WriteText(dir.File("plain"), "x");
  // The parent "folder" is a file: nothing can be created there.
  const ProfileFile blocked(dir.File("plain") + "/SQ-5v5.INI");
  EXPECT_NE(blocked.WriteInt("A", "B", 1), 0);
  EXPECT_EQ(blocked.GetInt("A", "B", 9), 9);

  const ProfileFile file(dir.File("a.ini"));
  WriteText(file.path(), "[A]\nB=1\n");
  EXPECT_EQ(file.WriteString("A", "B", "1\n[C]"), EINVAL);
  EXPECT_EQ(ReadText(file.path()), "[A]\nB=1\n");

  // A file beyond the size limit is neither read nor rewritten.
  std::string big = "[A]\nB=2\n";
  // Eight bytes of settings plus the limit put the file eight bytes over it. B=2 stands at the
  // very top, so a reader that merely cut the file short would return 2 and not the default 5.
  big.append(sq5::kMaxProfileFileSize, ';');
  WriteText(file.path(), big);
  EXPECT_EQ(file.GetInt("A", "B", 5), 5);
  EXPECT_EQ(file.WriteInt("A", "B", 3), EFBIG);
  EXPECT_EQ(ReadText(file.path()).size(), big.size());
}

TEST(ProfileFileTest, NoTemporaryFileIsLeftBehind) {
  TempDir dir;
  const ProfileFile file(dir.File("a.ini"));
  for (int i = 0; i < 5; ++i) ASSERT_EQ(file.WriteInt("A", "B", i), 0);
  int entries = 0;
  // The iterator skips "." and ".." but does list hidden files, so a leftover temporary or lock
  // file under whatever name would raise the count above 1.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// A write loads the file, changes one key and replaces the whole text. Two processes that loaded
// the same state would drop each other's key, so the steps must be exclusive across processes. All
// four writers share the sections S0 to S2; writer 2, for example, stores W2K7=7 in S1, as 7 % 3
// is 1.
TEST(ProfileFileTest, WritersInSeveralProcessesLoseNoKey) {
  TempDir dir;
  const ProfileFile file(dir.File("shared.ini"));
  constexpr int kWriters = 4;
  constexpr int kKeys = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = "W" + std::to_string(w) + "K" +
                                std::to_string(k);
        failures += file.WriteInt("S" + std::to_string(k % 3), key, k) != 0;
      }
      // The child must leave here, or it would carry on with the parent's loop and the remaining
      // tests. Its exit status carries the result, because a failed expectation in the child would
      // not reach the parent's test report.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const ProfileDocument doc = file.Load();
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
      EXPECT_EQ(doc.GetInt("S" + std::to_string(k % 3), key, -1), k) << key;
    }
  }
}

// Reads a file with Python's configparser and returns "section/key=value"
// lines, sorted, for every key.
std::string DumpWithConfigParser(const std::string& path) {
  // The parser options bring configparser in line with ProfileDocument: '=' is the sole delimiter,
  // '%' has no special meaning, and key names keep their case, which configparser would lower by
  // default. Output is encoded as cp932 again so that it can be compared byte for byte.
  const std::string script =
      "import configparser,sys\n"
      "p=configparser.ConfigParser(interpolation=None,strict=False,"
      "delimiters=('=',),comment_prefixes=(';',))\n"
      "p.optionxform=str\n"
      "p.read_file(open(sys.argv[1],encoding='cp932',newline=None))\n"
      "out=[]\n"
      "for s in p.sections():\n"
      "  for k,v in p.items(s): out.append(s+'/'+k+'='+v)\n"
      "sys.stdout.buffer.write('\\n'.join(sorted(out)).encode('cp932'))\n";
  // The script travels in an environment variable because the shell does not parse the quotes
  // inside an expanded value. The path is put in single quotes and so must not contain one itself.
  const std::string command = "python3 -c \"$SQ5_PY\" '" + path + "'";
  setenv("SQ5_PY", script.c_str(), 1);
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      output.append(buffer, n);
    }
    EXPECT_EQ(pclose(pipe), 0);
  }
  return output;
}

TEST(ProfileFileTest, WrittenFileReadsTheSameWithPythonConfigParser) {
  TempDir dir;
  const ProfileFile file(dir.File("x.ini"));
  WriteText(file.path(), "; kept comment\r\n[HD]\r\nHD_PATH=old\r\n\r\n");
  ASSERT_EQ(file.WriteString("HD", "HD_PATH", "/home/u/KOVA/KOVA DATA"), 0);
  ASSERT_EQ(file.WriteInt("MULTI", "MULTI-CNT", 12), 0);
  ASSERT_EQ(file.WriteInt("NUI_DLG", "PLT_P1X", -2000000), 0);
  ASSERT_EQ(file.WriteString("ROM", "OUT_FORMAT", "INTELEX expansion HEX"), 0);
  ASSERT_EQ(file.WriteString("SINKI", "MODEL", "\x83\x82\x83\x66\x83\x8B"), 0);
  // Matches the HD_PATH written above despite the case, so it replaces that value and the total
  // stays at five keys.
  ASSERT_EQ(file.WriteString("hd", "hd_path", "/data/new"), 0);  // same key

  std::vector<std::string> ours;
  const ProfileDocument doc = file.Load();
  for (const std::string& section : doc.SectionNames()) {
    for (const std::string& key : doc.KeyNames(section)) {
      ours.push_back(section + "/" + key + "=" +
                     doc.GetString(section, key, ""));
    }
  }
  // This sorts by bytes and Python by characters; the orders agree here because the five lines
  // already differ in the first letter of their section names.
  std::sort(ours.begin(), ours.end());
  std::string joined;
  for (const std::string& line : ours) joined += (joined.empty() ? "" : "\n") + line;
  EXPECT_EQ(DumpWithConfigParser(file.path()), joined);
  EXPECT_EQ(ours.size(), 5u);
}

}  // namespace
