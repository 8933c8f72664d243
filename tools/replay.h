// sq5-replay's player: the lines of a script played against the editor's
// main frame as a user works in it. Its actions and window controls are in
// replay_actions.cpp, the answers to the windows the editor opens in
// replay_answers.cpp, the expectations in replay_expect.cpp.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "replay_messages.h"
#include "replay_run.h"
#include "replay_script.h"

class CMainFrame;
class QAbstractButton;
class CVRD42KView;

namespace replay {

namespace fs = std::filesystem;

// The name a window is known by in scripts and failures: its object name
// (the editor's windows carry their class name), else its class.
std::string WindowName(const QWidget* window);

// An answer given ahead of the window it is for, in the order of the
// lines: a dialog's, or the start window's.
struct Answer {
  int line = 0;
  bool launcher = false;
  std::vector<std::string> words;  // dialog: ok|cancel, FIELD=VALUE...; launcher: new M|open F|hd|cancel
};

class Replay {
 public:
  Replay(EditorRun* run, RunAbort* abort, fs::path scriptFolder, fs::path work);
  ~Replay();

  void Run(const Line& line);

  // Answers still queued at the end.
  size_t PendingAnswers() const { return boxAnswers_.size() + answers_.size(); }

 private:
  static int Int(const std::string& text);

  // The frame and view of the editor run (anew after a restart).
  void Attach();

  // The answer of a "dialog" line; a field value "@/name" is a file of the
  // run's own folder.
  std::vector<std::string> DialogAnswer(const std::vector<std::string>& w) const;

  // "@/name" is a file of this run's own folder (removed at the end);
  // other relative paths are relative to the script's folder.
  std::string Path(const std::string& word) const;

  static void Settle();

  // Every message box of the editor, whatever shows it: its message or
  // confirmation numbers (by its text; the number the frame's user host
  // asked it under too, its boxes owned by the view), then the script's
  // answer or the first button.
  int OnMessageBox(void* owner, const std::string& text, int buttons);

  // While a script runs the main frame is the active window, as when a
  // user works in it, unless a line said `deactivate`; a modal window or
  // another window of the editor that is active stays so.
  void KeepFrameActive();

  void Deactivate();

  // Runs every few milliseconds, in whatever event loop is running: the
  // modal window open is answered by the next answer given, or fails its
  // line when none was given.
  void Watch();

  // A modal window answered by the next answer given for it.
  void AnswerModal(QWidget* target);

  // The start window: New with the new-pattern dialog answered for the
  // model, Open with the file dialog answered with the file, or closed
  // (it comes back, and takes the next answer).
  void AnswerLauncher(QWidget* launcher, const Answer& answer);
  void PressLauncherButton(QWidget* launcher, QAbstractButton* button);

  // Fills a field found by its object name as a user does: text fields,
  // spin boxes, combo boxes (an item chosen by its text, else the end of
  // its text, its first word or its data), check and radio buttons (1/0,
  // clicked when that changes them), so that the dialog follows a choice
  // as it does a user's.
  // What filling a field of a dialog came to.
  enum class FieldFill { kFilled, kNoField, kNoItem };
  static FieldFill SetField(QWidget* window, const std::string& name, const std::string& value);

  // The answer of the new-pattern dialog for a model (its model name or
  // its index in the model table): the model's kind, then the model, with
  // the edit size the dialog shows for it.
  static std::vector<std::string> NewPatternAnswer(const std::string& name);

  // The new-pattern dialog answered as a user answers it. Its own dialog
  // first: an answer given before the line is for the template dialog that
  // a template-sewing model opens after it.
  void Model(const std::string& name);

  void Open(const std::string& path);
  void Drop(const std::string& path);

  // A value written into the run's settings file, as a user edits it
  // between two runs of the editor; "@/NAME" is a path of the run's folder.
  // The editor reads most values when it uses them; what it reads only at
  // its start needs a `restart` after.
  void Setting(const std::string& section, const std::string& key, const std::string& value);

  // The editor ends and starts again on the same settings file and run
  // folder; the script goes on with `model` or `open`.
  void Restart();

  // Time passes while the editor runs on: what a device sends on its own
  // (digitizer packets) is taken meanwhile.
  static void Wait(int ms);

  // A modeless window closed by its close box.
  void CloseWindow(const std::string& name);

  // Add sub-pattern with its file dialog answered with the path; the
  // placement must have started.
  void SubPattern(const std::string& path);

  // The page the print command prints, into a PDF file.
  static void Print(const std::string& path);

  // File > Save As with its file dialog answered with the path: the
  // pattern of the layer being edited saved as the editor saves it, by the
  // path's extension (a pattern document with its companion files, machine
  // data, a ROM image, a vector or DAT file after the model's checks);
  // fails unless the file was written and became the current one.
  void Save(const std::string& path, const std::string& type);
  void Snapshot(const std::string& path);

  // Presses a command as a user would: through its action when it has one
  // (a greyed action cannot be pressed), else through the frame's router
  // (commands of the palettes and bar buttons).
  void Trigger(int id, const std::string& what);

  void Command(const std::string& word);

  QPoint DevicePoint(int x, int y) const;

  void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p,
            Qt::KeyboardModifiers modifiers);

  void Click(Qt::MouseButton button, int x, int y, bool shift);

  void Move(int x, int y, Qt::MouseButtons buttons);

  void Drag(int x1, int y1, int x2, int y2);

  // STEPS notches of the mouse wheel at model point (x, y): in when
  // positive, out when negative.
  void Wheel(int x, int y, int steps);

  // A scroll bar's action as its arrows and trough take it ("h" or "v";
  // "line+", "line-", "page+", "page-"); fails when the picture did not
  // follow the thumb, or did not move although the bar was not at its end.
  void Scroll(const std::string& bar, const std::string& action);

  void KeyEvent(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods);

  void Key(const std::string& word);

  // A control of the open modeless window whose class name is `window`
  // (CKeybord_DLG, CKBIN1_DLG), found by its object name.
  template <class W>
  W* WindowControl(const std::string& window, const std::string& name) {
    if (QWidget* open = FindOpenWindow(window))
      if (W* control = open->findChild<W*>(QString::fromStdString(name))) return control;
    throw Failure{"no " + name + " in an open " + window};
  }

  // The open window named `name` (its class name or object name): a
  // window of its own, or a bar shown inside the main frame (the preview
  // bar); null when none is shown.
  QWidget* FindOpenWindow(const std::string& name) const;

  // Types TEXT into a field of a modeless window and presses Enter there.
  void Type(const std::string& window, const std::string& name, const std::string& text);

  // Clicks a button of a modeless window.
  void Press(const std::string& window, const std::string& name);

  void Expect(const std::vector<std::string>& w);
  void ExpectLink(const std::vector<std::string>& w);

  // The element lists of a pattern's dump (from its "shapes" line on)
  // against the text of file EXPECTED.
  void ExpectElements(const std::string& file, const std::string& expectedFile);
  // `expect same-needles FILE1 FILE2`.
  void ExpectSameNeedles(const std::string& file1, const std::string& file2);

  static void CheckCurrentIndex(int index);

  EditorRun* run_;
  RunAbort* abort_;
  CMainFrame* frame_ = nullptr;
  CVRD42KView* view_ = nullptr;
  fs::path folder_;
  fs::path work_;
  QTimer watch_;
  bool acting_ = false;
  // The windows whose button is being pressed, outermost first: a press
  // can open a dialog whose OK is pressed in turn, and the outer window,
  // shown again between two of the dialogs it opens, is still busy.
  std::vector<QPointer<QWidget>> pressing_;
  // Presses button while window counts as busy.
  void PressBusy(QWidget* window, QAbstractButton* button);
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

// The dump of a pattern file without what a save stamps or keeps of the
// view.
std::string PatternDump(const std::string& path);

}  // namespace replay
