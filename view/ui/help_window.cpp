#include "view/ui/help_window.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/command_ids.h"
#include "app/message_tables.h"
#include "app/startup.h"
#include "app/user_host.h"
#include "platform/ui/dialog_registry.h"
#include "platform/ui/screen_fit.h"
#include "platform/resource_bundle.h"

namespace sq5 {

namespace {

QPointer<HelpWindow>& HelpWindowSlot() {
  static QPointer<HelpWindow> window;
  return window;
}

// A menu text of the bundle without its mnemonic and shortcut:
// "目次(&M)" -> "目次", "&Contents" -> "Contents".
QString MenuText(int id) {
  const std::string* text = ActiveLanguageLibrary().TextUtf8("menus", id);
  QString s = text ? QString::fromStdString(*text) : QString();
  s = s.section('\t', 0, 0);
  s.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
  s.remove('&');
  return s.trimmed();
}

// "No page contains: %s" (the words searched for).
constexpr int kTextHelpNothingFound = 65506;

QString ReadPage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString PageTitle(const QString& html) {
  static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = title.match(html);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QWidget* MainWindow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(top) != nullptr) return top;
  return nullptr;
}

// Gives the window a new owner, keeping its place and whether it is shown.
void MoveTo(HelpWindow* window, QWidget* owner) {
  if (window->parentWidget() == owner) return;
  const QRect place = window->geometry();
  const bool shown = window->isVisible();
  window->setParent(owner, Qt::Window);
  window->setGeometry(place);
  if (shown) window->show();
}

void OpenHelp(const std::string& folder, int topic) {
  // From a modal dialog the window must belong to the dialog, or the
  // dialog would keep it from taking any input; when the dialog ends, the
  // window goes back to the main window and stays open. Otherwise it
  // belongs to the main window and closes with it.
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* owner = modal != nullptr ? modal : MainWindow();
  QPointer<HelpWindow>& window = HelpWindowSlot();
  if (window.isNull()) {
    window = new HelpWindow(owner);
    // At the top left of the screen's free area, its title bar in sight,
    // no larger than the screen leaves room for.
    window->move(ScreenRoom(owner).topLeft());
    FitOnScreen(window, QSize(1024, 768));
  } else {
    MoveTo(window, owner);
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    // (Each help request from the dialog adds a connection; moving twice
    // does nothing more.)
    QObject::connect(dialog, &QDialog::finished, window, [w = window.data()] { MoveTo(w, MainWindow()); });
  }
  window->ShowTopic(QString::fromStdString(folder), topic);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  const auto button = [this, row](const char* name, QStyle::StandardPixmap picture, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(picture));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
  };
  back_ = button("back", QStyle::SP_ArrowBack, QString());
  forward_ = button("forward", QStyle::SP_ArrowForward, QString());
  contents_ = button("contents", QStyle::SP_DirHomeIcon, MenuText(cmd::kHelpContents));
  row->addStretch(1);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(MenuText(cmd::kHelpSearch));
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(220);
  row->addWidget(search_);
  column->addLayout(row);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("browser"));
  browser_->setOpenExternalLinks(false);
  browser_->setOpenLinks(true);
  column->addWidget(browser_, 1);

  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  connect(contents_, &QToolButton::clicked, this, [this] { ShowTopic(folder_, kHelpContentsTopic); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
}

void HelpWindow::ShowTopic(const QString& folder, int topic) {
  folder_ = folder;
  const QString page = QString::fromStdString(HelpTopicPagePath(folder.toStdString(), topic));
  browser_->setSource(QUrl::fromLocalFile(page));
  UpdateTitle();
  if (topic == kHelpSearchTopic) {
    search_->setFocus();
    search_->selectAll();
  }
}

namespace {

QString SearchForm(const QString& text) {
  // Full-width and half-width letters and digits ("ＲＯＭ", "ROM") and the
  // two widths of katakana compare alike: the compatibility form folds
  // them; case is ignored by the comparison.
  return text.normalized(QString::NormalizationForm_KC);
}

}  // namespace

void HelpWindow::Search(const QString& query) {
  const QStringList words = SearchForm(query).simplified().split(' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return;
  const QDir dir(folder_);
  QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  pages.removeAll(QStringLiteral("index.html"));
  std::sort(pages.begin(), pages.end(), [](const QString& a, const QString& b) {
    return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt();
  });
  QString list;
  for (const QString& page : pages) {
    const QString html = ReadPage(dir.filePath(page));
    const QString text = SearchForm(QTextDocumentFragment::fromHtml(html).toPlainText());
    bool all = true;
    for (const QString& word : words) all = all && text.contains(word, Qt::CaseInsensitive);
    if (!all) continue;
    const QString title = PageTitle(html);
    list += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                .arg(QUrl::fromLocalFile(dir.filePath(page)).toString(),
                     (title.isEmpty() ? page : title).toHtmlEscaped());
  }
  const QString heading = MenuText(cmd::kHelpSearch) + QStringLiteral(": ") + query.toHtmlEscaped();
  if (list.isEmpty()) {
    // Nothing found says so, naming what was looked for.
    const std::string* none = ActiveLanguageLibrary().TextUtf8("dialogs", kTextHelpNothingFound);
    QString text = none != nullptr ? QString::fromStdString(*none) : QStringLiteral("%s");
    text.replace(QStringLiteral("%s"), query);
    list = QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
  }
  const QString html = QStringLiteral(
                           "<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                           "<body><h2>%1</h2><ul>%2</ul><p><a href=\"%3\">%4</a></p></body></html>")
                           .arg(heading, list,
                                QUrl::fromLocalFile(dir.filePath(QStringLiteral("index.html"))).toString(),
                                MenuText(cmd::kHelpContents).toHtmlEscaped());
  browser_->setHtml(html);
  UpdateTitle();
}

void HelpWindow::UpdateTitle() {
  const QString help = MenuText(8);
  const QString page = browser_->documentTitle();
  setWindowTitle(page.isEmpty() ? help : help + QStringLiteral(" - ") + page);
}

void InstallHelpWindow() {
  RegisterWindow(kWindowHelp, [](QWidget*, const WindowRequest& request) {
    OpenHelp(request.path, request.number);
    return 0;
  });
}

void UninstallHelpWindow() { UnregisterWindow(kWindowHelp); }

HelpWindow* CurrentHelpWindow() { return HelpWindowSlot().data(); }

}  // namespace sq5
