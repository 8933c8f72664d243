// The layering of the source tree: every include of a project header must
// be one that cmake/layers.txt allows for the including file's folder, and
// only the folders marked "qt" there may include Qt headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = SQ5_SOURCE_DIR;

// Folders of the tree that hold no product code.
const std::set<std::string> kNotChecked = {"tests", "bench", "fuzz", "build", "cmake",
                                           "scripts", "resources", ".git", ".ci"};

using Rules = std::map<std::string, std::set<std::string>>;

Rules ReadRules() {
  Rules rules;
  std::ifstream in(kSource / "cmake" / "layers.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::set<std::string>& allowed = rules[line.substr(0, colon)];
    std::istringstream rest(line.substr(colon + 1));
    for (std::string folder; rest >> folder;) allowed.insert(folder);
  }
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

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h";
}

TEST(IncludeRules, EveryIncludeFollowsTheLayerTable) {
  const Rules rules = ReadRules();
  ASSERT_FALSE(rules.empty()) << "cmake/layers.txt not read";
  std::vector<std::string> faults;
  for (const fs::directory_entry& top : fs::directory_iterator(kSource)) {
    if (!top.is_directory() || kNotChecked.count(top.path().filename().string()) != 0) continue;
    if (top.path().filename().string().rfind("build", 0) == 0) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const std::string file = fs::relative(entry.path(), kSource).generic_string();
      const std::string layer = LayerOf(file);
      const auto rule = rules.find(layer);
      if (rule == rules.end()) {
        faults.push_back(file + ": folder " + layer + " has no line in cmake/layers.txt");
        continue;
      }
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("#include", 0) != 0) continue;
        const size_t open = line.find_first_of("\"<", 8);
        if (open == std::string::npos) continue;
        const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
        if (close == std::string::npos) continue;
        const std::string header = line.substr(open + 1, close - open - 1);
        const std::string where = file + ":" + std::to_string(number) + ": " + header;
        if (line[open] == '<') {
          if (header.size() > 1 && header[0] == 'Q' && rule->second.count("qt") == 0)
            faults.push_back(where + " (Qt outside a qt folder)");
          continue;
        }
        if (header.find('/') == std::string::npos) continue;  // beside the file
        const std::string target = LayerOf(header);
        if (target.empty() || !fs::is_directory(kSource / target)) continue;
        if (target != layer && rule->second.count(target) == 0)
          faults.push_back(where + " (" + layer + " may not include " + target + ")");
      }
    }
  }
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

// The table itself only points downwards: a folder may include only folders
// on earlier lines, so the allowed edges can form no cycle.
TEST(IncludeRules, TheTableOnlyPointsDownwards) {
  std::ifstream in(kSource / "cmake" / "layers.txt");
  std::set<std::string> earlier = {"qt"};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string folder = line.substr(0, colon);
    std::istringstream rest(line.substr(colon + 1));
    for (std::string other; rest >> other;) {
      EXPECT_EQ(earlier.count(other), 1u) << folder << " may include " << other
                                          << ", which is not on an earlier line";
    }
    earlier.insert(folder);
  }
}

}  // namespace
