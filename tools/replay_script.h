// sq5-replay's scripts: a script read whole and checked line by line
// before anything runs (its syntax is in tools/README.md).
#pragma once

#include <QObject>

#include <map>
#include <string>
#include <vector>

namespace replay {

// One action of a script: its line number and its words.
struct Line {
  int number = 0;
  std::vector<std::string> words;
};

// A script that cannot run: the line and why.
struct BadScript {
  int line;
  std::string why;
};

// A whole decimal number in int range.
bool ToInt(const std::string& text, int* value);
// The key names of `key` lines and the answers of `answer` lines.
const std::map<std::string, Qt::Key>& KeyNames();
const std::map<std::string, int>& AnswerNames();
// Checks the words of one line; throws BadScript.
void CheckLine(const Line& line);
// Splits a line into words at blanks. A double-quoted part belongs to the
// word it is in (blanks and '#' inside it are kept, the quotes dropped;
// \" and \\ stand for a quote and a backslash there); '#' outside quotes
// starts a comment.
std::vector<std::string> SplitWords(const std::string& text, int number);
// The lines of the script file that hold an action, each checked; throws
// BadScript.
std::vector<Line> ReadScript(const std::string& path);

}  // namespace replay
