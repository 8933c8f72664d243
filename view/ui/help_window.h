// The help window: the HTML pages of the help folder of the language in use
// ("<topic>.html", the contents "index.html"; see help/README.md), shown in
// a text browser with Back, Forward, Contents and a search over the pages'
// text. One window, kept while the program runs; ShowHelpTopic (the help
// buttons, the launcher, the Help menu) sends its topics here once
// InstallHelpWindow has run.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace sq5 {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the page of a topic of the help folder; the search topic shows
  // the contents with the search field ready for typing.
  void ShowTopic(const QString& folder, int topic);
  // Lists the pages whose text holds every word of the query.
  void Search(const QString& query);

  QTextBrowser* browser() const { return browser_; }
  QLineEdit* searchField() const { return search_; }

 private:
  void UpdateTitle();

  QString folder_;
  QTextBrowser* browser_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QToolButton* contents_ = nullptr;
};

// Makes the help window the place where ShowHelpTopic sends its topics.
void InstallHelpWindow();
void UninstallHelpWindow();
// The help window once a topic was shown (null before, and after the
// window it belonged to was closed for good).
HelpWindow* CurrentHelpWindow();

}  // namespace sq5
