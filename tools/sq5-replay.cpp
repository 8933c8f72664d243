// sq5-replay SCRIPT: runs the editor's real main frame (offscreen unless a
// platform is given in QT_QPA_PLATFORM) and plays a text script, one action
// a line, as a user would: commands are pressed through their menu or
// toolbar action, clicks and keys are sent to the view as mouse and key
// events, message boxes and dialogs are answered from the script. The
// syntax is in tools/README.md.
//
// Exit status: 0 every line ran and every expectation held; 1 a line
// failed (the line and why on stderr); 2 the script is bad (it is read
// whole before anything runs) or the editor could not start.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QPushButton>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_session.h"
#include "app/document_dump.h"
#include "app/image_layer.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/master_table_reader.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/undo.h"
#include "platform/child_process.h"
#include "platform/code_page.h"
#include "shell/frame_factory.h"
#include "shell/main_frame.h"
#include "view/tool_ids.h"
#include "view/ui/start_settings.h"
#include "view/ui/print_page.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"
#include "platform/state_reset.h"
#include "view/paint_state.h"
#include "app/companion_files.h"
#include "view/editor_context.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"

namespace fs = std::filesystem;

namespace {

// Every named command of app/command_ids.h (generated at build time).
const std::map<std::string, int>& CommandNames() {
  static const std::map<std::string, int> names = {
#include "replay_command_names.inc"
  };
  return names;
}

struct Line {
  int number = 0;
  std::vector<std::string> words;
};

struct BadScript {
  int line;
  std::string why;
};

bool ToInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// A command id from a number or an sq5::cmd name, with or without its "k".
bool CommandId(const std::string& word, int* id) {
  if (ToInt(word, id)) return true;
  const auto& names = CommandNames();
  auto it = names.find(word);
  if (it == names.end() && !word.empty() && word[0] != 'k') it = names.find("k" + word);
  if (it == names.end()) return false;
  *id = it->second;
  return true;
}

const std::map<std::string, Qt::Key>& KeyNames() {
  static const std::map<std::string, Qt::Key> keys = {
      {"Backspace", Qt::Key_Backspace}, {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape},
      {"Shift", Qt::Key_Shift},         {"Ctrl", Qt::Key_Control}, {"Space", Qt::Key_Space},
      {"Left", Qt::Key_Left},           {"Up", Qt::Key_Up},        {"Right", Qt::Key_Right},
      {"Down", Qt::Key_Down}};
  return keys;
}

const std::map<std::string, int>& AnswerNames() {
  static const std::map<std::string, int> answers = {
      {"ok", sq5::kIdOk}, {"cancel", sq5::kIdCancel}, {"yes", sq5::kIdYes}, {"no", sq5::kIdNo}};
  return answers;
}

// Checks the words of one line; throws BadScript.
void CheckLine(const Line& line) {
  const auto& w = line.words;
  const std::string& verb = w[0];
  const auto need = [&](size_t low, size_t high) {
    if (w.size() < low || w.size() > high) throw BadScript{line.number, "wrong number of words for '" + verb + "'"};
  };
  const auto number = [&](size_t i) {
    int v = 0;
    if (!ToInt(w[i], &v)) throw BadScript{line.number, "not a number: '" + w[i] + "'"};
  };
  if (verb == "model" || verb == "open" || verb == "save" || verb == "print" ||
      verb == "subpattern") {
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
  } else if (verb == "key") {
    need(2, 2);
    std::string key = w[1];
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
    for (size_t i = 2; i < w.size(); ++i)
      if (w[i].find('=') == std::string::npos || w[i].front() == '=')
        throw BadScript{line.number, "not a field=value pair: '" + w[i] + "'"};
  } else if (verb == "setting") {
    need(4, 4);
    if (w[1].empty() || w[2].empty()) throw BadScript{line.number, "setting SECTION KEY VALUE"};
  } else if (verb == "restart" || verb == "deactivate" || verb == "activate") {
    need(1, 1);
  } else if (verb == "wait") {
    need(2, 2);
    int ms = 0;
    if (!ToInt(w[1], &ms) || ms < 1 || ms > 30000)
      throw BadScript{line.number, "wait MS: 1 to 30000 milliseconds"};
  } else if (verb == "launcher") {
    if (w.size() == 2 && w[1] == "cancel") return;
    if (w.size() != 3 || (w[1] != "new" && w[1] != "open"))
      throw BadScript{line.number, "launcher new MODEL|open FILE|cancel"};
  } else if (verb == "close") {
    need(2, 2);
  } else if (verb == "expect") {
    if (w.size() < 2) throw BadScript{line.number, "expect what?"};
    const std::string& what = w[1];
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
    } else if (what == "same-pattern" || what == "elements") {
      need(4, 4);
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
    if (i >= text.size() || text[i] == '#') break;
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || (!blank(text[i]) && text[i] != '#')); ++i) {
      const char c = text[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < text.size() &&
                 (text[i + 1] == '"' || text[i + 1] == '\\')) {
        word += text[++i];
      } else {
        word += c;
      }
    }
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
  for (int number = 1; std::getline(in, text); ++number) {
    Line line{number, SplitWords(text, number)};
    if (line.words.empty()) continue;
    CheckLine(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

struct Failure {
  std::string why;
};

// The dump of a pattern file without what a save stamps or keeps of the
// view.
std::string PatternDump(const std::string& path) {
  CVRD42KDoc doc;
  // The pattern read on the side leaves the editor's picture alone.
  int read = 0;
  {
    const sq5::KeepImageLayer keep;
    read = doc.OnOpenDocument(path.c_str());
  }
  if (read == 0) throw Failure{"cannot read pattern " + path + ": " + doc.LastFailure()};
  // What a save writes of the editor rather than of the pattern: the date
  // it stamps and the view it keeps (canvas size, scroll position, the
  // elements' display points, the command marks).
  static const char* const kViewState[] = {"updatedDate", "canvasWidth",
                                           "canvasHeight", "scrollPosX", "scrollPosY"};
  std::istringstream dump(sq5::DumpDocument(doc));
  std::string result, line;
  bool inDisplayPoints = false, inCommand = false;
  while (std::getline(dump, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (!line.empty() && line[0] != ' ') inCommand = line.find(" CMachine") != std::string::npos;
    // The elements' display points and the machine commands' marks are
    // view units of the zoom in force.
    if (inDisplayPoints && !key.empty() && key.front() == '[') continue;
    inDisplayPoints = key == "displayPoints";
    if (inDisplayPoints) continue;
    if (inCommand && (key == "maxPoint" || key == "minPoint" || key == "markPoint")) continue;
    if (std::find(std::begin(kViewState), std::end(kViewState), key) == std::end(kViewState))
      result += line + '\n';
  }
  return result;
}

// What stops a run at once from inside the editor's own event loops (an
// unanswered window, a line that does not end): the failed line on stderr,
// the run's folder removed, status 1.
struct RunAbort {
  std::string script;
  fs::path work;
  std::mutex mutex;
  std::string window;  // the class of the modal window open, if any

  [[noreturn]] void Fail(int number, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), number, why.c_str());
    std::error_code error;
    fs::remove_all(work, error);
    std::_Exit(1);
  }
};

// A line that has not ended after this long fails (a window the editor
// waits on that no line can answer, a link that never ends).
constexpr auto kLineLimit = std::chrono::seconds(60);
// A modal window with buttons that no answer was given for fails its line
// after this long; a window that closes by itself within it is no failure.
constexpr auto kUnansweredLimit = std::chrono::milliseconds(2000);

// Fails the line that is running when it takes longer than kLineLimit.
class LineClock {
 public:
  explicit LineClock(RunAbort* abort) : abort_(abort), thread_([this] { Loop(); }) {}
  ~LineClock() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Start(int line) {
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = line;
    deadline_ = std::chrono::steady_clock::now() + kLineLimit;
    wake_.notify_all();
  }
  void Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = 0;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      if (line_ == 0) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && line_ != 0 && !stop_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        std::string window;
        {
          std::lock_guard<std::mutex> w(abort_->mutex);
          window = abort_->window;
        }
        abort_->Fail(line_, "the line did not end within " +
                                std::to_string(kLineLimit.count()) + " s" +
                                (window.empty() ? std::string() : " (open window: " + window + ")"));
      }
    }
  }

  RunAbort* abort_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  int line_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

// The name a window is known by in scripts and failures: its object name
// (the editor's windows carry their class name), else its class.
std::string WindowName(const QWidget* window) {
  const QString name = window->objectName();
  return name.isEmpty() || name.startsWith(QLatin1String("qt_")) ? window->metaObject()->className()
                                                                   : name.toStdString();
}

// The message and confirmation numbers whose text a shown text is: the
// text itself, or with its conversions (%d, %.3f, %s ...) filled, or
// followed by more (a detail, a name) when no text matches whole.
class MessageTexts {
 public:
  void Load() {
    patterns_.clear();
    const auto add = [this](TextTable table, int count) {
      for (int k = 0; k < count; ++k) {
        if (table == nullptr || table[k] == nullptr) continue;
        Pattern p = Compile(table[k]);
        p.number = k;
        if (p.literal >= 2) patterns_.push_back(std::move(p));
      }
    };
    add(g_MessageTable, 600);
    add(g_ConfirmTable, 180);
  }

  std::vector<int> Match(const std::string& text) const {
    std::vector<int> whole, started, inside;
    size_t longestStart = 0, longestInside = 0;
    const auto keep = [](const Pattern& p, std::vector<int>* list, size_t* longest) {
      if (p.literal > *longest) list->clear();
      *longest = p.literal;
      list->push_back(p.number);
    };
    for (const Pattern& p : patterns_) {
      if (Matches(p.parts, 0, text, 0, false)) {
        whole.push_back(p.number);
      } else if (!whole.empty()) {
        continue;
      } else if (p.literal >= longestStart && Matches(p.parts, 0, text, 0, true)) {
        keep(p, &started, &longestStart);
      } else if (started.empty() && p.literal >= longestInside) {
        // A text behind a mark of its own ("[Layer 2]").
        for (size_t at = 1; at < text.size(); ++at) {
          if (Matches(p.parts, 0, text, at, true)) {
            keep(p, &inside, &longestInside);
            break;
          }
        }
      }
    }
    return !whole.empty() ? whole : !started.empty() ? started : inside;
  }

 private:
  // Literal pieces of a text; an empty piece between two is a conversion.
  struct Pattern {
    std::vector<std::string> parts;  // literal, conversion marker "", literal, ...
    size_t literal = 0;
    int number = 0;
  };

  static Pattern Compile(const char* text) {
    Pattern p;
    std::string piece;
    for (const char* c = text; *c != '\0'; ++c) {
      if (*c != '%') {
        piece += *c;
        continue;
      }
      if (c[1] == '%') {
        piece += '%';
        ++c;
        continue;
      }
      const char* end = c + 1;
      while (*end != '\0' && std::strchr("-+ #0123456789.lh", *end) != nullptr) ++end;
      if (*end == '\0' || std::strchr("diouxXfFeEgGcs", *end) == nullptr) {
        piece += *c;
        continue;
      }
      p.literal += piece.size();
      p.parts.push_back(std::move(piece));
      piece.clear();
      p.parts.emplace_back();  // the conversion
      c = end;
    }
    p.literal += piece.size();
    p.parts.push_back(std::move(piece));
    return p;
  }

  // parts alternate literal, conversion, literal, ... (even indexes are
  // literals); a conversion takes any text.
  static bool Matches(const std::vector<std::string>& parts, size_t i, const std::string& text,
                      size_t at, bool prefix) {
    if (i == parts.size()) return prefix || at == text.size();
    if (i % 2 == 0) {
      if (text.compare(at, parts[i].size(), parts[i]) != 0) return false;
      return Matches(parts, i + 1, text, at + parts[i].size(), prefix);
    }
    for (size_t end = at; end <= text.size(); ++end)
      if (Matches(parts, i + 1, text, end, prefix)) return true;
    return false;
  }

  std::vector<Pattern> patterns_;
};

// An answer given ahead of the window it is for, in the order of the
// lines: a dialog's, or the start window's.
struct Answer {
  int line = 0;
  bool launcher = false;
  std::vector<std::string> words;  // dialog: ok|cancel, FIELD=VALUE...; launcher: new M|open F|cancel
};

// The editor's main frame, made and ended as the program starts and ends.
class EditorRun {
 public:
  EditorRun(fs::path programFolder, fs::path work)
      : programFolder_(std::move(programFolder)), work_(std::move(work)) {}
  ~EditorRun() { End(); }

  // Starts the editor (the first time with a new settings file, which the
  // start writes as a first start does); false with the reason.
  bool Start(std::string* error);
  // The program ends: the frame closes without its questions.
  void End();
  CMainFrame* frame() const { return frame_.get(); }

 private:
  fs::path programFolder_;
  fs::path work_;
  std::unique_ptr<CMainFrame> frame_;
};

class Replay {
 public:
  Replay(EditorRun* run, RunAbort* abort, fs::path scriptFolder, fs::path work)
      : run_(run), abort_(abort), folder_(std::move(scriptFolder)), work_(std::move(work)) {
    Attach();
    sq5::SetMessageBoxHandler([this](void* owner, const std::string& text, const std::string&,
                                     int buttons) { return OnMessageBox(owner, text, buttons); });
    QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
    watch_.start(5);
  }
  ~Replay() { sq5::SetMessageBoxHandler({}); }

  void Run(const Line& line) {
    const auto& w = line.words;
    const std::string& verb = w[0];
    line_ = line.number;
    KeepFrameActive();
    if (verb == "model") Model(w[1]);
    else if (verb == "open") Open(Path(w[1]));
    else if (verb == "subpattern") SubPattern(Path(w[1]));
    else if (verb == "save") Save(Path(w[1]));
    else if (verb == "print") Print(Path(w[1]));
    else if (verb == "command") Command(w[1]);
    else if (verb == "click") Click(Qt::LeftButton, Int(w[1]), Int(w[2]), w.size() == 4);
    else if (verb == "rclick") Click(Qt::RightButton, Int(w[1]), Int(w[2]), w.size() == 4);
    else if (verb == "move") Move(Int(w[1]), Int(w[2]), Qt::NoButton);
    else if (verb == "drag") Drag(Int(w[1]), Int(w[2]), Int(w[3]), Int(w[4]));
    else if (verb == "key") Key(w[1]);
    else if (verb == "type") Type(w[1], w[2], w[3]);
    else if (verb == "press") Press(w[1], w[2]);
    else if (verb == "close") CloseWindow(w[1]);
    else if (verb == "answer") boxAnswers_.push_back(AnswerNames().at(w[1]));
    else if (verb == "dialog") answers_.push_back({line.number, false, DialogAnswer(w)});
    else if (verb == "launcher") answers_.push_back({line.number, true, {w.begin() + 1, w.end()}});
    else if (verb == "setting") Setting(w[1], w[2], w[3]);
    else if (verb == "restart") Restart();
    else if (verb == "deactivate") Deactivate();
    else if (verb == "wait") Wait(Int(w[1]));
    else if (verb == "activate") active_ = true;
    else if (verb == "expect") Expect(w);
    Settle();
    KeepFrameActive();
  }

  // Answers still queued at the end.
  size_t PendingAnswers() const { return boxAnswers_.size() + answers_.size(); }

 private:
  static int Int(const std::string& text) {
    int v = 0;
    ToInt(text, &v);
    return v;
  }

  // The frame and view of the editor run (anew after a restart).
  void Attach() {
    frame_ = run_->frame();
    view_ = frame_->view();
    seenBeeps_ = 0;
    texts_.Load();
  }

  // The answer of a "dialog" line; a field value "@/name" is a file of the
  // run's own folder.
  std::vector<std::string> DialogAnswer(const std::vector<std::string>& w) const {
    std::vector<std::string> answer(w.begin() + 1, w.end());
    for (size_t i = 1; i < answer.size(); ++i) {
      const size_t value = answer[i].find('=') + 1;
      if (answer[i].compare(value, 2, "@/") == 0)
        answer[i] = answer[i].substr(0, value) + Path(answer[i].substr(value));
    }
    return answer;
  }

  // "@/name" is a file of this run's own folder (removed at the end);
  // other relative paths are relative to the script's folder.
  std::string Path(const std::string& word) const {
    if (word.rfind("@/", 0) == 0) return (work_ / word.substr(2)).lexically_normal().string();
    const fs::path p(word);
    return (p.is_absolute() ? p : folder_ / p).lexically_normal().string();
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::sendPostedEvents();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }

  // Every message box of the editor, whatever shows it: its message or
  // confirmation numbers (by its text; the number the frame's user host
  // asked it under too, its boxes owned by the view), then the script's
  // answer or the first button.
  int OnMessageBox(void* owner, const std::string& text, int buttons) {
    Shown shown;
    shown.text = text;
    shown.numbers = texts_.Match(text);
    const std::vector<int>& byView = frame_->shownMessages();
    if (owner == view_ && byView.size() > viewMessagesAtBox_) shown.numbers.push_back(byView.back());
    viewMessagesAtBox_ = byView.size();
    shown_.push_back(std::move(shown));
    if (boxAnswers_.empty())
      return buttons == sq5::kMbYesNo || buttons == sq5::kMbYesNoCancel ? static_cast<int>(sq5::kIdYes)
                                                                        : static_cast<int>(sq5::kIdOk);
    const int answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    return answer;
  }

  // While a script runs the main frame is the active window, as when a
  // user works in it, unless a line said `deactivate`; a modal window or
  // another window of the editor that is active stays so.
  void KeepFrameActive() {
    if (frame_ == nullptr || QApplication::activeModalWidget() != nullptr) return;
    if (!active_) {
      if (QApplication::activeWindow() == frame_) QApplication::setActiveWindow(nullptr);
      return;
    }
    if (QApplication::activeWindow() == nullptr) QApplication::setActiveWindow(frame_);
  }

  void Deactivate() {
    active_ = false;
    if (QApplication::activeWindow() != nullptr) QApplication::setActiveWindow(nullptr);
  }

  // Runs every few milliseconds, in whatever event loop is running: the
  // modal window open is answered by the next answer given, or fails its
  // line when none was given.
  void Watch() {
    KeepFrameActive();
    QWidget* modal = QApplication::activeModalWidget();
    {
      std::lock_guard<std::mutex> lock(abort_->mutex);
      abort_->window = modal != nullptr ? WindowName(modal) : std::string();
    }
    // A window whose OK is being pressed is busy with what it started (a
    // generator run serves the window while it waits): it is not answered
    // again before the press returns.
    if (modal == nullptr || acting_ || modal == pressing_) {
      if (modal == nullptr) unanswered_ = nullptr;
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if ((box != nullptr && !boxAnswers_.empty()) || (box == nullptr && !answers_.empty())) {
      acting_ = true;
      QPointer<QWidget> target(modal);
      QMetaObject::invokeMethod(&watch_, [this, target] {
        acting_ = false;
        if (target && target->isVisible()) AnswerModal(target);
      }, Qt::QueuedConnection);
      return;
    }
    // A window without a button (a transfer's progress) closes by itself;
    // the line limit stops it when it does not.
    if (modal->findChild<QAbstractButton*>() == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    if (unanswered_ != modal) {
      unanswered_ = modal;
      unansweredSince_ = now;
      return;
    }
    if (now - unansweredSince_ >= kUnansweredLimit)
      abort_->Fail(line_, "a window no line answers: " + WindowName(modal));
  }

  // A modal window answered by the next answer given for it.
  void AnswerModal(QWidget* target) {
    if (auto* box = qobject_cast<QMessageBox*>(target)) {
      const int answer = boxAnswers_.front();
      boxAnswers_.pop_front();
      const QMessageBox::StandardButton which = answer == sq5::kIdYes     ? QMessageBox::Yes
                                                : answer == sq5::kIdNo    ? QMessageBox::No
                                                : answer == sq5::kIdCancel ? QMessageBox::Cancel
                                                                           : QMessageBox::Ok;
      if (QAbstractButton* b = box->button(which)) b->click();
      else abort_->Fail(line_, "the message box " + WindowName(box) + " has no such button");
      return;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    const bool isLauncher = WindowName(target) == "BUTTON_DLG";
    if (answer.launcher != isLauncher)
      abort_->Fail(line_, WindowName(target) + " opened, but the next answer (line " +
                              std::to_string(answer.line) + ") is for " +
                              (answer.launcher ? "the start window" : "a dialog"));
    if (isLauncher) {
      AnswerLauncher(target, answer);
      return;
    }
    // A field may be a button that opens a dialog of its own (Save of the
    // template dialog): that one takes the next answer meanwhile.
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(target);
    QPointer<QWidget> alive(target);
    const std::vector<std::string>& words = answer.words;
    for (size_t i = 1; i < words.size() && alive; ++i) {
      const size_t eq = words[i].find('=');
      if (!SetField(target, words[i].substr(0, eq), words[i].substr(eq + 1)))
        abort_->Fail(line_, "no field '" + words[i].substr(0, eq) + "' in " + WindowName(target) +
                                " (answer of line " + std::to_string(answer.line) + ")");
    }
    if (dialog == nullptr || !dialog->isVisible()) return;
    // OK is pressed as a user presses it: the dialog's own OK button
    // (its checks and the values it writes) or the OK of its button box,
    // or accept() without one.
    QAbstractButton* okButton = dialog->findChild<QAbstractButton*>(QStringLiteral("ctl1"));
    if (okButton == nullptr)
      if (auto* box = dialog->findChild<QDialogButtonBox*>()) okButton = box->button(QDialogButtonBox::Ok);
    if (words[0] == "ok" && okButton != nullptr) {
      pressing_ = target;
      okButton->click();
      pressing_ = nullptr;
    } else if (words[0] == "ok") {
      QMetaObject::invokeMethod(dialog, "accept");
    } else {
      dialog->reject();
    }
  }

  // The start window: New with the new-pattern dialog answered for the
  // model, Open with the file dialog answered with the file, or closed
  // (it comes back, and takes the next answer).
  void AnswerLauncher(QWidget* launcher, const Answer& answer) {
    const std::string& what = answer.words[0];
    if (what == "cancel") {
      qobject_cast<QDialog*>(launcher)->reject();
      return;
    }
    if (what == "new") {
      try {
        answers_.push_front({answer.line, false, NewPatternAnswer(answer.words[1])});
      } catch (const Failure& failure) {
        abort_->Fail(line_, failure.why);
      }
    } else {
      const std::string path = Path(answer.words[1]);
      if (!fs::exists(path)) abort_->Fail(line_, "no file " + path);
      answers_.push_front({answer.line, false, {"ok", "fileNameEdit=" + path}});
    }
    auto* button = launcher->findChild<QAbstractButton*>(what == "new" ? QStringLiteral("button394") : QStringLiteral("button397"));
    if (button == nullptr) abort_->Fail(line_, "the start window has no " + what + " button");
    button->click();
  }

  // Fills a field found by its object name as a user does: text fields,
  // spin boxes, combo boxes (an item chosen by its text, the end of its
  // text, or its data), check and radio buttons (1/0, clicked when that
  // changes them), so that the dialog follows a choice as it does a user's.
  static bool SetField(QWidget* window, const std::string& name, const std::string& value) {
    const QString n = QString::fromStdString(name);
    const QString v = QString::fromStdString(value);
    if (auto* edit = window->findChild<QLineEdit*>(n)) { edit->setText(v); return true; }
    if (auto* spin = window->findChild<QSpinBox*>(n)) { spin->setValue(v.toInt()); return true; }
    if (auto* combo = window->findChild<QComboBox*>(n)) {
      for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (text == v || text.endsWith(QStringLiteral(" ") + v) ||
            combo->itemData(i).toString() == v) {
          combo->setCurrentIndex(i);
          emit combo->activated(i);
          return true;
        }
      }
      return false;
    }
    if (auto* button = window->findChild<QAbstractButton*>(n)) {
      const bool on = v != QStringLiteral("0");
      if (button->isChecked() != on && (on || !button->autoExclusive())) button->click();
      else button->setChecked(on);
      return true;
    }
    return false;
  }

  // The answer of the new-pattern dialog for a model (its model name or
  // its index in the model table): the model's kind, then the model, with
  // the edit size the dialog shows for it.
  static std::vector<std::string> NewPatternAnswer(const std::string& name) {
    int index = -1;
    for (int i = 0; i < g_ModelCount && index < 0; ++i)
      if (name == g_ModelTable[i].modelName) index = i;
    if (index < 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
        name.size() < 6 && std::stoi(name) < g_ModelCount)
      index = std::stoi(name);
    if (index < 0) throw Failure{"no model " + name + " in the model table"};
    return {"ok", "ctl414=" + sq5::Cp932ToUtf8(g_ModelTable[index].kindName),
            "ctl417=" + std::to_string(index)};
  }

  // The new-pattern dialog answered as a user answers it. Its own dialog
  // first: an answer given before the line is for the template dialog that
  // a template-sewing model opens after it.
  void Model(const std::string& name) {
    answers_.push_front({line_, false, NewPatternAnswer(name)});
    Trigger(sq5::cmd::kFileNew, "model");
  }

  void Open(const std::string& path) {
    if (!fs::exists(path)) throw Failure{"no file " + path};
    // Its own dialog first, as for `model`: an answer given before the
    // line is for the template dialog that parameter data opens after it.
    answers_.push_front({line_, false, {"ok", "fileNameEdit=" + path}});
    // Every open the editor takes names the file in the frame's title; a
    // refused one leaves the pattern, its path and its title as they were.
    // The title is cleared first, so that a refused open of the file that
    // is already the current pattern fails as any refused open does.
    frame_->setWindowTitle(QString());
    Trigger(sq5::cmd::kFileOpen, "open");
    if (std::string(g_DataFilePath) != path || frame_->windowTitle().isEmpty())
      throw Failure{"the pattern was not opened: " + path};
  }

  // A value written into the run's settings file, as a user edits it
  // between two runs of the editor; "@/NAME" is a path of the run's folder.
  // The editor reads most values when it uses them; what it reads only at
  // its start needs a `restart` after.
  void Setting(const std::string& section, const std::string& key, const std::string& value) {
    const std::string v = value.rfind("@/", 0) == 0 ? Path(value) : value;
    if (WriteProfileString(section.c_str(), key.c_str(), v.c_str()) == 0)
      throw Failure{"the settings file could not be written (" + GetProfileName() + ")"};
  }

  // The editor ends and starts again on the same settings file and run
  // folder; the script goes on with `model` or `open`.
  void Restart() {
    if (QApplication::activeModalWidget() != nullptr) throw Failure{"a window is open"};
    answers_.clear();
    boxAnswers_.clear();
    frame_ = nullptr;
    view_ = nullptr;
    run_->End();
    std::string error;
    if (!run_->Start(&error)) throw Failure{"the editor did not start again: " + error};
    Attach();
    viewMessagesAtBox_ = 0;
    seenShown_ = shown_.size();
  }

  // Time passes while the editor runs on: what a device sends on its own
  // (digitizer packets) is taken meanwhile.
  static void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // A modeless window closed by its close box.
  void CloseWindow(const std::string& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || top == frame_ || WindowName(top) != name) continue;
      if (top->isModal()) throw Failure{name + " is modal: a dialog line answers it"};
      top->close();
      QApplication::processEvents();
      return;
    }
    throw Failure{"no open window " + name};
  }

  // Add sub-pattern with its file dialog answered with the path; the
  // placement must have started.
  void SubPattern(const std::string& path) {
    if (!fs::exists(path)) throw Failure{"no file " + path};
    answers_.push_back({line_, false, {"ok", "fileNameEdit=" + path}});
    Trigger(sq5::cmd::kAddSubPattern, "subpattern");
    if (g_ToolState != sq5::kStatePlaceSubPattern)
      throw Failure{"the sub-pattern was not added: " + path};
  }

  // As Save As does once its file dialog chose the path: the companion
  // files, then the pattern; the file becomes the current one.
  // The page the print command prints, into a PDF file.
  static void Print(const std::string& path) {
    if (!sq5::PrintToPdf(QString::fromStdString(path))) throw Failure{"could not print to " + path};
  }

  // The pattern of the layer being edited, as the editor writes it (layer
  // 2 without its offset).
  static void Save(const std::string& path) {
    if (GetEditDoc() == nullptr) throw Failure{"no pattern to save"};
    if (path.size() >= sizeof g_DataFilePath) throw Failure{"path too long"};
    std::strcpy(g_DataFilePath, path.c_str());
    // Save As makes the pattern a document of the editor's own kind before
    // its companions (the template, the bitmap) are written.
    g_FileFormat = 1;
    g_DocFileFormat = 1;
    // A companion that failed has said so; only a second-layer link that
    // cannot be saved keeps the pattern from being written.
    if (sq5::SaveLoadCompanionFiles(g_DataFilePath, 1, g_SaveLayerRelations) ==
            sq5::kCompanionCancelled ||
        !sq5::WriteCurrentDocument())
      throw Failure{"could not save " + path};
    // As Save As leaves the editor: the pattern is a document on the disk.
    g_CurrentMedium = 0;
    g_FileFormat = 1;
    g_DocFileFormat = 1;
    g_NewPattern = 0;
    g_PatternModified = 0;
  }

  // Presses a command as a user would: through its action when it has one
  // (a greyed action cannot be pressed), else through the frame's router
  // (commands of the palettes and bar buttons).
  void Trigger(int id, const std::string& what) {
    if (QAction* a = frame_->action(id)) {
      if (!a->isEnabled()) throw Failure{what + ": command " + std::to_string(id) + " is greyed"};
      a->trigger();
    } else if (QAbstractButton* b = frame_->barButton(id)) {
      if (!b->isEnabled()) throw Failure{what + ": button " + std::to_string(id) + " is greyed"};
      b->click();
    } else {
      frame_->OnCommand(id);
    }
  }

  void Command(const std::string& word) {
    int id = 0;
    CommandId(word, &id);
    Trigger(id, "command " + word);
  }

  QPoint DevicePoint(int x, int y) const {
    int px = 0, py = 0;
    sq5::ModelToDevice(x, y, &px, &py);
    return {px, py};
  }

  void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p,
            Qt::KeyboardModifiers modifiers) {
    QWidget* target = view_->viewport();
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
  }

  void Click(Qt::MouseButton button, int x, int y, bool shift) {
    const QPoint p = DevicePoint(x, y);
    if (shift) KeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    Send(QEvent::MouseButtonPress, button, button, p, mods);
    Settle();
    Send(QEvent::MouseButtonRelease, button, Qt::NoButton, p, mods);
    if (shift) KeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  }

  void Move(int x, int y, Qt::MouseButtons buttons) {
    Send(QEvent::MouseMove, Qt::NoButton, buttons, DevicePoint(x, y), Qt::NoModifier);
  }

  void Drag(int x1, int y1, int x2, int y2) {
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, DevicePoint(x1, y1),
         Qt::NoModifier);
    Move(x2, y2, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, DevicePoint(x2, y2),
         Qt::NoModifier);
  }

  void KeyEvent(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent event(type, key, mods);
    QApplication::sendEvent(view_, &event);
  }

  void Key(const std::string& word) {
    const bool shift = word.rfind("Shift+", 0) == 0;
    const Qt::Key key = KeyNames().at(shift ? word.substr(6) : word);
    if (shift) KeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    KeyEvent(QEvent::KeyPress, key, mods);
    KeyEvent(QEvent::KeyRelease, key, mods);
    if (shift) KeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  }

  // A control of the open modeless window whose class name is `window`
  // (CKeybord_DLG, CKBIN1_DLG), found by its object name.
  template <class W>
  W* WindowControl(const std::string& window, const std::string& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || WindowName(top) != window) continue;
      if (W* control = top->findChild<W*>(QString::fromStdString(name))) return control;
    }
    throw Failure{"no " + name + " in an open " + window};
  }

  // Types TEXT into a field of a modeless window and presses Enter there.
  void Type(const std::string& window, const std::string& name, const std::string& text) {
    QLineEdit* edit = WindowControl<QLineEdit>(window, name);
    edit->window()->activateWindow();
    edit->setFocus();
    edit->selectAll();
    edit->del();
    for (QChar c : QString::fromStdString(text)) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QApplication::processEvents();
  }

  // Clicks a button of a modeless window.
  void Press(const std::string& window, const std::string& name) {
    WindowControl<QAbstractButton>(window, name)->click();
    QApplication::processEvents();
  }

  void Expect(const std::vector<std::string>& w) {
    const std::string& what = w[1];
    const auto fail = [](const std::string& why) { throw Failure{why}; };
    if (what == "message" || what == "no-message") {
      // Every box shown since the last look, with the numbers its text is.
      std::vector<int> fresh;
      std::string list;
      for (size_t i = seenShown_; i < shown_.size(); ++i) {
        const Shown& box = shown_[i];
        fresh.insert(fresh.end(), box.numbers.begin(), box.numbers.end());
        std::string numbers;
        for (int k : box.numbers) numbers += (numbers.empty() ? "" : "/") + std::to_string(k);
        list += " " + (numbers.empty() ? "'" + sq5::Cp932ToUtf8(box.text) + "'" : numbers);
      }
      seenShown_ = shown_.size();
      if (what == "no-message") {
        if (!fresh.empty() || !list.empty()) fail("messages shown:" + list);
        return;
      }
      for (size_t i = 2; i < w.size(); ++i) {
        const int k = Int(w[i]);
        if (std::find(fresh.begin(), fresh.end(), k) == fresh.end())
          fail("message " + w[i] + " not shown (shown:" + (list.empty() ? " none" : list) + ")");
      }
    } else if (what == "beeps") {
      const int beeps = view_->beepCount() - seenBeeps_;
      seenBeeps_ = view_->beepCount();
      if (beeps != Int(w[2])) fail(std::to_string(beeps) + " beeps");
    } else if (what == "tool") {
      const int state = Int(w[2]), sub = Int(w[3]);
      const bool sub2Given = w.size() == 5;
      if (g_ToolState != state || g_SubTool != sub || (sub2Given && g_SubTool2 != Int(w[4])))
        fail("tool " + std::to_string(g_ToolState) + " " + std::to_string(g_SubTool) + " " +
             std::to_string(g_SubTool2));
    } else if (what == "undo") {
      // The steps Undo and Redo can still take: the snapshots below the
      // current one, and the redo steps kept.
      // A greyed command has none.
      const int32_t* counters = g_UndoState[sq5::ActiveUndoLayer()];
      const QAction* undoAction = frame_->action(sq5::cmd::kEditUndo);
      const QAction* redoAction = frame_->action(sq5::cmd::kEditRedo);
      const int undo = g_UndoAvailable != 0 && undoAction != nullptr && undoAction->isEnabled()
                           ? std::max(0, counters[sq5::kUndoSteps] + 1)
                           : 0;
      const int redo = g_RedoAvailable != 0 && redoAction != nullptr && redoAction->isEnabled()
                           ? std::max(0, static_cast<int>(counters[sq5::kUndoRedoSteps]))
                           : 0;
      if (undo != Int(w[2]) || redo != Int(w[3]))
        fail("undo " + std::to_string(undo) + " redo " + std::to_string(redo));
    } else if (what == "points") {
      if (g_InputPointCount != Int(w[2])) fail(std::to_string(g_InputPointCount) + " input points");
    } else if (what == "pointer") {
      if ((g_PointerActive != 0) != (w[2] == "on"))
        fail(std::string("pointer ") + (g_PointerActive ? "on" : "off"));
    } else if (what == "enabled" || what == "greyed" || what == "checked" || what == "unchecked") {
      int id = 0;
      CommandId(w[2], &id);
      QAction* a = frame_->action(id);
      if (a == nullptr) fail("no action for " + w[2]);
      if (what == "enabled" && !a->isEnabled()) fail(w[2] + " is greyed");
      if (what == "greyed" && a->isEnabled()) fail(w[2] + " is enabled");
      if (what == "checked" && !a->isChecked()) fail(w[2] + " is not checked");
      if (what == "unchecked" && a->isChecked()) fail(w[2] + " is checked");
    } else if (what == "current") {
      static const std::map<std::string, int> kinds = {
          {"none", 0}, {"shape", 1}, {"sewing", 2}, {"point-shape", 3}};
      if (g_CurElementKind != kinds.at(w[2]))
        fail("current element kind " + std::to_string(g_CurElementKind));
      if (w.size() == 4) CheckCurrentIndex(Int(w[3]));
    } else if (what == "elements") {
      ExpectElements(w[2], w[3]);
    } else if (what == "same-pattern") {
      const std::string a = PatternDump(Path(w[2])), b = PatternDump(Path(w[3]));
      if (a != b) {
        // The first line where the dumps part.
        std::istringstream ia(a), ib(b);
        std::string la, lb;
        while (std::getline(ia, la) && std::getline(ib, lb) && la == lb) {}
        fail(w[2] + " and " + w[3] + " hold different patterns: '" + la + "' / '" + lb + "'");
      }
    }
  }

  // The element lists of a pattern's dump (from its "shapes" line on)
  // against the text of file EXPECTED.
  void ExpectElements(const std::string& file, const std::string& expectedFile) {
    const std::string dump = PatternDump(Path(file));
    const size_t at = dump.find("\nshapes ");
    const std::string elements = at == std::string::npos ? dump : dump.substr(at + 1);
    // SQ5_REPLAY_UPDATE=1 writes the expected file from the dump instead.
    if (const char* update = std::getenv("SQ5_REPLAY_UPDATE"); update != nullptr && update[0] == '1') {
      std::ofstream(Path(expectedFile), std::ios::binary | std::ios::trunc) << elements;
      return;
    }
    std::ifstream in(Path(expectedFile));
    if (!in) throw Failure{"cannot read " + expectedFile};
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (elements == expected) return;
    std::istringstream ia(elements), ib(expected);
    std::string la, lb;
    int line = 1;
    for (; std::getline(ia, la) && std::getline(ib, lb) && la == lb; ++line) {}
    throw Failure{file + " differs from " + expectedFile + " at line " + std::to_string(line) +
                  ": '" + la + "' / '" + lb + "'"};
  }

  static void CheckCurrentIndex(int index) {
    CVRD42KDoc* doc = GetEditDoc();
    if (doc == nullptr) throw Failure{"no document"};
    const auto indexOf = [](const auto& list, POSITION at) {
      int i = 0;
      for (POSITION p = list.GetHeadPosition(); p != nullptr; ++i) {
        if (p == at) return i;
        list.GetNext(p);
      }
      return -1;
    };
    int found = -1;
    if (g_CurElementKind == 1) found = indexOf(doc->shapeList, g_CurShapePos);
    if (g_CurElementKind == 2) found = indexOf(doc->sewingList, g_CurSewingPos);
    if (g_CurElementKind == 3) found = indexOf(doc->pointShapeList, g_CurPointShapePos);
    if (found != index) throw Failure{"current element is number " + std::to_string(found)};
  }

  EditorRun* run_;
  RunAbort* abort_;
  CMainFrame* frame_ = nullptr;
  CVRD42KView* view_ = nullptr;
  fs::path folder_;
  fs::path work_;
  QTimer watch_;
  bool acting_ = false;
  QPointer<QWidget> pressing_;
  std::deque<int> boxAnswers_;
  std::deque<Answer> answers_;
  struct Shown {
    std::string text;
    std::vector<int> numbers;
  };
  std::vector<Shown> shown_;
  size_t seenShown_ = 0;
  size_t viewMessagesAtBox_ = 0;
  MessageTexts texts_;
  int line_ = 0;
  bool active_ = true;
  QPointer<QWidget> unanswered_;
  std::chrono::steady_clock::time_point unansweredSince_;
  int seenBeeps_ = 0;
};

fs::path ProgramFolder(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::absolute(argv0) : self).parent_path();
}

// The editor as its start leaves it with a new empty pattern, without the
// start window: settings in the run's own folder (written as a first start
// writes them when there are none yet), the English bundle and the model
// table of the program's folder.
bool EditorRun::Start(std::string* error) {
  SetProfileName((work_ / "SQ-5v5.INI").string());
  sq5::ResetRegisteredState();  // every subsystem's state, the tables and the model table
  sq5::ResetEditorContext();
  const std::string bundle = (programFolder_ / "SQ-5_ENG.rcc").string();
  if (!sq5::ActiveLanguageLibrary().Load(bundle, error)) return false;
  sq5::SetCurrentUiCodePage(sq5::ActiveLanguageLibrary().codePage());
  if (LoadMessageTables() != 0) {
    *error = "the message tables of " + bundle + " could not be read";
    return false;
  }
  sq5::SetModelMasterFolder(programFolder_.string());
  if (LoadModelMaster() != 0 || g_ModelCount == 0) {
    *error = "no model table in " + programFolder_.string();
    return false;
  }
  const fs::path workFolder = work_ / "work001";
  fs::create_directories(workFolder);
  std::strncpy(g_WorkFolder, workFolder.c_str(), sizeof g_WorkFolder - 1);
  frame_.reset(static_cast<CMainFrame*>(CreateMainFrame()));
  frame_->resize(1200, 800);
  // As the start: the settings read, the template control files (and the
  // generators) beside the program, the first-run settings written, the
  // folders and names the settings give.
  LoadMachineOutputSettings(g_Layer1Doc);
  if (sq5::Editor().templates().LoadControlFiles() == -1) {
    *error = "the template control files of " + programFolder_.string() + " could not be read";
    End();
    return false;
  }
  sq5::Editor().machineDataOutput().CheckDataFolderWritable();
  sq5::LoadStartSettings();
  // The start window is not shown: the script starts with a model or a
  // file.
  g_StartupDone = 1;
  frame_->show();
  frame_->view()->OnInitialUpdate();
  // The second layer's document, which the start makes with the machine
  // settings: without it nothing could be drawn on layer 2.
  if (g_Layer2Doc == nullptr) g_Layer2Doc = sq5::CreateLayer2Document();
  LoadSewingConditionSettings(g_ModelIndex, 0);
  g_NewPattern = 1;
  UpdateDrawingExtents();
  QApplication::processEvents();
  return true;
}

void EditorRun::End() {
  if (frame_ == nullptr) return;
  // The frame closes without its questions: nothing of this run is kept.
  g_PatternModified = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != frame_.get() && top->isVisible()) top->close();
  QApplication::processEvents();
  frame_.reset();
  delete g_Layer1Doc;
  g_Layer1Doc = nullptr;
  g_EditDoc = nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sq5-replay SCRIPT\n");
    return 2;
  }
  const std::string script = argv[1];
  std::vector<Line> lines;
  try {
    lines = ReadScript(script);
  } catch (const BadScript& bad) {
    std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), bad.line, bad.why.c_str());
    return 2;
  }
  const std::string folder = sq5::MakePrivateFolder("/tmp", "sq5-replay-");
  if (folder.empty()) {
    std::fprintf(stderr, "sq5-replay: no temporary folder\n");
    return 2;
  }
  const fs::path work(folder);
  // The run's folder is the home of this run: what the editor keeps in the
  // user's folders (the first start's data folder) stays in the run.
  const fs::path home = work / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  {
    EditorRun run(ProgramFolder(argv[0]), work);
    std::string error;
    if (!run.Start(&error)) {
      std::fprintf(stderr, "sq5-replay: %s\n", error.c_str());
      run.End();
      fs::remove_all(work);
      return 2;
    }
    RunAbort abort{script, work, {}, {}};
    LineClock clock(&abort);
    {
      Replay replay(&run, &abort, fs::absolute(script).parent_path(), work / "files");
      fs::create_directories(work / "files");
      for (const Line& line : lines) {
        clock.Start(line.number);
        try {
          replay.Run(line);
        } catch (const Failure& failure) {
          std::fprintf(stderr, "%s:%d: %s\n", script.c_str(), line.number, failure.why.c_str());
          status = 1;
          break;
        }
        clock.Stop();
      }
      clock.Stop();
      if (status == 0 && replay.PendingAnswers() != 0) {
        std::fprintf(stderr, "%s: %zu answers were never asked for\n", script.c_str(),
                     replay.PendingAnswers());
        status = 1;
      }
    }
    run.End();
  }
  fs::remove_all(work);
  return status;
}
