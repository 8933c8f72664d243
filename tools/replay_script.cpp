/*
 * Reads a replay script into numbered lines of words and rejects it at the first line that is
 * malformed. ReadScript takes the file line by line, lets SplitWords cut each into words and
 * passes those with words to CheckLine, which tests the action, its word count and the arguments
 * that can be judged without running anything. Errors travel as BadScript exceptions, so a caller
 * gets either the complete list or none of it.
 */
#include "replay_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/message_box.h"
#include "replay_commands.h"

namespace replay {

bool ToInt(const std::string& text, int* value) {
  // An empty text needs its own test: strtol would stop at once on the terminator and look like a
  // clean 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise reject a good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Rejects trailing characters such as "12x" and values that fit a long but not an int; *value is
  // then left as it was.
  if (*end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

const std::map<std::string, Qt::Key>& KeyNames() {
  // Built on the first call and shared afterwards. Names are case-sensitive, and "Enter" is the
  // main Return key, not Qt's separate keypad Key_Enter.
  static const std::map<std::string, Qt::Key> keys = {
      {"Backspace", Qt::Key_Backspace}, {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape},
      {"Shift", Qt::Key_Shift},         {"Ctrl", Qt::Key_Control}, {"Space", Qt::Key_Space},
      {"Left", Qt::Key_Left},           {"Up", Qt::Key_Up},        {"Right", Qt::Key_Right},
      {"Down", Qt::Key_Down},           {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}};
  return keys;
}

const std::map<std::string, int>& AnswerNames() {
  static const std::map<std::string, int> answers = {
      {"ok", sq5::kIdOk}, {"cancel", sq5::kIdCancel}, {"yes", sq5::kIdYes}, {"no", sq5::kIdNo}};
  return answers;
}

// Checks the words of one line; throws BadScript.
void CheckLine(const Line& line) {
  // There must be at least one word; ReadScript skips lines without any before it calls this.
  const auto& w = line.words;
  const std::string& verb = w[0];
  // Counts include the action word itself, so need(2, 2) means one argument. It runs before the
  // arguments are indexed, which keeps w[i] in range.
  const auto need = [&](size_t low, size_t high) {
    if (w.size() < low || w.size() > high) throw BadScript{line.number, "wrong number of words for '" + verb + "'"};
  };
  const auto number = [&](size_t i) {
    int v = 0;
    if (!ToInt(w[i], &v)) throw BadScript{line.number, "not a number: '" + w[i] + "'"};
  };
  if (verb == "save") {
    need(2, 3);
  } else if (verb == "model" || verb == "open" || verb == "snapshot" ||
      verb == "print" ||
      verb == "subpattern" || verb == "drop") {
    need(2, 2);
  } else if (verb == "command") {
    need(2, 2);
    int id = 0;
    if (!CommandId(w[1], &id)) throw BadScript{line.number, "unknown command '" + w[1] + "'"};
  } else if (verb == "click" || verb == "rclick" || verb == "move") {
    need(3, 4);
    number(1);
    number(2);
    if (w.size() == 4 && w[3] != "shift") throw BadScript{line.number, "expected 'shift'"};
  } else if (verb == "drag") {
    need(5, 5);
    for (size_t i = 1; i < 5; ++i) number(i);
  } else if (verb == "wheel") {
    need(4, 4);
    for (size_t i = 1; i < 4; ++i) number(i);
  } else if (verb == "scroll") {
    need(3, 3);
    if ((w[1] != "h" && w[1] != "v") ||
        (w[2] != "line+" && w[2] != "line-" && w[2] != "page+" && w[2] != "page-"))
      throw BadScript{line.number, "scroll h|v line+|line-|page+|page-"};
  } else if (verb == "key") {
    need(2, 2);
    std::string key = w[1];
    // "Shift+Left" is looked up as "Left", while plain "Shift" is a key of its own. A bare
    // "Shift+" leaves an empty name and is rejected.
    if (key.rfind("Shift+", 0) == 0) key = key.substr(6);
    if (!KeyNames().count(key)) throw BadScript{line.number, "unknown key '" + w[1] + "'"};
  } else if (verb == "type") {
    need(4, 4);
  } else if (verb == "press") {
    need(3, 3);
  } else if (verb == "answer") {
    need(2, 2);
    if (!AnswerNames().count(w[1])) throw BadScript{line.number, "answer ok, cancel, yes or no"};
  } else if (verb == "dialog") {
    if (w.size() < 2 || (w[1] != "ok" && w[1] != "cancel"))
      throw BadScript{line.number, "dialog ok|cancel [field=value ...]"};
    // Fields are optional and unlimited in number. The name before '=' must not be empty, but the
    // value may be: "name=" passes.
    for (size_t i = 2; i < w.size(); ++i)
      if (w[i].find('=') == std::string::npos || w[i].front() == '=')
        throw BadScript{line.number, "not a field=value pair: '" + w[i] + "'"};
  } else if (verb == "setting") {
    need(4, 4);
    // The section and key must hold text; an empty value, written as "" in the script, is
    // accepted.
    if (w[1].empty() || w[2].empty()) throw BadScript{line.number, "setting SECTION KEY VALUE"};
  } else if (verb == "restart" || verb == "deactivate" || verb == "activate") {
    need(1, 1);
  } else if (verb == "wait") {
    need(2, 2);
    int ms = 0;
    // The longest wait, 30 s, stays under the 60 s that kLineLimit allows a line.
    if (!ToInt(w[1], &ms) || ms < 1 || ms > 30000)
      throw BadScript{line.number, "wait MS: 1 to 30000 milliseconds"};
  } else if (verb == "launcher") {
    // These four choices stand alone, while new and open need one more word. A lone "launcher new"
    // falls through to the size test below and fails there.
    if (w.size() == 2 && (w[1] == "cancel" || w[1] == "hd" || w[1] == "fd" || w[1] == "media")) return;
    if (w.size() != 3 || (w[1] != "new" && w[1] != "open"))
      throw BadScript{line.number, "launcher new MODEL|open FILE|hd|fd|media|cancel"};
  } else if (verb == "close") {
    need(2, 2);
  } else if (verb == "expect") {
    if (w.size() < 2) throw BadScript{line.number, "expect what?"};
    const std::string& what = w[1];
    // Takes one to ten message numbers.
    if (what == "message") { need(3, 12); for (size_t i = 2; i < w.size(); ++i) number(i); }
    else if (what == "no-message") need(2, 2);
    else if (what == "beeps") { need(3, 3); number(2); }
    else if (what == "tool") { need(4, 5); for (size_t i = 2; i < w.size(); ++i) number(i); }
    else if (what == "points") { need(3, 3); number(2); }
    else if (what == "undo") { need(4, 4); number(2); number(3); }
    else if (what == "pointer") {
      need(3, 3);
      if (w[2] != "on" && w[2] != "off") throw BadScript{line.number, "pointer on|off"};
    } else if (what == "enabled" || what == "greyed" || what == "checked" || what == "unchecked") {
      need(3, 3);
      int id = 0;
      if (!CommandId(w[2], &id)) throw BadScript{line.number, "unknown command '" + w[2] + "'"};
    } else if (what == "current") {
      need(3, 4);
      if (w[2] != "none" && w[2] != "shape" && w[2] != "sewing" && w[2] != "point-shape")
        throw BadScript{line.number, "current none|shape|sewing|point-shape [index]"};
      if (w.size() == 4) number(3);
    } else if (what == "same-pattern" || what == "same-needles" || what == "elements") {
      need(4, 4);
    } else if (what == "link") {
      need(4, 6);
      // need lets five words through, but that is neither form: "none" ends the line at four
      // words, and a linked name must bring both X and Y, which makes six.
      if (w[3] == "none" ? w.size() != 4 : w.size() != 6)
        throw BadScript{line.number, "link FILE none|LINKED X Y"};
      if (w.size() == 6) { number(4); number(5); }
    } else if (what == "clear") {
      need(3, 3);
    } else if (what == "title") {
      need(3, 4);
      if (w.size() == 4 && w[3] != "0" && w[3] != "1" && w[3] != "2")
        throw BadScript{line.number, "title NAME [0|1|2]"};
    } else if (what == "window" || what == "no-window" || what == "file") {
      need(3, 3);
    } else {
      throw BadScript{line.number, "unknown expectation '" + what + "'"};
    }
  } else {
    throw BadScript{line.number, "unknown action '" + verb + "'"};
  }
}

// Splits a line into words at blanks. A double-quoted part belongs to the
// word it is in (blanks and '#' inside it are kept, the quotes dropped;
// \" and \\ stand for a quote and a backslash there); '#' outside quotes
// starts a comment.
std::vector<std::string> SplitWords(const std::string& text, int number) {
  std::vector<std::string> words;
  size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    // Trailing blanks end here too; without this test they would add an empty word to the list.
    if (i >= text.size() || text[i] == '#') break;
    std::string word;
    bool quoted = false;
    // A word ends at a blank or '#' outside quotes, and i stays on that character for the outer
    // loop to handle. Quotes may open in mid-word: a"b c"d gives the single word ab cd, and ""
    // alone gives an empty word.
    for (; i < text.size() && (quoted || (!blank(text[i]) && text[i] != '#')); ++i) {
      const char c = text[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < text.size() &&
                 (text[i + 1] == '"' || text[i + 1] == '\\')) {
        // Stepping over the escaped character here keeps an escaped quote from closing the quoted
        // part. Before other characters a backslash is kept, so "C:\dir" stays unchanged.
        word += text[++i];
      } else {
        word += c;
      }
    }
    // Lines are split one at a time, so a quoted part cannot run on into the next line.
    if (quoted) throw BadScript{number, "a quote is not closed"};
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<Line> ReadScript(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw BadScript{0, "cannot read " + path};
  std::vector<Line> lines;
  std::string text;
  // Blank and comment lines are counted although they are not stored, so the numbers in errors
  // match the script file.
  for (int number = 1; std::getline(in, text); ++number) {
    Line line{number, SplitWords(text, number)};
    if (line.words.empty()) continue;
    CheckLine(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace replay
