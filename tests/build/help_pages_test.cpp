// Every help topic number the code passes has its page in every language,
// and every link of the pages leads to a page of the same language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kLanguages[] = {"SQ-5_JPN", "SQ-5_ENG", "SQ-5_CHI"};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The ways the code writes a help topic: a call with the number, a named
// constant, the topic argument of the dialog base classes, and the topic
// column of the command-position table. 0 means "no help button".
std::set<int> TopicsInCode() {
  // Each form with words every match of it holds: the expression runs
  // only on the files that have one of them (std::regex is slow).
  struct Form {
    std::regex expression;
    std::vector<std::string> words;
  };
  static const Form forms[] = {
      {std::regex(R"(ShowHelpTopic\(\s*(\d+)\s*\))"), {"ShowHelpTopic("}},
      {std::regex(R"(HelpTopic\s*=\s*(\d+))"), {"HelpTopic"}},
      {std::regex(R"((?:FormDialog|AttributeDlg)\(\s*parent\s*,\s*"\w+"\s*,\s*[\w:]+\s*,\s*(\d+))"),
       {"FormDialog(", "AttributeDlg("}},
      {std::regex(R"(\{"\w+",\s*\d+,\s*\d+,\s*L::\w+,\s*(\d+))"), {"L::"}},
  };
  static const std::set<std::string> skipped = {"tests", "fuzz", "bench", "build", "scripts",
                                                "resources", "help", ".git", ".ci"};
  std::set<int> topics;
  const fs::path root = SQ5_SOURCE_DIR;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    if (!top.is_directory() || skipped.count(top.path().filename().string())) continue;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = file.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadFile(file.path());
      for (const Form& form : forms) {
        bool holds = false;
        for (const std::string& word : form.words) holds = holds || text.find(word) != std::string::npos;
        if (!holds) continue;
        for (std::sregex_iterator m(text.begin(), text.end(), form.expression), end; m != end; ++m)
          if (const int topic = std::stoi((*m)[1].str()); topic != 0) topics.insert(topic);
      }
    }
  }
  return topics;
}

TEST(HelpPages, EveryTopicOfTheCodeHasAPageInEveryLanguage) {
  const std::set<int> topics = TopicsInCode();
  // The collection itself works: the launcher, the toolbar window, a
  // sewing-attribute window, a command-position window, the sewing
  // conditions and a window with its topic in a constant are found.
  for (int known : {3001, 7002, 18002, 25003, 9004, 32005}) EXPECT_EQ(topics.count(known), 1u) << known;
  const fs::path help = fs::path(SQ5_SOURCE_DIR) / "help";
  for (const char* language : kLanguages) {
    EXPECT_TRUE(fs::is_regular_file(help / language / "index.html")) << language;
    for (int topic : topics)
      EXPECT_TRUE(fs::is_regular_file(help / language / (std::to_string(topic) + ".html")))
          << language << " has no page of topic " << topic;
  }
}

TEST(HelpPages, LinksLeadToPagesOfTheSameLanguageAndEveryLanguageHasTheSamePages) {
  const fs::path help = fs::path(SQ5_SOURCE_DIR) / "help";
  static const std::regex link(R"(href="([^"#]+))");
  static const std::regex title(R"(<title>([^<]+)</title>)");
  std::set<std::string> firstNames;
  for (const char* language : kLanguages) {
    std::set<std::string> names;
    for (const fs::directory_entry& page : fs::directory_iterator(help / language)) {
      const std::string name = page.path().filename().string();
      names.insert(name);
      const std::string text = ReadFile(page.path());
      EXPECT_TRUE(std::regex_search(text, title)) << language << "/" << name << " has no title";
      EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos) << language << "/" << name;
      for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m)
        EXPECT_TRUE(fs::is_regular_file(help / language / (*m)[1].str()))
            << language << "/" << name << " links to " << (*m)[1].str();
    }
    if (firstNames.empty()) firstNames = names;
    EXPECT_EQ(names, firstNames) << language;
  }
}

}  // namespace
