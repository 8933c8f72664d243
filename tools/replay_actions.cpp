#include "replay.h"

#include <QAbstractButton>
#include <QAction>
#include <QMimeData>
#include <QUrl>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>

#include "app/companion_files.h"
#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/layers.h"
#include "app/settings_profile.h"
#include "platform/message_box.h"
#include "shell/main_frame.h"
#include "view/tool_ids.h"
#include "view/ui/print_page.h"
#include "view/ui/vrd42k_view.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "replay_commands.h"

namespace replay {

Replay::Replay(EditorRun* run, RunAbort* abort, fs::path scriptFolder, fs::path work)
    : run_(run), abort_(abort), folder_(std::move(scriptFolder)), work_(std::move(work)) {
  Attach();
  sq5::SetMessageBoxHandler([this](void* owner, const std::string& text, const std::string&,
                                   int buttons) { return OnMessageBox(owner, text, buttons); });
  QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
  watch_.start(5);
}

Replay::~Replay() { sq5::SetMessageBoxHandler({}); }

void Replay::Run(const Line& line) {
  const auto& w = line.words;
  const std::string& verb = w[0];
  line_ = line.number;
  KeepFrameActive();
  if (verb == "model") Model(w[1]);
  else if (verb == "open") Open(Path(w[1]));
  else if (verb == "drop") Drop(Path(w[1]));
  else if (verb == "subpattern") SubPattern(Path(w[1]));
  else if (verb == "save") Save(Path(w[1]), w.size() == 3 ? w[2] : std::string());
  else if (verb == "snapshot") Snapshot(Path(w[1]));
  else if (verb == "print") Print(Path(w[1]));
  else if (verb == "command") Command(w[1]);
  else if (verb == "click") Click(Qt::LeftButton, Int(w[1]), Int(w[2]), w.size() == 4);
  else if (verb == "rclick") Click(Qt::RightButton, Int(w[1]), Int(w[2]), w.size() == 4);
  else if (verb == "move") Move(Int(w[1]), Int(w[2]), Qt::NoButton);
  else if (verb == "drag") Drag(Int(w[1]), Int(w[2]), Int(w[3]), Int(w[4]));
  else if (verb == "wheel") Wheel(Int(w[1]), Int(w[2]), Int(w[3]));
  else if (verb == "scroll") Scroll(w[1], w[2]);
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

int Replay::Int(const std::string& text) {
  int v = 0;
  ToInt(text, &v);
  return v;
}

void Replay::Attach() {
  frame_ = run_->frame();
  view_ = frame_->view();
  seenBeeps_ = 0;
  texts_.Load();
}

std::string Replay::Path(const std::string& word) const {
  if (word.rfind("@/", 0) == 0) return (work_ / word.substr(2)).lexically_normal().string();
  const fs::path p(word);
  return (p.is_absolute() ? p : folder_ / p).lexically_normal().string();
}

void Replay::Settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void Replay::Model(const std::string& name) {
  answers_.push_front({line_, false, NewPatternAnswer(name)});
  Trigger(sq5::cmd::kFileNew, "model");
}

void Replay::Open(const std::string& path) {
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

void Replay::Drop(const std::string& path) {
  if (!fs::exists(path)) throw Failure{"no file " + path};
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  // The drag enters the main window, then the file is let go over it.
  const QPointF at(frame_->width() / 2.0, frame_->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame_, &enter);
  if (!enter.isAccepted()) throw Failure{"the main window does not take the drop"};
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(frame_, &drop);
}

void Replay::Setting(const std::string& section, const std::string& key, const std::string& value) {
  const std::string v = value.rfind("@/", 0) == 0 ? Path(value) : value;
  if (WriteProfileString(section.c_str(), key.c_str(), v.c_str()) == 0)
    throw Failure{"the settings file could not be written (" + GetProfileName() + ")"};
}

void Replay::Restart() {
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

void Replay::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QWidget* Replay::FindOpenWindow(const std::string& name) const {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && WindowName(top) == name) return top;
  for (QWidget* inside : frame_->findChildren<QWidget*>(QString::fromStdString(name)))
    if (inside->isVisible()) return inside;
  return nullptr;
}

void Replay::CloseWindow(const std::string& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top == frame_ || WindowName(top) != name) continue;
    if (top->isModal()) throw Failure{name + " is modal: a dialog line answers it"};
    top->close();
    QApplication::processEvents();
    return;
  }
  throw Failure{"no open window " + name};
}

void Replay::SubPattern(const std::string& path) {
  if (!fs::exists(path)) throw Failure{"no file " + path};
  answers_.push_back({line_, false, {"ok", "fileNameEdit=" + path}});
  Trigger(sq5::cmd::kAddSubPattern, "subpattern");
  if (g_ToolState != sq5::kStatePlaceSubPattern)
    throw Failure{"the sub-pattern was not added: " + path};
}

void Replay::Print(const std::string& path) {
  if (!sq5::PrintToPdf(QString::fromStdString(path))) throw Failure{"could not print to " + path};
}

void Replay::Save(const std::string& path, const std::string& type) {
  if (GetEditDoc() == nullptr) throw Failure{"no pattern to save"};
  // File > Save As, its file dialog answered with the path; Qt's question
  // whether to replace a file that is there answered Yes. The editor's own
  // questions on the way (the kind of DAT data, the model checks) take
  // the `answer` lines given before. A refused name brings the dialog back:
  // it is cancelled, and the line fails.
  const bool there = fs::exists(path);
  answers_.push_front({line_, false, {"cancel"}});
  // A file type given is chosen in the dialog before the name is typed.
  if (type.empty())
    answers_.push_front({line_, false, {"ok", "fileNameEdit=" + path}});
  else
    answers_.push_front({line_, false, {"ok", "fileTypeCombo=" + type, "fileNameEdit=" + path}});
  if (there) boxAnswers_.push_front(sq5::kIdYes);
  // The command itself, also where its menu item is greyed (an empty
  // pattern, a tool holding the window): a script saves what it made at
  // any step.
  frame_->OnCommand(sq5::cmd::kFileSaveAs);
  const bool again = answers_.empty() || answers_.front().line != line_ ||
                     answers_.front().words != std::vector<std::string>{"cancel"};
  if (!again) answers_.pop_front();
  if (again || std::string(g_DataFilePath) != path || !fs::exists(path))
    throw Failure{"the pattern was not saved as " + path};
}

void Replay::Snapshot(const std::string& path) {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) throw Failure{"no pattern to write"};
  if (FileFormatOrDocument(path).write != PatternDocumentFormat().write)
    throw Failure{"a snapshot is a pattern document: " + path};
  // The pattern document a save writes, with the layer's offset taken out;
  // the pattern keeps its file, its flags and its history of edits (a save
  // starts a new one), and layer 2 the file it links.
  // A new pattern is not stamped with a creation date, so that two
  // snapshots of one pattern compare equal.
  // Layer 1 records the link to layer 2's file as its save records it
  // (quietly: the save's message about a file that cannot be linked is
  // the save's); the link the pattern had is put back afterwards.
  const std::string layer2 = g_Layer2FilePath;
  PatternSettings& settings = g_PatternSettings;
  const std::string link = settings.layerFile;
  const IntPoint linkOffset = settings.layerOffset;
  sq5::RecordLayerLink(g_ActiveLayer == 1 && CanLinkLayerFile() != -1);
  const int newPattern = g_NewPattern;
  g_NewPattern = 0;
  doc->PrepareForSave();
  g_NewPattern = newPattern;
  int message = 0;
  const int written = WriteLayerPatternFile(path.c_str(), &message);
  std::snprintf(g_Layer2FilePath, sizeof g_Layer2FilePath, "%s", layer2.c_str());
  sq5::SetCompanionLink(settings.layerFile, link);
  settings.layerOffset = linkOffset;
  if (written == 0) throw Failure{"could not write " + path + " (message " + std::to_string(message) + ")"};
}

void Replay::Trigger(int id, const std::string& what) {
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

void Replay::Command(const std::string& word) {
  int id = 0;
  CommandId(word, &id);
  Trigger(id, "command " + word);
}

QPoint Replay::DevicePoint(int x, int y) const {
  int px = 0, py = 0;
  sq5::ModelToDevice(x, y, &px, &py);
  return {px, py};
}

void Replay::Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p,
          Qt::KeyboardModifiers modifiers) {
  QWidget* target = view_->viewport();
  QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons,
                    modifiers);
  QApplication::sendEvent(target, &event);
}

void Replay::Click(Qt::MouseButton button, int x, int y, bool shift) {
  const QPoint p = DevicePoint(x, y);
  if (shift) KeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
  Send(QEvent::MouseButtonPress, button, button, p, mods);
  Settle();
  Send(QEvent::MouseButtonRelease, button, Qt::NoButton, p, mods);
  if (shift) KeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
}

void Replay::Move(int x, int y, Qt::MouseButtons buttons) {
  Send(QEvent::MouseMove, Qt::NoButton, buttons, DevicePoint(x, y), Qt::NoModifier);
}

void Replay::Drag(int x1, int y1, int x2, int y2) {
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, DevicePoint(x1, y1),
       Qt::NoModifier);
  Move(x2, y2, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, DevicePoint(x2, y2),
       Qt::NoModifier);
}

void Replay::Wheel(int x, int y, int steps) {
  QWidget* target = view_->viewport();
  for (int i = 0; i < std::abs(steps); ++i) {
    const QPoint p = DevicePoint(x, y);
    const QPoint delta(0, steps > 0 ? 120 : -120);
    QWheelEvent event(QPointF(p), QPointF(target->mapToGlobal(p)), QPoint(), delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    Settle();
  }
}

void Replay::Scroll(const std::string& which, const std::string& action) {
  QScrollBar* bar = which == "h" ? view_->horizontalScrollBar() : view_->verticalScrollBar();
  int& position = which == "h" ? g_ScrollPosX : g_ScrollPosY;
  if (!bar->isVisible()) throw Failure{"the " + which + " scroll bar is not shown"};
  const bool forward = action.back() == '+';
  const bool atEnd = forward ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
  const int before = position;
  bar->triggerAction(action.rfind("line", 0) == 0
                         ? (forward ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub)
                         : (forward ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub));
  Settle();
  if (bar->value() != position)
    throw Failure{"the thumb stands at " + std::to_string(bar->value()) + ", the picture at " +
                  std::to_string(position)};
  if (!atEnd && (forward ? position <= before : position >= before))
    throw Failure{"the picture did not move (" + std::to_string(before) + " -> " +
                  std::to_string(position) + ")"};
}

void Replay::KeyEvent(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods) {
  QKeyEvent event(type, key, mods);
  QApplication::sendEvent(view_, &event);
}

void Replay::Key(const std::string& word) {
  const bool shift = word.rfind("Shift+", 0) == 0;
  const Qt::Key key = KeyNames().at(shift ? word.substr(6) : word);
  if (shift) KeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
  KeyEvent(QEvent::KeyPress, key, mods);
  KeyEvent(QEvent::KeyRelease, key, mods);
  if (shift) KeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
}

void Replay::Type(const std::string& window, const std::string& name, const std::string& text) {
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

void Replay::Press(const std::string& window, const std::string& name) {
  WindowControl<QAbstractButton>(window, name)->click();
  QApplication::processEvents();
}

}  // namespace replay
