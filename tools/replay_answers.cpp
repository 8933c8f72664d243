#include "replay.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "app/model_table.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "shell/main_frame.h"
#include "view/ui/vrd42k_view.h"

namespace replay {

std::string WindowName(const QWidget* window) {
  const QString name = window->objectName();
  return name.isEmpty() || name.startsWith(QLatin1String("qt_")) ? window->metaObject()->className()
                                                                   : name.toStdString();
}

int Replay::OnMessageBox(void* owner, const std::string& text, int buttons) {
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

void Replay::KeepFrameActive() {
  if (frame_ == nullptr || QApplication::activeModalWidget() != nullptr) return;
  if (!active_) {
    if (QApplication::activeWindow() == frame_) QApplication::setActiveWindow(nullptr);
    return;
  }
  if (QApplication::activeWindow() == nullptr) QApplication::setActiveWindow(frame_);
}

void Replay::Deactivate() {
  active_ = false;
  if (QApplication::activeWindow() != nullptr) QApplication::setActiveWindow(nullptr);
}

void Replay::Watch() {
  KeepFrameActive();
  QWidget* modal = QApplication::activeModalWidget();
  {
    std::lock_guard<std::mutex> lock(abort_->mutex);
    abort_->window = modal != nullptr ? WindowName(modal) : std::string();
  }
  // A window whose OK is being pressed is busy with what it started (a
  // generator run serves the window while it waits): it is not answered
  // again before the press returns.
  if (modal == nullptr || acting_ || std::find(pressing_.begin(), pressing_.end(), modal) != pressing_.end()) {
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
  // A window without a button (a transfer's progress) or a progress window
  // (a page being printed, with its Cancel) closes by itself; the line
  // limit stops it when it does not.
  if (modal->findChild<QAbstractButton*>() == nullptr || qobject_cast<QProgressDialog*>(modal) != nullptr)
    return;
  const auto now = std::chrono::steady_clock::now();
  if (unanswered_ != modal) {
    unanswered_ = modal;
    unansweredSince_ = now;
    return;
  }
  if (now - unansweredSince_ >= kUnansweredLimit)
    abort_->Fail(line_, "a window no line answers: " + WindowName(modal));
}

void Replay::AnswerModal(QWidget* target) {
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
    const std::string field = words[i].substr(0, eq), value = words[i].substr(eq + 1);
    const std::string where = " in " + WindowName(target) + " (answer of line " + std::to_string(answer.line) + ")";
    switch (SetField(target, field, value)) {
      case FieldFill::kFilled: break;
      case FieldFill::kNoField: abort_->Fail(line_, "no field '" + field + "'" + where); break;
      case FieldFill::kNoItem:
        abort_->Fail(line_, "'" + value + "' matches no item of the field '" + field + "'" + where);
        break;
    }
  }
  if (dialog == nullptr || !dialog->isVisible()) return;
  // OK is pressed as a user presses it: the dialog's own OK button
  // (its checks and the values it writes) or the OK of its button box,
  // or accept() without one.
  QAbstractButton* okButton = dialog->findChild<QAbstractButton*>(QStringLiteral("ctl1"));
  if (okButton == nullptr)
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) okButton = box->button(QDialogButtonBox::Ok);
  if (words[0] == "ok" && okButton != nullptr) {
    PressBusy(target, okButton);
  } else if (words[0] == "ok") {
    QMetaObject::invokeMethod(dialog, "accept");
  } else {
    dialog->reject();
  }
}

void Replay::AnswerLauncher(QWidget* launcher, const Answer& answer) {
  const std::string& what = answer.words[0];
  if (what == "cancel") {
    qobject_cast<QDialog*>(launcher)->reject();
    return;
  }
  if (what == "hd" || what == "fd" || what == "media") {
    // The machine-data input of the hard disk, the floppy or the media
    // card: its read dialog takes the next answer.
    const int id = what == "hd" ? 562 : what == "fd" ? 564 : 566;
    auto* button = launcher->findChild<QAbstractButton*>(QStringLiteral("button%1").arg(id));
    if (button == nullptr) abort_->Fail(line_, "the start window has no " + what + " button");
    PressLauncherButton(launcher, button);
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
  PressLauncherButton(launcher, button);
}

void Replay::PressLauncherButton(QWidget* launcher, QAbstractButton* button) {
  // The start window stays up while what its button started runs (a
  // file read with a generator run, the dialogs it opens): it is not
  // answered again meanwhile.
  PressBusy(launcher, button);
}

void Replay::PressBusy(QWidget* window, QAbstractButton* button) {
  pressing_.emplace_back(window);
  button->click();
  pressing_.pop_back();
}

Replay::FieldFill Replay::SetField(QWidget* window, const std::string& name, const std::string& value) {
  const QString n = QString::fromStdString(name);
  const QString v = QString::fromStdString(value);
  if (auto* edit = window->findChild<QLineEdit*>(n)) { edit->setText(v); return FieldFill::kFilled; }
  if (auto* spin = window->findChild<QSpinBox*>(n)) { spin->setValue(v.toInt()); return FieldFill::kFilled; }
  if (auto* combo = window->findChild<QComboBox*>(n)) {
    // An item by its whole text first; else by its last word, its text
    // before " (", its first word ("B" for "B  /media/floppy") or its data.
    const auto choose = [combo](int i) {
      combo->setCurrentIndex(i);
      emit combo->activated(i);
      return FieldFill::kFilled;
    };
    for (int i = 0; i < combo->count(); ++i)
      if (combo->itemText(i) == v) return choose(i);
    for (int i = 0; i < combo->count(); ++i) {
      const QString text = combo->itemText(i);
      if (text.endsWith(QStringLiteral(" ") + v) || text.startsWith(v + QStringLiteral(" (")) ||
          text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) == v ||
          combo->itemData(i).toString() == v)
        return choose(i);
    }
    return FieldFill::kNoItem;
  }
  if (auto* button = window->findChild<QAbstractButton*>(n)) {
    const bool on = v != QStringLiteral("0");
    if (button->isChecked() != on && (on || !button->autoExclusive())) button->click();
    else button->setChecked(on);
    return FieldFill::kFilled;
  }
  return FieldFill::kNoField;
}

std::vector<std::string> Replay::NewPatternAnswer(const std::string& name) {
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

std::vector<std::string> Replay::DialogAnswer(const std::vector<std::string>& w) const {
  std::vector<std::string> answer(w.begin() + 1, w.end());
  for (size_t i = 1; i < answer.size(); ++i) {
    const size_t value = answer[i].find('=') + 1;
    if (answer[i].compare(value, 2, "@/") == 0)
      answer[i] = answer[i].substr(0, value) + Path(answer[i].substr(value));
  }
  return answer;
}

}  // namespace replay
