// The layering of the source tree: every include of a project header must
// be one that cmake/layers.txt allows for the including file's folder, only
// the folders marked "qt" there may include Qt headers, and only the folders
// marked "posix" may include the system's C headers (an angle-bracket
// include ending in ".h", apart from the compiler's own intrinsics).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "build/source_tree.h"

namespace {

namespace fs = std::filesystem;
using sq5_test::kSourceTree;

// Folders of the tree that hold no product code.
const std::set<std::string> kNotChecked = {"tests", "bench", "fuzz", "build", "cmake",
                                           "scripts", "resources", ".git", ".ci"};

// Headers of the compiler, not of the system: any folder may include them.
const std::set<std::string> kCompilerHeaders = {"immintrin.h", "emmintrin.h"};

// The words that mark a folder instead of naming one it may include.
const std::set<std::string> kMarks = {"qt", "posix"};

using Rules = std::map<std::string, std::set<std::string>>;

Rules ReadRules() {
  Rules rules;
  for (const sq5_test::LayerLine& line : sq5_test::ReadLayerLines())
    rules[line.folder] = line.words;
  return rules;
}

// The rule folder of a path relative to the tree: its first folder, with a
// ui/ or wdm/ subfolder kept, since those are layers of their own.
std::string LayerOf(const std::string& relative) {
  const size_t first = relative.find('/');
  if (first == std::string::npos) return {};
  const std::string top = relative.substr(0, first);
  const size_t second = relative.find('/', first + 1);
  if (second != std::string::npos) {
    const std::string sub = relative.substr(first + 1, second - first - 1);
    if (sub == "ui" || sub == "wdm") return top + "/" + sub;
  }
  return top;
}

// Why a folder with these words in the table may not include <header>;
// empty when it may.
std::string AngleIncludeFault(const std::set<std::string>& words, const std::string& header) {
  if (header.size() > 1 && header[0] == 'Q' && words.count("qt") == 0)
    return "Qt outside a qt folder";
  const bool cHeader = header.size() > 2 && header.compare(header.size() - 2, 2, ".h") == 0;
  if (cHeader && words.count("posix") == 0 && kCompilerHeaders.count(header) == 0)
    return "system header outside a posix folder";
  return {};
}

TEST(IncludeRules, EveryIncludeFollowsTheLayerTable) {
  const Rules rules = ReadRules();
  ASSERT_FALSE(rules.empty()) << "cmake/layers.txt not read";
  std::vector<std::string> faults;
  for (const fs::directory_entry& top : fs::directory_iterator(kSourceTree)) {
    if (!top.is_directory() || kNotChecked.count(top.path().filename().string()) != 0) continue;
    if (top.path().filename().string().rfind("build", 0) == 0) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
      if (!entry.is_regular_file() || !sq5_test::IsSourceFile(entry.path())) continue;
      const std::string file = fs::relative(entry.path(), kSourceTree).generic_string();
      const std::string layer = LayerOf(file);
      const auto rule = rules.find(layer);
      if (rule == rules.end()) {
        faults.push_back(file + ": folder " + layer + " has no line in cmake/layers.txt");
        continue;
      }
      for (const sq5_test::IncludeLine& include : sq5_test::ReadIncludeLines(entry.path())) {
        const std::string& header = include.header;
        const std::string where = file + ":" + std::to_string(include.number) + ": " + header;
        if (include.angle) {
          const std::string fault = AngleIncludeFault(rule->second, header);
          if (!fault.empty()) faults.push_back(where + " (" + fault + ")");
          continue;
        }
        if (header.find('/') == std::string::npos) continue;  // beside the file
        const std::string target = LayerOf(header);
        if (target.empty() || !fs::is_directory(kSourceTree / target)) continue;
        if (target != layer && rule->second.count(target) == 0)
          faults.push_back(where + " (" + layer + " may not include " + target + ")");
      }
    }
  }
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

// The marks reach only as far as they should: the scan above passes just as
// well when the check lets everything through.
TEST(IncludeRules, AngleIncludesByTheFolderMarks) {
  struct Case {
    std::set<std::string> words;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {{"posix"}, "sys/stat.h", true},
      {{"posix"}, "unistd.h", true},
      {{"kernel", "platform"}, "sys/stat.h", false},
      {{"app"}, "dirent.h", false},
      {{"app"}, "signal.h", false},
      {{"qt", "platform"}, "termios.h", false},
      {{}, "immintrin.h", true},
      {{}, "emmintrin.h", true},
      {{}, "vector", true},
      {{}, "cstdio", true},
      {{}, "QWidget", false},
      {{"qt"}, "QWidget", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AngleIncludeFault(c.words, c.header).empty(), c.allowed) << c.header;
}

// The table itself only points downwards: a folder may include only folders
// on earlier lines, so the allowed edges can form no cycle.
TEST(IncludeRules, TheTableOnlyPointsDownwards) {
  std::set<std::string> earlier = kMarks;
  for (const sq5_test::LayerLine& line : sq5_test::ReadLayerLines()) {
    for (const std::string& other : line.words) {
      EXPECT_EQ(earlier.count(other), 1u) << line.folder << " may include " << other
                                          << ", which is not on an earlier line";
    }
    earlier.insert(line.folder);
  }
}

}  // namespace
