// Each library links exactly what it includes. For every library and program
// that the CMakeLists.txt of a folder of cmake/layers.txt defines:
// - its direct links to the project's libraries are the libraries of the
//   folders its sources include ("folder/file.h"; a file beside the source
//   belongs to the source's own folder), no more and no fewer; an include of
//   a folder without a library of its own counts for the nearest folder
//   above it that has one;
// - it links Qt6::Svg, Qt6::SerialPort and Qt6::PrintSupport exactly when its
//   sources include a <QSvg...>, <QSerial...> or <QPrint...> header;
// - it links Threads::Threads exactly when its sources include <thread> or
//   <future>.
// A library's sources are the *.cpp and *.h directly in its folder (the
// program's main.cpp left out of a Qt library, as sq5_qt_library does); a
// program's are the files its add_executable names, or its folder's when it
// names them through a variable. Object libraries are parts of a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build/source_tree.h"

namespace {

namespace fs = std::filesystem;
using sq5_test::kSourceTree;

// One command of a CMake file with its arguments, quotes removed.
struct Command {
  std::string name;
  std::vector<std::string> args;
};

// The commands of a CMake file. Enough of the language for this tree:
// comments, quoted arguments and parentheses nested inside the arguments.
std::vector<Command> ReadCommands(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::vector<Command> commands;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_')) {
      ++i;
      continue;
    }
    Command command;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
      command.name += text[i++];
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || text[i] != '(') continue;
    ++i;
    int depth = 1;
    std::string arg;
    bool quoted = false;
    auto end_arg = [&] {
      if (!arg.empty() || quoted) command.args.push_back(arg);
      arg.clear();
      quoted = false;
    };
    while (i < text.size() && depth > 0) {
      const char d = text[i++];
      if (d == '"') {
        quoted = true;
        while (i < text.size() && text[i] != '"') {
          if (text[i] == '\\' && i + 1 < text.size()) ++i;
          arg += text[i++];
        }
        ++i;
      } else if (d == '#' && arg.empty()) {
        while (i < text.size() && text[i] != '\n') ++i;
      } else if (d == '(') {
        ++depth;
        arg += d;
      } else if (d == ')') {
        if (--depth > 0) arg += d;
      } else if (std::isspace(static_cast<unsigned char>(d))) {
        end_arg();
      } else {
        arg += d;
      }
    }
    end_arg();
    std::transform(command.name.begin(), command.name.end(), command.name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    commands.push_back(std::move(command));
  }
  return commands;
}

struct Target {
  std::string folder;                // relative to the tree
  bool program = false;
  std::vector<std::string> sources;  // relative to the tree
  std::set<std::string> links;
};

std::vector<std::string> FolderSources(const std::string& folder) {
  std::vector<std::string> sources;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSourceTree / folder)) {
    if (entry.is_regular_file() && sq5_test::IsSourceFile(entry.path()))
      sources.push_back(folder + "/" + entry.path().filename().string());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

std::map<std::string, Target> ReadTargets() {
  std::map<std::string, Target> targets;
  for (const sq5_test::LayerLine& line : sq5_test::ReadLayerLines()) {
    const std::string& folder = line.folder;
    const fs::path lists = kSourceTree / folder / "CMakeLists.txt";
    if (!fs::exists(lists)) continue;
    for (const Command& c : ReadCommands(lists)) {
      if (c.args.empty()) continue;
      const std::string& name = c.args[0];
      if (c.name == "sq5_core_library" || c.name == "sq5_qt_library") {
        Target& t = targets[name];
        t.folder = folder;
        t.sources = FolderSources(folder);
        if (c.name == "sq5_qt_library") std::erase(t.sources, folder + "/main.cpp");
        const auto deps = std::find(c.args.begin(), c.args.end(), "DEPS");
        if (deps != c.args.end()) t.links.insert(deps + 1, c.args.end());
      } else if (c.name == "add_library") {
        if (c.args.size() > 1 && c.args[1] == "OBJECT") continue;
        Target& t = targets[name];
        t.folder = folder;
        t.sources = FolderSources(folder);
      } else if (c.name == "add_executable") {
        Target& t = targets[name];
        t.folder = folder;
        t.program = true;
        for (size_t a = 1; a < c.args.size(); ++a) {
          if (c.args[a].find('$') == std::string::npos && sq5_test::IsSourceFile(c.args[a]))
            t.sources.push_back(folder + "/" + c.args[a]);
        }
        if (t.sources.empty()) t.sources = FolderSources(folder);
      } else if (c.name == "target_link_libraries") {
        Target& t = targets[name];
        for (size_t a = 1; a < c.args.size(); ++a) {
          const std::string& item = c.args[a];
          if (item != "PUBLIC" && item != "PRIVATE" && item != "INTERFACE") t.links.insert(item);
        }
      }
    }
  }
  return targets;
}

// The extra Qt modules by the prefix of their headers.
const std::map<std::string, std::string> kQtModules = {
    {"QSvg", "Qt6::Svg"}, {"QSerial", "Qt6::SerialPort"}, {"QPrint", "Qt6::PrintSupport"}};
const std::set<std::string> kThreadHeaders = {"thread", "future"};

// What a target's sources call for: its project libraries, extra Qt
// modules and Threads, by its includes.
std::set<std::string> NeededLinks(const std::string& name, const Target& target,
                                  const std::map<std::string, std::string>& libraryOfFolder) {
  auto libraryOf = [&](std::string folder) -> std::string {
    for (;;) {
      const auto found = libraryOfFolder.find(folder);
      if (found != libraryOfFolder.end()) return found->second;
      const size_t slash = folder.rfind('/');
      if (slash == std::string::npos) return {};
      folder.resize(slash);
    }
  };
  std::set<std::string> needed;
  for (const std::string& source : target.sources) {
    for (const sq5_test::IncludeLine& include : sq5_test::ReadIncludeLines(kSourceTree / source)) {
      const std::string& header = include.header;
      if (include.angle) {
        for (const auto& [prefix, module] : kQtModules) {
          if (header.rfind(prefix, 0) == 0) needed.insert(module);
        }
        if (kThreadHeaders.count(header) != 0) needed.insert("Threads::Threads");
        continue;
      }
      const size_t slash = header.rfind('/');
      const std::string folder =
          slash == std::string::npos ? target.folder : header.substr(0, slash);
      const std::string library = libraryOf(folder);
      if (!library.empty() && library != name) needed.insert(library);
    }
  }
  return needed;
}

TEST(LinkRules, EachTargetLinksExactlyWhatItIncludes) {
  const std::map<std::string, Target> targets = ReadTargets();
  ASSERT_TRUE(targets.count("sq5_platform") == 1 && targets.count("sq5_shell") == 1)
      << "the CMake files of the tree were not read";
  std::map<std::string, std::string> libraryOfFolder;
  for (const auto& [name, target] : targets) {
    if (!target.program && !target.folder.empty()) libraryOfFolder[target.folder] = name;
  }
  std::set<std::string> checked = {"Threads::Threads"};
  for (const auto& [prefix, module] : kQtModules) checked.insert(module);
  for (const auto& [name, target] : targets) {
    if (!target.program && !target.folder.empty()) checked.insert(name);
  }
  std::string faults;
  for (const auto& [name, target] : targets) {
    if (target.folder.empty()) continue;  // linked to, but not defined in a product folder
    const std::set<std::string> needed = NeededLinks(name, target, libraryOfFolder);
    std::set<std::string> linked;
    for (const std::string& link : target.links) {
      if (checked.count(link) != 0) linked.insert(link);
    }
    std::string missing, extra;
    for (const std::string& n : needed) {
      if (linked.count(n) == 0) missing += " " + n;
    }
    for (const std::string& l : linked) {
      if (needed.count(l) == 0) extra += " " + l;
    }
    if (!missing.empty() || !extra.empty()) {
      faults += name + " (" + target.folder + "):";
      if (!missing.empty()) faults += " includes but does not link" + missing + ";";
      if (!extra.empty()) faults += " links but does not include" + extra + ";";
      faults += "\n";
    }
  }
  EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
