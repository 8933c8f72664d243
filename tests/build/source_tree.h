// What the build's rule tests read of the source tree: the folder table of
// cmake/layers.txt and the include lines of a source file.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sq5_test {

inline const std::filesystem::path kSourceTree = SQ5_SOURCE_DIR;

// One line of cmake/layers.txt: a folder and the words after its colon
// (the folders it may include and its marks, "qt" and "posix").
struct LayerLine {
  std::string folder;
  std::set<std::string> words;
};

// The lines in the order of the file; comments and blank lines skipped.
inline std::vector<LayerLine> ReadLayerLines() {
  std::vector<LayerLine> lines;
  std::ifstream in(kSourceTree / "cmake" / "layers.txt");
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    LayerLine line;
    line.folder = text.substr(0, colon);
    std::istringstream rest(text.substr(colon + 1));
    for (std::string word; rest >> word;) line.words.insert(word);
    lines.push_back(std::move(line));
  }
  return lines;
}

inline bool IsSourceFile(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h";
}

// An include line: `#include "header"` (quoted) or `#include <header>`.
struct IncludeLine {
  int number = 0;
  bool angle = false;
  std::string header;
};

inline std::vector<IncludeLine> ReadIncludeLines(const std::filesystem::path& file) {
  std::vector<IncludeLine> includes;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("#include", 0) != 0) continue;
    const size_t open = line.find_first_of("\"<", 8);
    if (open == std::string::npos) continue;
    const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos) continue;
    includes.push_back({number, line[open] == '<', line.substr(open + 1, close - open - 1)});
  }
  return includes;
}

}  // namespace sq5_test
