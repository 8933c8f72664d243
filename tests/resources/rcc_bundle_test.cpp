// Bundles made by the rcc tool itself from altered copies of the Japanese
// texts: the loader reads what rcc writes, and the message tables refuse a
// wrong version or a missing count and cut an overlong text.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/message_tables.h"
#include "platform/message_box.h"
#include "platform/resource_qres.h"
#include "platform/temp_dir.h"
#include "tests/support/reset_all_state.h"

// Runs the real rcc on a temporary copy of the texts and checks what loading the resulting bundle
// gives. A test may first alter a line with SetLine; BuildAndLoad then packs the copy, loads it
// into the active language library and returns the status of the message tables. Message boxes go
// to a handler that collects their texts in shown_, so a refusal is checked by both status and
// wording.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs rcc on the files of `source`; returns the path of the bundle.
std::string RunRcc(const fs::path& source, const fs::path& bundle) {
  std::string qrc = "<RCC><qresource prefix=\"/\">\n";
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    // Relative and with forward slashes, so a file is found as "strings/messages.txt" wherever the
    // copy lies.
    const std::string alias = fs::relative(entry.path(), source).generic_string();
    qrc += "<file alias=\"" + alias + "\">" + entry.path().string() + "</file>\n";
  }
  qrc += "</qresource></RCC>\n";
  const fs::path qrcPath = bundle.string() + ".qrc";
  std::ofstream(qrcPath) << qrc;
  std::vector<std::string> args = {SQ5_RCC_PATH, "-binary", "-no-compress",
                                   qrcPath.string(), "-o", bundle.string()};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn; the null
  // pointer ends the list.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does no PATH search and returns the error number itself, 0 on success.
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return bundle.string();
}

class RccBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    source_ = fs::path(dir_.path()) / "jpn";
    fs::copy(fs::path(SQ5_SOURCE_DIR) / "resources" / "jpn", source_,
             fs::copy_options::recursive);
    // The handler captures this, so TearDown has to put the previous one back before the fixture
    // is destroyed. Returning kIdOk answers the box without a user.
    previous_ = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string&, int) {
          shown_.push_back(text);
          return sq5::kIdOk;
        });
  }
  void TearDown() override {
    sq5_test::ResetAllState();
    sq5::SetMessageBoxHandler(previous_);
  }

  // Replaces the line of `id` in a strings file (or removes it).
  void SetLine(const std::string& file, int id, const std::string* text) {
    const fs::path path = source_ / "strings" / file;
    std::string content = ReadFile(path);
    // Newline and tab enclose the id, so 1253 cannot match within 12530; an id on the very first
    // line is not found.
    const std::string key = "\n" + std::to_string(id) + "\t";
    const size_t at = content.find(key);
    ASSERT_NE(at, std::string::npos) << id;
    // The search starts past the key's own newline. The closing newline stays; if there is none,
    // end is npos and replace stops at the end of the content.
    const size_t end = content.find('\n', at + 1);
    // Without a text the leading newline goes too, so no blank line is left.
    const std::string line = text ? key + *text : std::string();
    content.replace(at, end - at, line);
    std::ofstream(path, std::ios::binary) << content;
  }

  int BuildAndLoad() {
    const std::string bundle = RunRcc(source_, fs::path(dir_.path()) / "SQ-5_JPN.rcc");
    std::string error;
    EXPECT_TRUE(sq5::ActiveLanguageLibrary().Load(bundle, &error)) << error;
    return LoadMessageTables();
  }

  sq5test::TempDir dir_;
  fs::path source_;
  std::vector<std::string> shown_;
  sq5::MessageBoxHandler previous_;
};

TEST_F(RccBundleTest, TheShippedTextsLoadAsTheyStand) {
  const std::string bundle = RunRcc(source_, fs::path(dir_.path()) / "b.rcc");
  sq5::QresArchive archive;
  std::string error;
  ASSERT_TRUE(archive.OpenFile(bundle, &error)) << error;
  // Stored uncompressed, byte for byte.
  EXPECT_EQ(archive.File("strings/messages.txt").value(),
            ReadFile(source_ / "strings" / "messages.txt"));
  EXPECT_EQ(BuildAndLoad(), 0);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(RccBundleTest, AnOlderVersionIsRefused) {
  const std::string version = "3.4";
  SetLine("version.txt", 10001, &version);
  EXPECT_EQ(BuildAndLoad(), -4);
  EXPECT_EQ(shown_, std::vector<std::string>{"[LangErr No2] \n DLL Version error. (3.4)"});
}

TEST_F(RccBundleTest, AMissingBlockCountIsRefused) {
  SetLine("labels.txt", 12530, nullptr);
  EXPECT_EQ(BuildAndLoad(), -1);
  EXPECT_EQ(shown_, std::vector<std::string>{
                        "[LangErr No3] \n Character string acquisition error. (12530)"});
}

TEST_F(RccBundleTest, AnOverlongTextIsCut) {
  const std::string text(700, 'w');
  // Message 5 has the id 11041 + 5 = 11046 in the file.
  SetLine("messages.txt", 11041 + 5, &text);
  ASSERT_EQ(BuildAndLoad(), 0);
  EXPECT_EQ(std::string(GetMessageText(5)), std::string(512, 'w'));
}

}  // namespace
