/*
 * Runs the first phase of the program's start in temporary folders and checks language, settings
 * file, help, startup file and instance number. The fixture keeps the program folder and the
 * folder the program is started from apart, so that a test can tell which one was used. Start
 * calls the whole phase, while other tests call single steps to reach their edge cases. Messages
 * are recorded instead of shown, and many checks rest on that list. The last test forks real
 * processes, because instance numbers only matter between running copies.
 */
#include "app/startup.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/editor_globals.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup_test_support.h"
#include "platform/profile_file.h"
#include "tests/support/reset_all_state.h"
#include "tests/support/scripted_user.h"

namespace {

// Keeps an environment variable for the test's life.
class ScopedEnv {
 public:
  // The name is kept as a pointer, so it must outlive the object; string literals do. The old
  // value is copied because setenv may invalidate what getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was unset is removed again and not left empty, since the two can mean
    // different things to a reader.
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(program_);
    std::filesystem::create_directories(started_);
    // All three language bundles are present from the outset. A test that needs a bad or missing
    // one overwrites or removes it.
    for (int language = 1; language <= 3; ++language) {
      sq5test::WriteTestBundle(program_, language);
    }
    original_ = std::filesystem::current_path();
    std::filesystem::current_path(started_);
    sq5_test::ResetAllState();
    g_InstanceNumber = 0;  // no number given yet: the tests see whether a start gives one
  }
  // The application is ended before its work folder is cleaned. The current folder is put back
  // here because the temporary folder goes away with the members, after this method; the
  // environment variables are still redirected until then.
  void TearDown() override {
    sq5::EndApplication();
    CleanWorkFolder();
    std::filesystem::current_path(original_);
    sq5_test::ResetAllState();
    SetProfileName("");
  }

  // Opens the file by its path and not through the current profile name, so it shows what really
  // reached the program folder.
  std::string Setting(const char* key) {
    return sq5::ProfileFile(program_ + "/SQ-5v5.INI").GetString("LANG", key, "<none>");
  }
  void SetLangSel(const std::string& value) {
    sq5::ProfileFile(program_ + "/SQ-5v5.INI").WriteString("LANG", "LANG_SEL", value);
  }
  sq5::StartupResult Start(std::vector<std::string> arguments = {}) {
    return sq5::RunFirstStartupPhase({program_, std::move(arguments)});
  }

  // Must stay the first member: the paths and variables below are initialised from it in the order
  // of declaration, and they are destroyed before it.
  sq5test::TempDir dir_;
  std::string program_ = dir_.File("prog");
  std::string started_ = dir_.File("work");
  std::filesystem::path original_;
  ScopedEnv cache_{"XDG_CACHE_HOME", dir_.File("cache")};
  ScopedEnv config_{"XDG_CONFIG_HOME", dir_.File("config")};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.File("cache")};
  sq5test::RecordedMessages messages_;
};

TEST_F(StartupTest, LanguageSettingChoosesTheBundleAndIsWrittenBack) {
  const struct {
    const char* setting;  // null: no key at all
    const char* locale;
    const char* bundle;
    const char* stored;
  } cases[] = {
      {nullptr, "ja_JP.UTF-8", "SQ-5_JPN.rcc", "1"},
      {"0", "ja_JP.UTF-8", "SQ-5_JPN.rcc", "1"},
      {"0", "de_DE.UTF-8", "SQ-5_ENG.rcc", "2"},
      {"0", "zh_CN.UTF-8", "SQ-5_CHI.rcc", "3"},
      {"0", "en_US.UTF-8", "SQ-5_ENG.rcc", "2"},
      {"1", "de_DE.UTF-8", "SQ-5_JPN.rcc", "1"},
      {"2", "ja_JP.UTF-8", "SQ-5_ENG.rcc", "2"},
      {"3", "ja_JP.UTF-8", "SQ-5_CHI.rcc", "3"},
      {"12", "ja_JP.UTF-8", "SQ-5_ENG.rcc", "2"},
      {"a", "ja_JP.UTF-8", "SQ-5_ENG.rcc", "2"},
      {"", "ja_JP.UTF-8", "SQ-5_ENG.rcc", "2"},
      {"7", "ja_JP.UTF-8", "SQ-5_ENG.rcc", "2"},
  };
  // No key or 0 leaves the choice to the locale: Japanese gives 1, Chinese 3 and anything else
  // English, 2. The values 1 to 3 win over the locale. Other texts, such as 12, a or an empty one,
  // give English even under a Japanese locale. The language chosen is stored in place of the old
  // text.
  for (const auto& c : cases) {
    // The previous case wrote its choice back, so without this the case with no key would find
    // one.
    std::remove((program_ + "/SQ-5v5.INI").c_str());
    if (c.setting != nullptr) SetLangSel(c.setting);
    ScopedEnv locale("LC_ALL", c.locale);
    sq5::SetSettingsFile(program_);
    int language = 0;
    ASSERT_TRUE(sq5::LoadLanguageAndTables(program_, &language))
        << (c.setting ? c.setting : "none");
    EXPECT_EQ(sq5::ActiveLanguageLibrary().path(), program_ + "/" + c.bundle)
        << (c.setting ? c.setting : "none");
    EXPECT_EQ(Setting("LANG_SEL"), c.stored) << (c.setting ? c.setting : "none");
    EXPECT_STREQ(GetMessageText(1), "T11042");
    // Clears the loaded texts, so that the next case cannot pass on those of this one.
    sq5::ResetMessageTables();
  }
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(StartupTest, BundleFailuresEndTheStartWithTheirMessage) {
  SetLangSel("2");
  // Replaces the good English bundle. Version 3.4 is refused, while 3.41 below gets past this
  // check and fails at the next step.
  sq5test::WriteTestBundle(program_, 2, "3.4");
  EXPECT_FALSE(Start().ok);
  EXPECT_EQ(messages_.shown,
            std::vector<std::string>{"[LangErr No2] \n DLL Version error. (3.4)"});
  EXPECT_EQ(g_InstanceNumber, 0);  // nothing after the failed step ran

  // A negative count: the tables say nothing, the start still tells the user.
  messages_.shown.clear();
  sq5test::WriteTestBundle(program_, 2, "3.41", {{10005, "-3"}});
  EXPECT_FALSE(Start().ok);
  ASSERT_EQ(messages_.shown.size(), 1u);
  // Only the start of the message is compared, as the rest is not part of what this test fixes.
  EXPECT_NE(messages_.shown[0].find("[LangErr No3]"), std::string::npos);

  messages_.shown.clear();
  std::remove((program_ + "/SQ-5_ENG.rcc").c_str());
  EXPECT_FALSE(Start().ok);
  EXPECT_EQ(messages_.shown,
            std::vector<std::string>{"[LangErr No1] \n DLL reading error. (SQ-5_ENG.rcc)\n " +
                                     program_ + "/SQ-5_ENG.rcc: No such file or directory"});

  // Never taken from the folder the program was started in.
  messages_.shown.clear();
  // A good bundle lies in the current folder while the program folder has none, and the start must
  // still fail.
  sq5test::WriteTestBundle(started_, 2);
  EXPECT_FALSE(Start().ok);
  EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(StartupTest, PlainStartKeepsItsFolderAndSetsTheRest) {
  SetLangSel("3");
  // An argument that begins with a dash is no file name, so the current folder stays and no
  // startup file is remembered.
  const sq5::StartupResult result = Start({"-x"});
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.language, 3);
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(GetProfileName(), program_ + "/SQ-5v5.INI");
  EXPECT_EQ(std::filesystem::current_path(), started_);
  EXPECT_EQ(std::string(g_HelpFilePath), program_ + "/help/SQ-5_CHI");
  EXPECT_GE(g_InstanceNumber, 1);
  EXPECT_EQ(g_StartupFile.valid, 0);
  EXPECT_NE(std::string(g_WorkFolder), "");
  EXPECT_EQ(std::string(g_PltErrorLogPath), std::string(g_WorkFolder) + "/PLTError.log");
}

TEST_F(StartupTest, NamedFileMakesTheProgramFolderCurrentAndIsKept) {
  SetLangSel("1");
  ASSERT_TRUE(Start({"Sub/A.VR2"}).ok);
  EXPECT_EQ(std::filesystem::current_path(), program_);
  EXPECT_EQ(std::string(g_HelpFilePath), program_ + "/help/SQ-5_JPN");
  EXPECT_EQ(g_StartupFile.valid, 1);
  // The relative name is resolved against the folder the program was started in, although the
  // program folder is current by now. The file need not exist.
  EXPECT_EQ(std::string(g_StartupFile.path), started_ + "/Sub/A.VR2");
  EXPECT_STREQ(g_StartupFile.name, "A.VR2");
  EXPECT_STREQ(g_StartupFile.kind, "VR2");
  // This phase only remembers the file; it does not open it.
  EXPECT_EQ(g_StartupFile.openedAtStartup, 0);
}

TEST_F(StartupTest, FolderFailuresAreReportedAndTheStartGoesOn) {
  SetLangSel("2");
  sq5::SetSettingsFile(program_);
  int language = 0;
  ASSERT_TRUE(sq5::LoadLanguageAndTables(program_, &language));
  // An empty name and a folder that does not exist have messages of their own, 491 and 490, and
  // neither changes the current folder.
  sq5::EnterProgramFolder("");
  sq5::EnterProgramFolder(dir_.File("gone"));
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{sq5test::MessageId(491),
                                                       sq5test::MessageId(490)}));
  EXPECT_EQ(std::filesystem::current_path(), started_);

  // A current folder that no longer exists: message 99, help path kept.
  messages_.shown.clear();
  // A valid path for language 2 is set first. The failing call asks for language 1, so a path that
  // was changed in spite of the error would show.
  sq5::SetHelpFilePath(2);
  const std::string help = g_HelpFilePath;
  std::filesystem::create_directories(dir_.File("doomed"));
  std::filesystem::current_path(dir_.File("doomed"));
  std::filesystem::remove(dir_.File("doomed"));
  sq5::SetHelpFilePath(1);
  // Back to a folder that exists before anything else runs, since asking for the current folder
  // fails until then.
  std::filesystem::current_path(started_);
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(99)});
  EXPECT_EQ(std::string(g_HelpFilePath), help);
}

TEST_F(StartupTest, OnlyAcceptedKindsAreRemembered) {
  const struct {
    const char* file;
    const char* kind;  // null: ignored
  } cases[] = {
      {"/d/a.vrd", "VRD"}, {"/d/a.Vr2", "VR2"}, {"/d/a.sqd", "SQD"},
      {"/d/a.VDT", "VDT"}, {"/d/a.vd2", "VD2"}, {"/d/a.m3", "M3"},
      {"/d/a.txt", nullptr}, {"/d/a", nullptr}, {"/d/a.vrd.bak", nullptr},
      {"", nullptr},
  };
  // The accepted names come first, so the ignored ones also prove that an earlier file is
  // forgotten. Only the last extension counts, which rules out a.vrd.bak. The kind is stored in
  // upper case, while the path keeps its spelling.
  for (const auto& c : cases) {
    sq5::RememberStartupFile(c.file, started_);
    EXPECT_EQ(g_StartupFile.valid, c.kind ? 1 : 0) << c.file;
    if (c.kind) {
      EXPECT_STREQ(g_StartupFile.kind, c.kind);
      EXPECT_EQ(std::string(g_StartupFile.path), c.file);
    } else {
      EXPECT_STREQ(g_StartupFile.path, "");
    }
  }
  // An existing file is kept with its links resolved.
  sq5test::WriteText(started_ + "/real.sqd", "x");
  std::filesystem::create_symlink(started_ + "/real.sqd", started_ + "/link.sqd");
  sq5::RememberStartupFile("link.sqd", started_);
  EXPECT_EQ(std::string(g_StartupFile.path), started_ + "/real.sqd");
  EXPECT_STREQ(g_StartupFile.name, "real.sqd");
  // Arguments with a dash are skipped and the first other one is taken; further names are ignored.
  EXPECT_EQ(sq5::CommandLineFile({"-a", "b.sqd", "c.sqd"}), "b.sqd");
}

TEST_F(StartupTest, SettingsMoveToTheUserFolderWhenTheProgramFolderIsReadOnly) {
  const std::string userSettings = dir_.File("config") + "/SQ-5/SQ-5v5.INI";
  // The folder does not exist, so nothing can be written there and the user's folder is used and
  // created.
  sq5::SetSettingsFile(dir_.File("gone"));  // a folder that cannot be written
  EXPECT_EQ(GetProfileName(), userSettings);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("config") + "/SQ-5"));
  sq5::SetSettingsFile(program_);
  EXPECT_EQ(GetProfileName(), program_ + "/SQ-5v5.INI");
  if (geteuid() != 0) {  // root may write anywhere
    chmod(program_.c_str(), 0555);
    sq5::SetSettingsFile(program_);
    // The permission is given back before the check, so that a failure cannot leave a folder that
    // the clean-up is unable to empty.
    chmod(program_.c_str(), 0755);
    EXPECT_EQ(GetProfileName(), userSettings);
  }
}

TEST_F(StartupTest, HelpTopicNeedsItsPage) {
  SetLangSel("2");
  ASSERT_TRUE(Start().ok);
  std::vector<int> topicsShown;
  sq5_test::ScriptedUser user;
  // Records the topic of each window asked for and returns at once, so no real help window opens.
  user.runWindow = [&](int w, const sq5::WindowRequest& request) {
    EXPECT_EQ(w, sq5::kWindowHelp);
    topicsShown.push_back(request.number);
    return 0;
  };
  ShowHelpTopic(3001);  // no help folder at all
  const std::string folder = program_ + "/help/SQ-5_ENG";
  std::filesystem::create_directories(folder);
  ShowHelpTopic(3001);  // the folder without the page
  ShowHelpTopic(kHelpContentsTopic);
  // One message for each of the three calls: without its page a topic opens no window, not even
  // when the folder exists.
  EXPECT_EQ(messages_.shown, std::vector<std::string>(3, sq5test::MessageId(49)));
  EXPECT_TRUE(topicsShown.empty());
  // A folder in the place of a page is no page.
  std::filesystem::create_directories(folder + "/7002.html");
  sq5test::WriteText(folder + "/3001.html", "<html></html>");
  sq5test::WriteText(folder + "/index.html", "<html></html>");
  messages_.shown.clear();
  // Contents and search share index.html, so both open. Only 7002, which is a folder, gives the
  // message.
  for (int topic : {3001, 7002, kHelpContentsTopic, kHelpSearchTopic}) ShowHelpTopic(topic);
  EXPECT_EQ(topicsShown, (std::vector<int>{3001, kHelpContentsTopic, kHelpSearchTopic}));
  EXPECT_EQ(messages_.shown, std::vector<std::string>{sq5test::MessageId(49)});
  EXPECT_EQ(sq5::HelpTopicPagePath("/h", 25002), "/h/25002.html");
  EXPECT_EQ(sq5::HelpTopicPagePath("/h", kHelpSearchTopic), "/h/index.html");
}

TEST_F(StartupTest, RecentFilesKeepFourNewestFirst) {
  SetProfileName(program_ + "/SQ-5v5.INI");
  sq5::RecentFileList list;
  // After the first four the list is d, c, b, a. Adding e pushes out a, and adding c again moves
  // it to the front without a second entry, which gives c, e, d, b.
  for (const char* f : {"/a.sqd", "/b.sqd", "/c.sqd", "/d.sqd", "/e.sqd", "/c.sqd"}) {
    list.Add(f);
  }
  EXPECT_EQ(list.files(), (std::vector<std::string>{"/c.sqd", "/e.sqd", "/d.sqd", "/b.sqd"}));
  list.Save();
  list.Remove(0);
  // The first save wrote four entries and this one has three. The old File4 has to be removed, or
  // a later load would bring the last file back twice.
  list.Save();
  sq5::RecentFileList loaded;
  loaded.Load();
  EXPECT_EQ(loaded.files(), (std::vector<std::string>{"/e.sqd", "/d.sqd", "/b.sqd"}));
  EXPECT_EQ(GetProfileString("Recent File List", "File4", "<none>"), "<none>");
}

// Two copies started together, each a real process that keeps running until
// both have their number.
TEST_F(StartupTest, TwoRunningCopiesGetDifferentNumbers) {
  SetProfileName(program_ + "/SQ-5v5.INI");
  int numbers[2] = {};
  int report[2][2];
  int hold[2];
  // Neither child writes to this pipe. Both wait on it, and its closing by the parent is the
  // signal to end.
  ASSERT_EQ(pipe(hold), 0);
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(pipe(report[i]), 0);
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      // The child gives up its own copy of the write end. While it held one, its read below would
      // never see the pipe closed.
      close(hold[1]);
      const int n = sq5::AssignInstanceNumber();
      (void)!write(report[i][1], &n, sizeof n);
      char c;
      (void)!read(hold[0], &c, 1);  // until the parent closes the pipe
      sq5::EndApplication();
      CleanWorkFolder();
      // Leaves without running destructors or the test framework's own ending, which would delete
      // the temporary folder that the parent and the other child still use.
      _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of waiting for ever.
    close(report[i][1]);
  }
  // Both numbers are read before the pipe is closed, so the two copies are certain to have run at
  // the same time.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(read(report[i][0], &numbers[i], sizeof numbers[i]),
              static_cast<ssize_t>(sizeof numbers[i]));
    close(report[i][0]);
  }
  close(hold[0]);
  close(hold[1]);
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Compared as a set, because either child may be the first to take its number.
  EXPECT_EQ((std::set<int>{numbers[0], numbers[1]}), (std::set<int>{1, 2}));
  // The count still holds the higher number after both copies have ended.
  EXPECT_EQ(GetProfileInt("MULTI", "MULTI-CNT", 0), 2);
}

}  // namespace
