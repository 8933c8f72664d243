// Messages and confirmations by name: every call in the product that shows
// a message or asks a confirmation names its id from app/message_ids.h,
// never by a bare number, and no file keeps ids of its own beside that
// header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "build/source_tree.h"

namespace message_ids_test {
namespace {

namespace fs = std::filesystem;
using sq5_test::kSourceTree;

// Folders of the tree that hold no product code.
const std::set<std::string> kNotChecked = {"tests", "bench", "fuzz", "build", "cmake",
                                           "scripts", "resources", ".git", ".ci"};

// An entry point that shows a message or asks a confirmation, with the
// place of its id among the arguments; `arguments` 0 for any count, else
// the call must have exactly that many (a name shared with other
// functions, such as a dialog's FailWith or Decimal, is taken only with
// its own count).
struct EntryPoint {
  const char* name;
  int arguments;
  int id;
};

const EntryPoint kEntryPoints[] = {
    {"UserMessage", 0, 0},         {"UserConfirm", 0, 0},
    {"HostMessage", 0, 0},         {"HostMessageText", 0, 0},
    {"HostConfirm", 0, 0},         {"GetMessageText", 0, 0},
    {"GetConfirmText", 0, 0},      {"ShowErrorMessage", 2, 1},
    {"ShowConfirmation", 3, 1},    {"ShowDataMessage", 0, 0},
    {"ShowDataMessageText", 0, 0}, {"AskDataConfirmation", 0, 0},
    {"ShowDatNotice", 0, 0},       {"TemplateMessage", 0, 0},
    {"TemplateConfirm", 0, 0},     {"MessageWithName", 0, 0},
    {"ToolFailureText", 0, 0},     {"OfferLimitCorrection", 0, 0},
    {"ShowMessageNumber", 0, 0},   {"ShowLinkMessage", 0, 0},
    {"FailWith", 2, 1},            {"IntRange", 7, 4},
    {"SpeedRange", 5, 4},          {"Decimal", 5, 3},
    {"Speed", 6, 4},               {"Speed", 6, 5},
    {"Message", 1, 0},             {"Confirm", 2, 0},
    {"ConfirmOk", 1, 0},           {"Ask", 1, 0},
    {"Fail", 3, 1},                {"FinishShapeRecord", 2, 1},
};

// The arguments of the call whose "(" is at `open`, as written; empty when
// the call does not close.
std::vector<std::string> CallArguments(const std::string& text, size_t open) {
  std::vector<std::string> arguments;
  std::string current;
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      current += c;
      if (c == '\\' && i + 1 < text.size()) current += text[++i];
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      current += c;
    } else if (c == '(' || c == '[' || c == '{') {
      if (++depth > 1) current += c;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        arguments.push_back(current);
        return arguments;
      }
      current += c;
    } else if (c == ',' && depth == 1) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return {};
}

// Whether an id argument holds a number of its own: a literal that is not
// the right side of a comparison (`code == 3 ? kMsgA : kMsgB` names its
// ids).
bool HasBareNumber(const std::string& argument) {
  const auto word = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
  };
  for (size_t i = 0; i < argument.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(argument[i])) || (i > 0 && word(argument[i - 1])))
      continue;
    size_t end = i;
    while (end < argument.size() && word(argument[end])) ++end;
    bool number = true;
    for (size_t j = i; j < end; ++j)
      number = number && std::isdigit(static_cast<unsigned char>(argument[j]));
    if (!number) {
      i = end;
      continue;
    }
    // What stands before it, a sign and spaces skipped.
    size_t before = i;
    while (before > 0 && std::isspace(static_cast<unsigned char>(argument[before - 1]))) --before;
    if (before > 0 && argument[before - 1] == '-') --before;
    while (before > 0 && std::isspace(static_cast<unsigned char>(argument[before - 1]))) --before;
    const char c = before > 0 ? argument[before - 1] : ' ';
    if (c != '=' && c != '<' && c != '>') return true;
    i = end;
  }
  return false;
}

// The text with comments and the insides of quotes blanked (line breaks
// kept), so that a call in a comment or a text does not count and line
// numbers stay.
std::string WithoutComments(const std::string& text) {
  std::string out = text;
  char quote = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else if (c != '\n') {
        out[i] = ' ';
        if (c == '\\' && i + 1 < out.size() && out[i + 1] != '\n') out[++i] = ' ';
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      for (; i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/'); ++i)
        if (out[i] != '\n') out[i] = ' ';
      if (i + 1 < out.size()) out[i] = out[i + 1] = ' ';
    }
  }
  return out;
}

// The calls of the entry points in `text` whose id is a bare number, as
// "line: call".
std::vector<std::string> BareNumberCalls(const std::string& source) {
  const std::string text = WithoutComments(source);
  std::vector<std::string> found;
  for (const EntryPoint& entry : kEntryPoints) {
    const std::string name = entry.name;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      // The name itself, not part of a longer one nor a member of something
      // else (sq5:: in front is the same function).
      const char before = at > 0 ? text[at - 1] : ' ';
      const bool qualified = at >= 5 && text.compare(at - 5, 5, "sq5::") == 0;
      if (!qualified && (std::isalnum(static_cast<unsigned char>(before)) || before == '_' ||
                         before == '.' || before == '>' || before == ':'))
        continue;
      size_t open = at + name.size();
      while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
      if (open >= text.size() || text[open] != '(') continue;
      const std::vector<std::string> arguments = CallArguments(text, open);
      if (arguments.empty()) continue;
      if (entry.arguments != 0 && static_cast<int>(arguments.size()) != entry.arguments) continue;
      if (entry.id >= static_cast<int>(arguments.size())) continue;
      if (!HasBareNumber(arguments[static_cast<size_t>(entry.id)])) continue;
      const size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
      const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
      found.push_back(std::to_string(line) + ": " +
                      text.substr(lineStart, text.find('\n', at) - lineStart));
    }
  }
  return found;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every product source file, relative to the tree, with its comments and
// texts blanked; read once for all the tests here.
const std::vector<std::pair<std::string, std::string>>& ProductTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const fs::directory_entry& top : fs::directory_iterator(kSourceTree)) {
      const std::string name = top.path().filename().string();
      if (!top.is_directory() || kNotChecked.count(name) != 0 || name.rfind("build", 0) == 0)
        continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path()))
        if (entry.is_regular_file() && sq5_test::IsSourceFile(entry.path()))
          out.emplace_back(fs::relative(entry.path(), kSourceTree).generic_string(),
                           WithoutComments(ReadFile(entry.path())));
    }
    return out;
  }();
  return texts;
}

TEST(MessageIds, NoProductCallShowsAMessageByNumber) {
  std::string all;
  for (const auto& [relative, text] : ProductTexts())
    for (const std::string& call : BareNumberCalls(text)) all += relative + ":" + call + "\n";
  EXPECT_TRUE(all.empty()) << "name the id from app/message_ids.h:\n" << all;
}

// Whether a line defines a message or confirmation id: a constant or an
// enumerator named kMsg... or kConfirm... given a number.
bool DefinesId(const std::string& line) {
  for (const char* prefix : {"kMsg", "kConfirm"}) {
    for (size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
      size_t end = at;
      while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) ||
                                   line[end] == '_'))
        ++end;
      size_t next = end;
      while (next < line.size() && line[next] == ' ') ++next;
      if (next >= line.size() || line[next] != '=' || line.compare(next, 2, "==") == 0) continue;
      ++next;
      while (next < line.size() && line[next] == ' ') ++next;
      if (next >= line.size() || !std::isdigit(static_cast<unsigned char>(line[next]))) continue;
      const std::string head = line.substr(0, at);
      const bool constant = head.find("constexpr int ") != std::string::npos;
      const bool enumerator = head.find_first_not_of(" \t") == std::string::npos;
      if (constant || enumerator) return true;
    }
  }
  return false;
}

TEST(MessageIds, NoIdsOutsideTheHeader) {
  std::string all;
  for (const auto& [relative, text] : ProductTexts()) {
    if (relative == "app/message_ids.h") continue;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (DefinesId(line)) all += relative + ": " + line + "\n";
  }
  EXPECT_TRUE(all.empty()) << "ids belong in app/message_ids.h:\n" << all;
}

// One name per id in each table (message 0 has a second name, the text of
// no table that UserMessage takes), and every name says message or
// confirmation.
TEST(MessageIds, OneNamePerId) {
  static const std::regex kId(R"(inline constexpr int (k\w+) = (\d+);)");
  const std::string text = ReadFile(kSourceTree / "app" / "message_ids.h");
  std::map<std::string, std::string> seen;
  int count = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), kId), end; it != end; ++it, ++count) {
    const std::string name = (*it)[1].str();
    if (name == "kMsgOwnText" || name == "kConfirmOwnText") continue;
    const bool message = name.rfind("kMsg", 0) == 0;
    EXPECT_TRUE(message || name.rfind("kConfirm", 0) == 0) << name;
    const std::string key = (message ? "message " : "confirmation ") + (*it)[2].str();
    const auto [at, added] = seen.emplace(key, name);
    EXPECT_TRUE(added) << key << " is both " << at->second << " and " << name;
  }
  EXPECT_GT(count, 100) << "app/message_ids.h not read";
}

// The scan itself: what counts as a bare number and what does not.
TEST(MessageIds, TheScanFindsBareNumbers) {
  struct Case {
    const char* source;
    size_t found;
  };
  const Case cases[] = {
      {"HostMessage(182);", 1},
      {"sq5::UserMessage(0, text);", 1},
      {"HostConfirm(move ? 145 : 141, kMbOkCancel);", 1},
      {"ShowErrorMessage(this, 530);", 1},
      {"TemplateMessage(c == -2 ? 144 : kMsgOpenError);", 1},
      {"FailWith(control, 4);", 1},
      {"HostMessage(kMsgClosedFigureLastPoint);", 0},
      {"HostMessage(code == 3 ? kMsgCalculationMemory : kMsgCalculationError);", 0},
      {"HostConfirm(kConfirmDeleteSewing, kMbOkCancel);", 0},
      {"ShowErrorMessage(3);", 0},                 // a kernel result code
      {"Decimal(control, text, 3, kMsgOffsetDecimals, &value);", 0},
      {"// HostMessage(182) in a comment", 0},
      {"const char* s = \"HostMessage(182)\";", 0},
      {"x.HostMessage(182);", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BareNumberCalls(c.source).size(), c.found) << c.source;
}

TEST(MessageIds, TheScanFindsOwnIds) {
  EXPECT_TRUE(DefinesId("constexpr int kMsgFileMissing = 49;"));
  EXPECT_TRUE(DefinesId("inline constexpr int kConfirmMove = 104;  // moved"));
  EXPECT_TRUE(DefinesId("  kMsgNotANumber = 5,"));
  EXPECT_FALSE(DefinesId("  refusal = kMsgSpeedAtLastPoint;"));
  EXPECT_FALSE(DefinesId("  if (k == kMsgUndoLimit) return;"));
  EXPECT_FALSE(DefinesId("  const int k = kMsgFileMissing;"));
}

}  // namespace

}  // namespace message_ids_test
